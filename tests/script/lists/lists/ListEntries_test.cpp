// Lists built from script entries: access, weights, blocks, grips, start
// item, links and histories read from attributes; rebuilding; the views of
// the list functions; reading items as values; and the failures reported.
#include <algorithm>
#include <string>

#include "foundations/messages/Messages.h"
#include "script/lists/Crossings.h"
#include "script/lists/Lists.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/values/AttribLocation.h"
#include "script/values/tokenread/ReadTestSupport.h"

namespace {

// Loads short scripts and checks the lists built from their entries, from the attributes that
// shape them to the messages given on failure. A test loads a script, has GetList build a list or
// a view on it, moves with SelectNew or SelectThisOne, and compares item texts, usage or messages.
// A view shares usage and history with the list beneath it, so a selection in one shows in the
// other. List usage lives on the heap while the entries live in the test zone, so it must be freed
// before the entries go.
struct ListEntryTest : ReadTest {
  void SetUp() override {
    ReadTest::SetUp();
    const std::pair<short, const char*> keywords[] = {
        {__WEIGHTS, "Weights"}, {__ACCESS, "Access"},   {__CROSSING, "Crossing"}, {__LOFFSET, "Offset"},
        {__BLOCK, "Block"},     {__GRIP, "Grip"},       {__LINK, "Link"},         {__SAVECURRENTS, "SaveCurrents"}};
    for (auto& k : keywords) texts_.Set(ZYM_SCRIPT_KEYWORDS, k.first, k.second);
    // Whole messages are compared, so a new wording here needs the same change in the
    // expectations. The quotation marks around L come with the filled-in name, not from these
    // formats.
    const std::pair<short, const char*> texts[] = {
        {__cfs_ZLL, "The list %.200s has no items."},     {__cfs_TMW, "More weights in %.200s."},
        {__cfs_TFW, "Fewer weights in %.200s."},          {__cfs_TWZ, "No weight in %.200s."},
        {__cfs_BATS, "Access step 0 in %.200s."},         {__cfs_DLE, "Links of %.100s cycle through %.200s."},
        {__cfs_LDFS, "%.100s linked to %.200s of another size."},
        {__cfs_BSSS, "Map too small in %.200s."},         {__cfs_ERGN, "%s needs three values in %.200s."},
        {__cfs_OR, "Row"},                                {__cfs_OC, "Sublist or Column"},
        {__cfs_VCNT, "%s: %d at most, not %d, in %.200s."},
        {__cfs_NSS, "Sublist length in %.200s."},         {__cfs_NXT, "No token in %.200s for item %d."},
        {__cfs_BCA, "No attribute %.100s in %.200s."}};
    for (auto& t : texts) texts_.Set(ZYM_SCRIPT_MESSAGES, t.first, t.second);
    texts_.Install();
  }

  // The script's memory goes wholesale with the test zone; only the
  // heap copies of list usage need giving back.
  static void FreeLists(EntryType* entry) {
    if (!entry) return;
    if (entry->listInfo) FreeListInfoForEntry(entry);
    // Attributes are entries too and can own lists, so the walk goes down into them; a null
    // pointer ends the array.
    if (entry->attribs)
      for (EntryType** a = entry->attribs; *a; a++) FreeLists(*a);
  }
  static void FreeAllLists() {
    if (!EntryTable) return;
    for (SInt16 h = 0; h < tableHashSize; h++)
      for (EntryTableRec* r = EntryTable[h]; r; r = r->next) FreeLists(r->entry);
  }
  // The old script's lists are freed while EntryTable still leads to them. Entries and lists found
  // before this call must be located again afterwards.
  void Load(const std::vector<std::string>& texts) {
    FreeAllLists();
    ReadTest::Load(texts);
  }
  void TearDown() override {
    FreeAllLists();
    ReadTest::TearDown();
  }

  // The plain view of entry `name`'s list.
  EntryRef* ListOf(const char* name) {
    TokenValue v{};
    v.flags = reference_tok_info;
    v.result.ref = Locate(name);
    return v.result.ref ? GetList(&v, 2, 1, nullptr, 0) : nullptr;
  }
  // A view made by a list function over the given values (references or numbers).
  static EntryRef* ViewOf(SInt16 type, std::vector<TokenValue> vals) {
    return GetList(vals.data(), type, static_cast<SInt16>(vals.size()), nullptr, 0);
  }
  static TokenValue Ref(EntryRef* ref) {
    TokenValue v{};
    v.flags = reference_tok_info;
    v.result.ref = ref;
    return v;
  }
  static TokenValue Num(float n) {
    TokenValue v{};
    v.flags = number_tok_info;
    v.result.number = n;
    return v;
  }
  // The text of the list's current item.
  static std::string Current(EntryRef* list) {
    GrabRec rec{};
    rec.infbuf = grabinf;
    rec.from = list;
    if (!ListGet(list, &rec)) return "<none>";
    return rec.result ? rec.result : "";
  }
  // Each round selects before it reads, so the first text belongs to the first selection, not to
  // the item that was current on entry.
  static std::vector<std::string> Walk(EntryRef* list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
      SelectNew(list, nullptr);
      out.push_back(Current(list));
    }
    return out;
  }
  using Strings = std::vector<std::string>;
};

// Positions count from 0 and wrap at the list size. Step 3 on five items visits 0, 3, 6 - 5 = 1, 4
// and 2, which reads a d b e c; step -2 takes the same path because -2 + 5 = 3. Offset counts from
// 1, so 2 starts at b. Weights 1 2 0 give a one turn per cycle, b two and c none.
TEST_F(ListEntryTest, AttributesSetAccessStepStartBlockAndGrip) {
  struct Case {
    const char* text;
    Strings items;
  } cases[] = {
      {"L:: a b c d e\rAccess: 3\r", {"a", "d", "b", "e", "c", "a"}},
      {"L:: a b c d e\rAccess: -2\r", {"a", "d", "b", "e", "c"}},
      {"L:: a b c\rOffset: 2\r", {"b", "c", "a"}},
      {"L:: a b c\rBlock: 2\r", {"a", "a", "b", "b", "c", "c", "a"}},
      {"L:: a b c\rAccess: S\rWeights: 1 2 0\r", {"a", "b", "b", "a", "b", "b"}},
  };
  for (auto& c : cases) {
    Load({c.text});
    EntryRef* list = ListOf("L");
    ASSERT_NE(list, nullptr) << c.text;
    EXPECT_EQ(Walk(list, static_cast<int>(c.items.size())), c.items) << c.text;
  }
}

// Short forms and either case are accepted. The mode is read from listInfo, so ListOf has to build
// the list first.
TEST_F(ListEntryTest, AccessWordsChooseRandomAndWithReplacement) {
  struct Case {
    const char* access;
    SInt8 mode;
  } cases[] = {{"Random", aRand}, {"rr", aRRand}, {"RRandom", aRRand}, {"rand", aRand}, {"Seq", aSeq}};
  for (auto& c : cases) {
    Load({std::string("L:: a b c\rAccess: ") + c.access + "\r"});
    ASSERT_NE(ListOf("L"), nullptr);
    EXPECT_EQ(Locate("L")->entry->listInfo->access, c.mode) << c.access;
  }
  Load({"L:: a b c\rAccess: Random\rCrossing:> least\r"});
  ASSERT_NE(ListOf("L"), nullptr);

  EXPECT_EQ(Locate("L")->entry->listInfo->accessMod, amLeast);
}

// With nothing selected GetListLast reports -1, while reading the item gives the last one, c. That
// is no real selection: the first SelectNew starts at a.
TEST_F(ListEntryTest, BeforeAnySelectionTheCurrentItemIsTheLast) {
  Load({"L:: a b c\r"});
  EntryRef* list = ListOf("L");
  EXPECT_EQ(Current(list), "c");
  EXPECT_EQ(GetListLast(list, 0), -1);
  SelectNew(list, nullptr);
  EXPECT_EQ(Current(list), "a");
}

// There must be one weight per item, and together they must leave something to draw: for three
// items, 1 2 and 1 2 3 4 break the first rule, 0 0 x the second. The list is still built, with its
// weights left null.
TEST_F(ListEntryTest, BadWeightsAreReportedAndNotUsed) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {{"L:: a b c\rWeights: 1 2\r", "Fewer weights in \"L\"."},
               {"L:: a b c\rWeights: 1 2 3 4\r", "More weights in \"L\"."},
               {"L:: a b c\rWeights: 0 0 x\r", "No weight in \"L\"."}};
  for (auto& c : cases) {
    messages.clear();
    Load({c.text});
    ASSERT_NE(ListOf("L"), nullptr) << c.text;
    EXPECT_EQ(Locate("L")->entry->listInfo->weights, nullptr) << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().text, c.message);
  }
}

TEST_F(ListEntryTest, AStepOfZeroIsReportedAndBecomesOne) {
  Load({"L:: a b c\rAccess: 0\r"});
  EntryRef* list = ListOf("L");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->special.listDef.stepSize, 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Access step 0 in \"L\".");
  EXPECT_EQ(Walk(list, 3), (Strings{"a", "b", "c"}));
}

TEST_F(ListEntryTest, AnEmptyListThatIsNeededIsReportedWithCancel) {
  Load({"L::\r", "M:: a\r"});
  // With 0 as second argument an empty list returns 1 without a message; ListOf needs items, so it
  // gives null and reports. listInfo is null after both, so a return of 1 does not prove that it
  // exists.
  EXPECT_EQ(InitializeList(Locate("L"), 0), 1);
  EXPECT_EQ(Locate("L")->entry->listInfo, nullptr);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(ListOf("L"), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "The list \"L\" has no items.");
  EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  EXPECT_EQ(Locate("L")->entry->listInfo, nullptr);
}

// Linked lists point at the same usage buffers, so a selection in either moves both: SelectNew on
// A takes item 1 and B reads x, then SelectNew on B goes on to item 2 and A reads b.
TEST_F(ListEntryTest, LinkedListsShareUsageAndCyclesAreReported) {
  Load({"A:: a b c\r", "B:: x y z\rLink: A\r"});
  EntryRef* a = ListOf("A");
  EntryRef* b = ListOf("B");
  ASSERT_NE(b, nullptr);

  EXPECT_EQ(a->entry->listInfo->mapping, b->entry->listInfo->mapping);
  SelectNew(a, nullptr);
  EXPECT_EQ(Current(b), "x");  // the shared history names item 1
  SelectNew(b, nullptr);
  EXPECT_EQ(Current(a), "b");

  messages.clear();
  Load({"A:: a b\rLink: B\r", "B:: x y\rLink: A\r"});
  EntryRef* cyc = ListOf("A");
  ASSERT_NE(cyc, nullptr);
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.all()[0].text, "Links of B cycle through \"A\".");
  // The list that met the cycle keeps buffers of its own, which the other shares.
  EXPECT_EQ(Locate("A")->entry->listInfo->mapping, Locate("B")->entry->listInfo->mapping);
  // This slot lies behind the use counts of the two items and reads 2 while two lists share the
  // buffer.
  EXPECT_EQ(Locate("B")->entry->listInfo->mapping[2], 2);

  messages.clear();
  Load({"A:: a b\r", "B:: x y z\rLink: A\r"});
  ASSERT_NE(ListOf("B"), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "B linked to \"A\" of another size.");
}

TEST_F(ListEntryTest, AnUnchangedListRestartsItsCycleAndAChangedOneIsRebuilt) {
  Load({"L:: a b c\rSaveCurrents: 2\r"});
  EntryRef* list = ListOf("L");
  Walk(list, 2);
  ListInfoType* li = list->entry->listInfo;
  // Initializing an unchanged list again clears the use counts only. After two steps last[1] is 1,
  // for b, and last[2] is 0, for a, and both survive.
  EXPECT_EQ(InitializeList(Locate("L"), 1), 1);
  EXPECT_EQ(li->mapping[0] + li->mapping[1] + li->mapping[2], 0);
  EXPECT_EQ(li->last[1], 1);  // history and current item stay
  EXPECT_EQ(li->last[2], 0);
  EditEntry(Locate("L"));
  EXPECT_EQ(SameListVersions(li->vm, Locate("L")), 0);
}

TEST_F(ListEntryTest, ViewsMapTheirPositions) {
  Load({"L:: a b c d e f g h i\r", "M:: x y z\r", "S:: a b c d e\r"});
  EntryRef* list = ListOf("L");
  // Nine items form a 3 by 3 table: the diagonal takes positions 0, 4 and 8, the second column 1,
  // 4 and 7, the third row 6 to 8. The sublist starts at item 2 and takes three items two apart:
  // 1, 3 and 5.
  struct Case {
    const char* what;
    SInt16 type;
    std::vector<TokenValue> extra;
    Strings items;
  } cases[] = {
      {"diagonal", tDiag, {}, {"a", "e", "i"}},
      {"sublist from 2, 3 long, step 2", tSublist, {Num(2), Num(3), Num(2)}, {"b", "d", "f"}},
      {"column 2 of rows of 3", tColumn, {Num(3), Num(2)}, {"b", "e", "h"}},
      {"row 3 of 3 rows", tRow, {Num(3), Num(3)}, {"g", "h", "i"}},
  };
  for (auto& c : cases) {
    std::vector<TokenValue> vals{Ref(list)};
    vals.insert(vals.end(), c.extra.begin(), c.extra.end());
    EntryRef* view = ViewOf(c.type, vals);
    ASSERT_NE(view, nullptr) << c.what;
    Strings items;
    for (SInt16 p = 0; p < view->special.listDef.count; p++) {
      GrabRec rec{};
      rec.infbuf = grabinf;
      SInt16 which = 0;
      ASSERT_EQ(ItemRef(view, p, &which, &rec), 1) << c.what;
      items.push_back(rec.result);
    }
    EXPECT_EQ(items, c.items) << c.what;
  }
  // The map block of M's current item: L cut into 3 blocks.
  EntryRef* map = ListOf("M");
  // SelectThisOne counts from 0, so 1 chooses y. Nine items over three map items make blocks of
  // three, and the second block starts at position 3, with d.
  SelectThisOne(map, 1, nullptr);
  EntryRef* block = ViewOf(tMap, {Ref(list), Ref(map)});
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->special.listDef.count, 3);
  EXPECT_EQ(Walk(block, 3), (Strings{"d", "e", "f"}));

  // A sublist over the whole list stepping by 3 finds the list's second item at position 2.
  EntryRef* s = ListOf("S");
  // Step 3 over five items puts the positions of S in the order 0, 3, 1, 4, 2. Index 1, selected
  // in S itself, therefore maps back to position 2 of the sublist.
  EntryRef* sub = ViewOf(tSublist, {Ref(s), Num(1), Num(5), Num(3)});
  SelectThisOne(s, 1, nullptr);
  EXPECT_EQ(GetListLast(sub, 0), 2);
}

TEST_F(ListEntryTest, AViewReadForItsValuesGivesItsItems) {
  Load({"L:: a b c d e f\r"});
  EntryRef* row = ViewOf(tRow, {Ref(ListOf("L")), Num(2), Num(2)});
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Texts(row), (Strings{"d", "e", "f"}));
  SInt16 n = -1;
  // Six items hold a square of side 2 at most: the diagonal is positions 0 and 3, and e and f stay
  // outside.
  TokenValue* one = GetToksWithVersions(ViewOf(tDiag, {Ref(ListOf("L"))}), &n, nullptr);
  ASSERT_EQ(n, 2);  // the diagonal of a 2 x 2 table
  EXPECT_STREQ(one[0].result.string, "a");
  EXPECT_STREQ(one[1].result.string, "d");
  FreeToks(one, n);
}

TEST_F(ListEntryTest, ImpossibleViewsAreRefused) {
  Load({"L:: a b c d\r", "M:: x y z w v\r"});
  EntryRef* list = ListOf("L");
  struct Case {
    const char* what;
    SInt16 type;
    std::vector<TokenValue> vals;
    const char* message;
  } cases[] = {
      {"map larger than the list", tMap, {Ref(list), Ref(ListOf("M"))}, "Map too small in ???."},
      {"sublist of length 0", tSublist, {Ref(list), Num(1), Num(0)}, "Sublist length in ???."},
      {"row with two values", tRow, {Ref(list), Num(1)}, "Row needs three values in \"L\"."},
      {"zero rows", tRow, {Ref(list), Num(0), Num(1)}, "Row: 4 at most, not 0, in \"L\"."},
      {"negative columns", tColumn, {Ref(list), Num(-2), Num(1)}, nullptr},
      {"more columns than items", tColumn, {Ref(list), Num(5), Num(1)}, nullptr},
  };
  for (auto& c : cases) {
    messages.clear();
    // ConfigErr is global, so an error from one case would carry over into the next.
    ConfigErr = 0;
    EXPECT_EQ(ViewOf(c.type, c.vals), nullptr) << c.what;
    ASSERT_EQ(messages.count(), 1u) << c.what;
    if (c.message) {
      EXPECT_EQ(messages.last().text, c.message) << c.what;
    }
  }
  ConfigErr = 0;
  ViewOf(tMap, {Ref(list), Ref(ListOf("M"))});
  EXPECT_EQ(ConfigErr, ListTooSmall);
}

// The inline entry has a listInfo of its own, but its mapping and last point into the buffers of
// L, so both see every selection.
TEST_F(ListEntryTest, AnInlineEntryWithoutTokensIsTheListItCarries) {
  Load({"L:: a b c\r"});
  char empty[] = "";
  EntryRef* inl = MakeTempEntry(empty, Locate("L"));
  ASSERT_NE(inl, nullptr);
  ASSERT_EQ(InitializeList(inl, 1), 1);
  ListInfoType* own = inl->entry->listInfo;
  ListInfoType* carried = Locate("L")->entry->listInfo;
  ASSERT_NE(own, nullptr);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(own->size, 3);
  EXPECT_EQ(own->mapping, carried->mapping);  // linked by default: one usage for both
  EXPECT_EQ(own->last, carried->last);

  char items[] = "p q";
  EntryRef* other = MakeTempEntry(items, nullptr);
  ASSERT_EQ(InitializeList(other, 1), 1);
  EXPECT_EQ(other->entry->listInfo->size, 2);
  // These entries come from MakeTempEntry rather than from Load, so the test gives their list
  // usage back itself.
  FreeListInfoForEntry(inl->entry);
  FreeListInfoForEntry(other->entry);
}

TEST_F(ListEntryTest, CrossingsOfAttributesAndTheirRebuild) {
  Load({"F1:: a\rLevels: p q\r", "F2:: b\rLevels: r s t\r", "F3:: c\r", "X:: F1 F2\r"});
  std::vector<TokenValue> vals{Ref(Locate("F1")), Ref(Locate("F2"))};
  // Two levels of F1 times three of F2 make 6 combinations.
  CrossType* cross = MakeListCrossing(nullptr, vals.data(), 2, "Levels", Locate("X"));
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->size, 6);
  cross->accessType = cross_access_SEQ;
  UnaryOpType unary{reinterpret_cast<char*>(cross), 0};
  GrabRec rec{};
  rec.from = Locate("X");
  rec.infbuf = grabinf;
  CrossLists(&unary, &rec);
  CrossLists(&unary, &rec);
  EXPECT_EQ(cross->last, 1);
  EditEntry(cross->refs[1]);  // a level changed: the next call rebuilds and starts over
  // The rebuild keeps the address in unary.only, so cross stays valid to read and to free. last
  // returns to 0 instead of moving on from 1 to 2.
  CrossLists(&unary, &rec);
  ASSERT_EQ(reinterpret_cast<CrossType*>(unary.only), cross);
  EXPECT_EQ(cross->last, 0);
  FreeListCrossing(cross);

  messages.clear();
  vals[1] = Ref(Locate("F3"));
  EXPECT_EQ(MakeListCrossing(nullptr, vals.data(), 2, "Levels", Locate("X")), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "No attribute Levels in F3.");
}

}  // namespace
