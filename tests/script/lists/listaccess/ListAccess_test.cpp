// List and crossing access: the current element of a list entry, crossings
// made from an entry's values, the 1-based levels of the current cell,
// reproducible orders under one seed, and the settings of a crossing.
#include "script/lists/ListAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "foundations/system/ExpRandom.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/ScriptTestSupport.h"
#include "script/lists/Crossings.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptStrings.h"
#include "script/model/TokenValue.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// The application's own keyword and message texts, so that every slot the
// list machinery reads is there.
struct ListAccessTest : ::testing::Test {
  static inline SInt16 resFile = -1;
  // Loaded once for all tests of the suite; SetUp fails each test at once if no resource file was
  // opened.
  static void SetUpTestSuite() { resFile = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }

  // As members of the fixture, the zone and the capture exist before SetUp and outlast TearDown,
  // so the tables are made and the crossings freed while both are in place.
  CurrentZone zone{400000};
  MessageCapture messages;

  void SetUp() override {
    ASSERT_GT(resFile, 0) << "the application's resource file was not built";
    ResetErrors();
    shutUpTime = 0;
    MakeEntryTable(0);
    InitConfigRefs();
    InitMiscZones();
  }
  void TearDown() override {
    // A crossing holds references to its lists, so the crossings go first, before PurgeAllRefs
    // gives up the references.
    for (void* c : crossings) FreeCrossing(c);
    // List information goes with the script's zone: nothing is given back
    // entry by entry, and the leak check would see a buffer left behind.
    PurgeAllRefs();
    CloseMiscZones();
  }

  // Compiles the tokens only: attribute text is not split off here. The entry gets an empty
  // attribute list, a lone null, which AddAttribute later finds as the end.
  static EntryType* Compile(const std::string& text, const char* name) {
    EntryType* entry = EntryAlloc(name);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    entry->line = 1;
    DoTokenList(entry, buffer.data());
    entry->attribs = static_cast<EntryType**>(ExpMalloc(sizeof(EntryType*)));
    entry->attribs[0] = nullptr;
    return entry;
  }

  // A findable entry whose own tokens are `text`.
  EntryRef* Define(const char* name, const std::string& text) {
    // The entry must stand in the table before LocateEntry looks for it by name. Tests thus work
    // with the reference that a name in a script would lead to.
    EntryType* e = Compile(text, name);
    made.push_back(e);
    EntryTableRec* rec = GetNewTablePos(name, 1);
    rec->entry = e;
    std::string copy = name;
    return LocateEntry(copy.data());
  }
  // An attribute of `owner` with tokens `text`, as the parser leaves it.
  void AddAttribute(EntryRef* owner, const char* name, const std::string& text) {
    // The attribute is an entry of its own that points back to its owner, which lets a test tell
    // which factor a crossing's level came from. Lists without attributes, null or empty, are both
    // taken.
    EntryType* a = EntryAlloc(name);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    DoTokenList(a, buffer.data());
    made.push_back(a);
    a->owner = owner->entry;
    EntryType* e = owner->entry;
    SInt32 n = 0;
    if (e->attribs)
      while (e->attribs[n]) n++;
    // Room for the n attributes there were, the new one and the closing null.
    auto** grown = static_cast<EntryType**>(ExpMalloc((n + 2) * static_cast<SInt32>(sizeof(EntryType*))));
    for (SInt32 i = 0; i < n; i++) grown[i] = e->attribs[i];
    grown[n] = a;
    grown[n + 1] = nullptr;
    e->attribs = grown;
  }
  // Items(3) is "1 2 3", so an item's text equals its 1-based index.
  static std::string Items(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += (i > 1 ? " " : "") + std::to_string(i);
    return s;
  }
  // Factor entries F1..Fn whose "Levels" attribute lists sizes[i] items.
  EntryRef* Factors(const std::vector<int>& sizes) {
    // Factors({2, 3}) makes F1 with Levels "1 2", F2 with Levels "1 2 3", and the entry Factors
    // with the tokens "F1 F2". The factors' own token x plays no part in a crossing of their
    // Levels.
    std::string names;
    for (size_t i = 0; i < sizes.size(); i++) {
      std::string name = "F" + std::to_string(i + 1);
      EntryRef* f = Define(name.c_str(), "x");
      AddAttribute(f, "Levels", Items(sizes[i]));
      names += (i ? " " : "") + name;
    }
    return Define("Factors", names);
  }
  CrossType* Cross(const std::vector<int>& sizes) {
    EntryRef* factors = Factors(sizes);
    EntryRef** refs = nullptr;
    SInt16 count = 0;
    // Start 0 and maximum -1 take all the factors. A crossing that was made is noted for TearDown
    // to free; a refused one is returned as null.
    auto* cross = static_cast<CrossType*>(IndexedCreateCrossing(factors, &refs, &count, "Levels", 0, -1));
    if (cross) crossings.push_back(cross);
    return cross;
  }
  // Each selection counts in the crossing, so a second call goes on where the first stopped unless
  // ResetCrossing comes between.
  std::vector<SInt32> Cells(CrossType* cross, int n) {
    std::vector<SInt32> cells;
    for (int i = 0; i < n; i++) {
      SelectNewCrossing(cross);
      cells.push_back(cross->last);
    }
    return cells;
  }
  std::vector<void*> crossings;
  std::vector<EntryType*> made;
};

TEST_F(ListAccessTest, TheCurrentElementOfAList) {
  EntryRef* colors = Define("Colors", "red green blue");
  // Indexes given to the caller start at 1, which leaves 0 free to mean that nothing is selected.
  EXPECT_EQ(GetCurrentIndex(colors), 0) << "nothing selected yet";
  ASSERT_NE(GetCurrentToken(colors), nullptr);
  EXPECT_STREQ(GetCurrentToken(colors), "blue") << "before any selection the last item reads as current";

  AccessList(colors);
  EXPECT_EQ(GetCurrentIndex(colors), 1);
  EXPECT_STREQ(GetCurrentToken(colors), "red");
  AccessList(colors);
  EXPECT_STREQ(GetCurrentToken(colors), "green");

  // Index 0 and below count back from the end.
  const SInt16 indexes[] = {1, 3, 2, 0, -1};
  // With three items an index n of 0 or less means item 3 + n: 0 is blue and -1 is green.
  const char* expected[] = {"red", "blue", "green", "blue", "green"};
  for (int i = 0; i < 5; i++) {
    SetCurrentIndex(colors, indexes[i]);
    EXPECT_STREQ(GetCurrentToken(colors), expected[i]) << indexes[i];
  }
  SetCurrentIndex(colors, 1);
  EXPECT_EQ(GetCurrentIndex(colors), 1);
}

TEST_F(ListAccessTest, OneSeedGivesOneOrderOfItems) {
  EntryRef* list = Define("Shuffled", Items(8));
  // The attribute's name comes from the keyword table that was loaded, the same text the list code
  // looks for, instead of being spelled out here.
  AddAttribute(list, ScriptKeyword(__ACCESS), "Random");
  auto run = [&](SInt32 seed) {
    ExpSeedRandom(scriptRandom, seed);
    // Seeding alone is not enough for a repeat: the list would go on with the cycle left by the
    // previous run.
    ResetList(list);
    std::vector<SInt16> items;
    // Sixteen selections are two full cycles of the eight items, so the comparison of runs also
    // covers the start of a second cycle.
    for (int i = 0; i < 16; i++) {
      AccessList(list);
      items.push_back(GetCurrentIndex(list));
    }
    return items;
  };
  std::vector<SInt16> first = run(77);
  EXPECT_EQ(run(77), first);
  EXPECT_NE(run(78), first);
  // Sorted, the first cycle must be 1 to 8, so no item came twice before all had been used.
  std::vector<SInt16> cycle(first.begin(), first.begin() + 8);
  std::sort(cycle.begin(), cycle.end());
  for (SInt16 i = 0; i < 8; i++) EXPECT_EQ(cycle[i], i + 1) << "each item once a cycle";
}

// The tokens of Pair are names of entries, and the current one is resolved to the entry it names.
// The entries are compared, not the references, since two references may lead to the same entry.
TEST_F(ListAccessTest, TheCurrentElementAsAReference) {
  EntryRef* a = Define("A", "1");
  EntryRef* b = Define("B", "2");
  EntryRef* list = Define("Pair", "A B");
  SetCurrentIndex(list, 2);
  EntryRef* current = GetCurrentReference(list);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->entry, b->entry);
  // ssf is shared state, so a flag left set here would outlast the call.
  EXPECT_EQ(ssf->specFlag, 0);
  SetCurrentIndex(list, 1);
  current = GetCurrentReference(list);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->entry, a->entry);
}

TEST_F(ListAccessTest, AnEntryThatIsNoListGivesNothing) {
  EntryRef* empty = Define("Empty", "");
  EXPECT_EQ(GetCurrentReference(empty), nullptr);
  EXPECT_EQ(ssf->specFlag, 0);
  EXPECT_EQ(GetCurrentToken(empty), nullptr);
  EXPECT_EQ(GetCurrentIndex(empty), 0);
  // Neither selecting nor setting an index may leave a current item in a list of no items: the
  // index stays 0 afterwards.
  AccessList(empty);
  SetCurrentIndex(empty, 1);
  EXPECT_EQ(GetCurrentIndex(empty), 0);
  EXPECT_EQ(GetCurrentToken(nullptr), nullptr);
}

TEST_F(ListAccessTest, CrossingsTakeTheValuesFromStartAtMostMaxCount) {
  // Start counts from 0, so start 1 begins with F2, of three levels. With a maximum of 2 it takes
  // F2 and F3 for 3 * 4 = 12 cells; with -1 it takes the four that remain for 360.
  EntryRef* factors = Factors({2, 3, 4, 5, 6});
  struct Case {
    SInt16 start;
    SInt16 maxCount;
    SInt16 count;  // 0: no crossing
    SInt16 size;
  };
  // The second line holds the refusals: a start past the end, a start equal to the number of
  // factors, a negative start, and a maximum of 0.
  const Case cases[] = {
      {1, 2, 2, 3 * 4}, {1, -1, 4, 3 * 4 * 5 * 6}, {0, 1, 1, 2}, {4, -1, 1, 6},
      {6, -1, 0, 0},    {5, -1, 0, 0},            {-1, 2, 0, 0}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EntryRef** refs = nullptr;
    // Set to a value no row expects, so that a refused call has to write the 0 itself.
    SInt16 count = 99;
    auto* cross = static_cast<CrossType*>(IndexedCreateCrossing(factors, &refs, &count, "Levels", c.start, c.maxCount));
    SCOPED_TRACE(testing::Message() << "start " << c.start << " max " << c.maxCount);
    if (!c.count) {
      EXPECT_EQ(cross, nullptr);
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_NE(cross, nullptr);
    crossings.push_back(cross);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(cross->size, c.size);
    // The caller is handed the crossing's own array, which goes when the crossing is freed; it
    // must not be freed by itself.
    ASSERT_EQ(refs, cross->refs);
    std::string first = "F" + std::to_string(c.start + 1);
    // Each reference leads to the Levels attribute, and that attribute's owner is the factor.
    // Start 1 must therefore give F2 as the first owner.
    ASSERT_NE(refs[0]->entry->owner, nullptr);
    EXPECT_STREQ(refs[0]->entry->owner->name, first.c_str());
  }
}

// The size shows which tokens were crossed: the Content attributes hold 2 and 3 items and give 6
// cells, while the entries' own single x would give 1.
TEST_F(ListAccessTest, CrossingsFromReferencesCrossTheirContent) {
  EntryRef* one = Define("One", "x");
  AddAttribute(one, "Content", "a b");
  EntryRef* two = Define("Two", "x");
  AddAttribute(two, "Content", "c d e");
  TokenValue toks[2] = {};
  toks[0].result.ref = one;
  toks[0].flags = reference_tok_info;
  toks[1].result.ref = two;
  toks[1].flags = reference_tok_info;

  // With no references there is nothing to cross, and the result is null even though the array
  // itself is valid.
  EXPECT_EQ(CreateCrossingFromRefs(toks, 0, nullptr), nullptr);
  EntryRef** refs = nullptr;
  auto* cross = static_cast<CrossType*>(CreateCrossingFromRefs(toks, 2, &refs));
  ASSERT_NE(cross, nullptr);
  crossings.push_back(cross);
  EXPECT_EQ(cross->size, 6);
  EXPECT_EQ(refs, cross->refs);
}

TEST_F(ListAccessTest, LevelsOfTheCurrentCellAreOneBased) {
  CrossType* cross = Cross({2, 3});
  ASSERT_NE(cross, nullptr);
  // The last level runs fastest: a cell is upper * 3 + lower, so cell 5 is upper 1 and lower 2
  // counted from 0, which GetCurrentCrossingLevel gives as 2 and 3.
  SetCrossing(cross, 5);
  EXPECT_EQ(cross->last, 5);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 0), 1);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 1), 2);
  EXPECT_EQ(GetCurrentCrossingLevel(cross, 0), 2);
  EXPECT_EQ(GetCurrentCrossingLevel(cross, 1), 3);
  EXPECT_EQ(GetCurrentCrossingLevel(cross, 2), 0) << "no such level";
  EXPECT_EQ(GetCurrentCrossingLevel(cross, -1), 0);
  EXPECT_EQ(cross->mapping[5], 1) << "a set cell counts as used";

  // A reset forgets both the current cell and the use counts, so cell 5 is open again.
  ResetCrossing(cross);
  EXPECT_EQ(cross->last, -1);
  for (SInt16 i = 0; i < cross->size; i++) EXPECT_EQ(cross->mapping[i], 0) << i;
}

TEST_F(ListAccessTest, SequentialCrossingKeepsTheLowerLevelWhileTheUpperMovesOn) {
  CrossType* cross = Cross({2, 3});
  ASSERT_NE(cross, nullptr);
  ModifyCrossing(cross, crossing_SET_CROSS_ACCESS, reinterpret_cast<intptr_t>("Seq"));
  // Cells 0, 1 and 2 use up the upper level's first item. The upper level then moves on while the
  // lower keeps its third item, giving 1 * 3 + 2 = 5; after that the lower starts over with 3 and
  // 4.
  EXPECT_EQ(Cells(cross, 6), (std::vector<SInt32>{0, 1, 2, 5, 3, 4}));
}

TEST_F(ListAccessTest, OneSeedGivesOneOrderOfCells) {
  CrossType* cross = Cross({3, 4});
  ASSERT_NE(cross, nullptr);
  ModifyCrossing(cross, crossing_SET_CROSS_ACCESS, reinterpret_cast<intptr_t>("random"));
  auto run = [&](SInt32 seed) {
    ExpSeedRandom(scriptRandom, seed);
    ResetCrossing(cross);
    // Two cycles of the 12 cells. The reset before them clears the use counts, without which a run
    // would depend on the one before it.
    return Cells(cross, 24);
  };
  std::vector<SInt32> first = run(1234);
  EXPECT_EQ(run(1234), first);
  EXPECT_NE(run(98765), first);
  std::vector<SInt32> cycle(first.begin(), first.begin() + 12);
  std::sort(cycle.begin(), cycle.end());
  for (SInt32 i = 0; i < 12; i++) EXPECT_EQ(cycle[i], i) << "each cell once a cycle";
}

// A crossing record made by hand, for the settings that need no lists.
struct HandCrossing {
  // Everything not set here is zero, so there are no lists, use counts or diagonal. Such a record
  // suits only settings that read none of these.
  explicit HandCrossing(SInt16 size, SInt16 count = 2) {
    cross.count = count;
    cross.size = size;
    cross.baseWeight = 1;
    cross.last = -1;
  }
  CrossType cross{};
};

TEST_F(ListAccessTest, TheFirstLetterChoosesTheAccessType) {
  struct Case {
    const char* text;
    SInt16 type;
  };
  // Case does not matter, and only r looks at a second letter: "rr" draws with replacement, while
  // "r" or "Random" does not. Unknown letters and the empty text fall back to access by factor.
  const Case cases[] = {{"rr", cross_access_RRANDOM},     {"RRandom", cross_access_RRANDOM},
                        {"Random", cross_access_RANDOM},  {"r", cross_access_RANDOM},
                        {"x", cross_access_BY_FACTOR},    {"", cross_access_BY_FACTOR},
                        {"block", cross_access_BLOCK_RANDOM}, {"C", cross_access_CRANDOM},
                        {"least", cross_access_LRANDOM},  {"Seq", cross_access_SEQ}};
  HandCrossing h(6);
  for (const auto& c : cases) {
    // Overwritten before every row, so that a call that changes nothing cannot pass on the type
    // left by the row before.
    h.cross.accessType = 99;
    ModifyCrossing(&h.cross, crossing_SET_CROSS_ACCESS, reinterpret_cast<intptr_t>(c.text));
    EXPECT_EQ(h.cross.accessType, c.type) << c.text;
  }
  // The type left over is that of the table's last row, so "Seq" has to stay last for the two
  // checks that follow.
  ModifyCrossing(&h.cross, crossing_SET_CROSS_ACCESS, 0);
  EXPECT_EQ(h.cross.accessType, cross_access_SEQ) << "no text changes nothing";
  ModifyCrossing(&h.cross, 17, 3);
  EXPECT_EQ(h.cross.accessType, cross_access_SEQ);
}

TEST_F(ListAccessTest, TheDiagonalOffsetIsReducedIntoTheCells) {
  CrossType* cross = Cross({3, 4});
  ASSERT_NE(cross, nullptr);
  // There are 12 cells, and negative offsets wrap upward: -25 + 36 is 11. The remainder of
  // -2147483647 by 12 is -7 in C++, and adding 12 gives 5.
  const std::pair<intptr_t, SInt32> cases[] = {{-1, 11}, {0, 0}, {25, 1}, {-25, 11}, {-12, 0}, {-2147483647, 5}};
  for (const auto& [data, diag] : cases) {
    ModifyCrossing(cross, crossing_SET_DIAGONAL, data);
    ASSERT_NE(cross->diagonal, nullptr);
    EXPECT_EQ(cross->diagonal->diag, diag) << data;
  }

  // With no cells there is nothing to reduce by, so the setting is refused with one message and no
  // diagonal record is made.
  HandCrossing empty(0);
  ModifyCrossing(&empty.cross, crossing_SET_DIAGONAL, 3);
  EXPECT_EQ(empty.cross.diagonal, nullptr) << "a crossing without cells has no diagonal";
  EXPECT_EQ(ConfigErr, IllegalOp);
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(ListAccessTest, GroupLengthsMarkTheLevelsThatBeginAGroup) {
  CrossType* cross = Cross({2, 2, 2, 2, 2});
  ASSERT_NE(cross, nullptr);
  struct Case {
    std::vector<SInt16> lengths;
    std::vector<SInt16> starts;
  };
  // A 0 ends the lengths. Lengths 2 and 3 put levels 0 and 1 in one group and 2 to 4 in the next,
  // so only level 2 is marked; level 0 is never marked, though it begins the first group.
  const Case cases[] = {
      {{2, 3, 0}, {0, 0, 1, 0, 0}},
      {{1, 1, 1, 1, 1, 0}, {0, 1, 1, 1, 1}},
      {{5, 0}, {0, 0, 0, 0, 0}},
      {{2, 0}, {0, 0, 1, 1, 1}},  // levels after the last length keep their own groups
  };
  for (const auto& c : cases) {
    // From the second row on, every level but the first is marked beforehand. A 0 in the result
    // was thus written by the call, and the last row can show that levels 3 and 4 were left alone.
    for (SInt16 j = 1; cross->diagonal && j < cross->count; j++) cross->diagonal->groupStart[j] = 1;
    ModifyCrossing(cross, crossing_DIAGONAL_SEGMENTS, reinterpret_cast<intptr_t>(c.lengths.data()));
    ASSERT_NE(cross->diagonal, nullptr);
    std::vector<SInt16> starts(cross->diagonal->groupStart, cross->diagonal->groupStart + cross->count);
    EXPECT_EQ(starts, c.starts) << c.lengths[0];
  }
}

TEST_F(ListAccessTest, SwappingLevelsIsCheckedAndRefillsTheCapacities) {
  CrossType* cross = Cross({2, 3});
  ASSERT_NE(cross, nullptr);
  EntryRef* level0 = cross->refs[0];
  EntryRef* level1 = cross->refs[1];
  // The two levels are packed into one number, 16 bits each. Every row names a level other than 0
  // and 1: 2 in either half, 0xFFFF in the upper half, and 32767 in the lower.
  const intptr_t bad[] = {(2 << 16) | 0, (0 << 16) | 2, (0xFFFF << 16) | 1, 0x7FFF};
  for (intptr_t data : bad) {
    ModifyCrossing(cross, crossing_SWAP_POSITIONS, data);
    EXPECT_EQ(cross->refs[0], level0) << data;
    EXPECT_EQ(cross->refs[1], level1) << data;
  }
  // Each refusal gives exactly one message and leaves both levels in place.
  EXPECT_EQ(messages.count(), std::size(bad));
  ModifyCrossing(cross, crossing_SWAP_POSITIONS, (0 << 16) | 1);
  EXPECT_EQ(cross->refs[0], level1);
  EXPECT_EQ(cross->refs[1], level0);
  // The lists have no weights, so each of the six cells still holds 1 after the swap turns 2 by 3
  // into 3 by 2.
  for (SInt16 i = 0; i < cross->size; i++) EXPECT_EQ(cross->maxmap[i], 1) << i;
}

TEST_F(ListAccessTest, TheBaseWeightScalesEveryCapacity) {
  CrossType* cross = Cross({2, 3});
  ASSERT_NE(cross, nullptr);
  ModifyCrossing(cross, crossing_SET_BASE_WEIGHT, 3);
  EXPECT_EQ(cross->baseWeight, 3);
  // Unweighted cells have capacity 1, and the base weight multiplies it to 3, so each cell may be
  // used three times in a cycle.
  for (SInt16 i = 0; i < cross->size; i++) EXPECT_EQ(cross->maxmap[i], 3) << i;
  ModifyCrossing(cross, crossing_SET_BASE_WEIGHT, 0);
  EXPECT_EQ(cross->baseWeight, 1) << "0 counts as 1";
  EXPECT_EQ(cross->maxmap[0], 1);
  // Negative weights and those beyond the 32767 of an SInt16 are refused with a message each, and
  // the weight and capacities of 1 set just before stay as they are.
  for (intptr_t data : {intptr_t{-1}, intptr_t{40000}}) {
    ModifyCrossing(cross, crossing_SET_BASE_WEIGHT, data);
    EXPECT_EQ(cross->baseWeight, 1) << data;
    EXPECT_EQ(cross->maxmap[0], 1) << data;
  }
  EXPECT_EQ(messages.count(), 2u);
}

}  // namespace
