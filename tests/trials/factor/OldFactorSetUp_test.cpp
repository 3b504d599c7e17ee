// The old engine's reading of factor sets: sizes, omitted sets, names,
// set types and fixed cells, Latin partitions, sets shared between
// readings, sets nested in levels, and the script errors on the way.
#include "FactorTestSupport.h"

namespace {

using namespace factor;

// The fixture supplies small factors whose crossings are easy to count: two of them make 2 x 2 = 4
// cells, three make 8. The tests read sets straight from an entry through SetUp, which needs the
// builder loaded but no prepared run.
struct OldFactorSetUpTest : FactorTest {
  // Five two-level factors F1..F5 and the entries given.
  void OpenWithFactors(std::vector<Slot> entries) {
    // The factors are appended to the test's own entries, which is why the list is taken by value.
    for (const char* f : {"F1::\r Levels: a b\r", "F2::\r Levels: a b\r", "F3::\r Levels: a b\r",
                          "F4::\r Levels: a b\r", "F5::\r Levels: a b\r"})
      entries.push_back(f);
    Open(entries);
    Hold();
  }
};

TEST_F(OldFactorSetUpTest, SetsSplitTheFactorsAndAnOmittedSetKeepsItsNumber) {
  OpenWithFactors({"Exp::\r Factors: F1 F2 F3 F4 F5\r  Sets:> 2\r", "Omitted::\r Factors: F1 F2 F3\r  Sets:> 1 2\r"
                   "  Types:> Omit Norm\r"});
  Sets sets = SetUp("Exp");
  // "Sets" gives only the first size, 2, and the remaining three factors form the second set, so
  // its crossing has 2 x 2 x 2 = 8 cells.
  ASSERT_EQ(sets.count, 2);
  EXPECT_STREQ(sets[0].setName, "1_");
  EXPECT_EQ(FactorNames(sets[0]), (std::vector<std::string>{"F1", "F2"}));
  EXPECT_STREQ(sets[1].setName, "2_");
  EXPECT_EQ(FactorNames(sets[1]), (std::vector<std::string>{"F3", "F4", "F5"}));
  EXPECT_EQ(sets[1].factors->size, 8);
  // The record owns its crossing and has to free it; a set that borrows a shared crossing has 0
  // here.
  EXPECT_EQ(sets[1].free_stuff, 1);
  EXPECT_EQ(sets[1].currentLevels[2], 1);

  Sets omitted = SetUp("Omitted");
  // F1 alone forms the omitted set, so a single record comes back, yet it is named "2_". Cell
  // names that begin with a set's number therefore stay valid when an earlier set is omitted.
  ASSERT_EQ(omitted.count, 1);
  EXPECT_STREQ(omitted[0].setName, "2_") << "numbering counts the omitted set";
  EXPECT_EQ(FactorNames(omitted[0]), (std::vector<std::string>{"F2", "F3"}));
}

TEST_F(OldFactorSetUpTest, ALongSetNameIsCutBeforeItsUnderscore) {
  const std::string sixty(60, 'n');
  const std::string exp = "Exp::\r Factors: F1\r  SetNames:> " + sixty + "\r";
  OpenWithFactors({exp.c_str()});
  Sets sets = SetUp("Exp");
  ASSERT_EQ(sets.count, 1);
  // 48 characters are kept and the underscore is added after them. It must survive the cut because
  // it separates the set name from the level names.
  EXPECT_EQ(std::string(sets[0].setName), std::string(48, 'n') + "_");
}

TEST_F(OldFactorSetUpTest, ASetSizeBelowOneIsAScriptError) {
  for (const char* size : {"0", "-2"}) {
    const std::string exp = std::string("Exp::\r Factors: F1 F2\r  Sets:> ") + size + "\r";
    OpenWithFactors({exp.c_str()});
    messages.clear();
    EXPECT_FALSE(Completes([&] { SetUp("Exp"); })) << size;
    ASSERT_EQ(messages.count(), 1u) << size;
    EXPECT_EQ(messages.last().header, "Factor Script Reader");
    EXPECT_EQ(messages.last().text, std::string("The \"Sets\" value \"") + size + "\" is below 1 (in Exp>>Factors).");
    // The cancel leaves in the middle of reading, so factors gathered up to then must not remain
    // for the next set-up to find.
    EXPECT_EQ(tempFactorList->count, 0);
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
}

TEST_F(OldFactorSetUpTest, TypesAreReadByTheirBeginningAndFixTheirCells) {
  struct Case {
    const char* type;
    const char* index;  // null: no "Indices"
    SInt16 access;
    SInt32 cell;  // the crossing's cell after set-up, -1 none
  };
  // "Indices" counts from 1 and cells from 0, so "3" fixes cell 2. Text that is no number gives
  // cell 0, and "DEFAULT" takes the subject number, 2, which gives cell 1. "UseReset" also begins
  // with "Use" and must not be taken for it.
  const Case cases[] = {
      {"Norm", nullptr, STD_ACCESS, -1},      {"Bet", "3", FIX_ACCESS, 2},     {"BetweenBlock", "x", FIX_ACCESS, 0},
      {"Bet", "DEFAULT", FIX_ACCESS, 1},      {"stat", nullptr, NO_ACCESS, 0}, {"LatinBlock", nullptr, LAT_SQUARES, -1},
      {"UseReset", nullptr, USE_RESET_ACCESS, -1}, {"Use", nullptr, USE_ACCESS, -1},
  };
  for (const Case& c : cases) {
    std::string exp = std::string("Exp::\r Factors: F1 F2\r  Types:> ") + c.type + "\r";
    if (c.index) exp += std::string("  Indices:> ") + c.index + "\r";
    OpenWithFactors({exp.c_str(), "SubjectNumber:: 2\r"});
    Sets sets = SetUp("Exp");
    ASSERT_EQ(sets.count, 1) << c.type;
    EXPECT_EQ(sets[0].access, c.access) << c.type;
    EXPECT_EQ(sets[0].factors->last, c.cell) << c.type << " " << (c.index ? c.index : "");
    // The sets are returned while the builder is still loaded, before the next type is tried.
    ReleaseSets();
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
  // "List" is kept out of the table because its first cell is not fixed in advance; the test can
  // only require that there is one.
  OpenWithFactors({"Exp::\r Factors: F1\r  Types:> List\r"});
  Sets list = SetUp("Exp");
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list[0].access, LIST_ACCESS);
  EXPECT_GE(list[0].factors->last, 0) << "a list set chooses its first cell at once";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OldFactorSetUpTest, LatinPartitionsPutTheNamedFactorsFirst) {
  Open({"Exp::\r Factors: A B C\r  Types:> Lat\r  1_LatinSets:> B ; A\r", "A::\r Levels: a1 a2\r",
        "B::\r Levels: b1 b2\r", "C::\r Levels: c1 c2\r"});
  Hold();
  Sets sets = SetUp("Exp");
  ASSERT_EQ(sets.count, 1);
  // The partitions "B" and "A" come first in the order written, and C, which none of them names,
  // follows as one of its own.
  EXPECT_EQ(FactorNames(sets[0]), (std::vector<std::string>{"B", "A", "C"}));
  ASSERT_NE(sets[0].map, nullptr);
  // `map` is indexed by a factor's place in the "Factors" line and gives its place in the new
  // order: A moves from 0 to 1 and B from 1 to 0.
  EXPECT_EQ(sets[0].map[0], 1) << "A";
  EXPECT_EQ(sets[0].map[1], 0) << "B";
  EXPECT_EQ(sets[0].map[2], 2) << "C";
  ASSERT_NE(sets[0].factors->diagonal, nullptr);
  const SInt16* starts = sets[0].factors->diagonal->groupStart;
  EXPECT_EQ(starts[1], 1) << "partitions 1, 1, 1";
  EXPECT_EQ(starts[2], 1);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OldFactorSetUpTest, ALatinPartitionNamingNoFactorIsAScriptError) {
  // B is a real factor, so the error has to come from Z, the second name in the partition.
  Open({"Exp::\r Factors: A B\r  Types:> Lat\r  1_LatinSets:> B Z\r", "A::\r Levels: a1 a2\r",
        "B::\r Levels: b1 b2\r"});
  Hold();
  EXPECT_FALSE(Completes([&] { SetUp("Exp"); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unknown latin square factor: \"Z\"{FACT14}");
  EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
}

TEST_F(OldFactorSetUpTest, ASharedTableSetIsCopiedIntoLaterReadingsOfItsCondition) {
  struct Case {
    const char* scope;
    bool shared;
  };
  // Only with the scope "Exp" does the second block's reading of Cond reuse the crossing made for
  // the first, so both blocks draw from the same cells. The other two scopes give each block a
  // crossing of its own.
  for (const Case& c : {Case{"Exp", true}, Case{"Block", false}, Case{"T", false}}) {
    const std::string cond = std::string("Cond::\r FactorTable: F\r  F:> x y\r  SetScopes:> ") + c.scope + "\r";
    Open({"Exp::\r Blocks: B1 B2\r", "B1::\r Templates: Cond\r", "B2::\r Templates: Cond\r", cond.c_str()});
    ASSERT_TRUE(Prepare()) << c.scope;
    ASSERT_EQ(blockListCount, 2);
    auto* first = static_cast<Factorization*>(blockList[0].conditions[0].table);
    auto* second = static_cast<Factorization*>(blockList[1].conditions[0].table);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->free_stuff, 1) << c.scope;
    EXPECT_EQ(second->factors == first->factors, c.shared) << c.scope;
    // The borrowing record is marked 0 because the first one already frees the crossing, and two
    // owners would free it twice.
    EXPECT_EQ(second->free_stuff, c.shared ? 0 : 1) << c.scope;
    EXPECT_EQ(scopeds->count, 0) << "sharing lasts one pass";
    ASSERT_EQ(DeinitIMSBuilder(1), 1);
    // Each round prepares a run of its own, so the tally follows the manual reset.
    --prepared;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(OldFactorSetUpTest, FactorsInsideLevelsAreRecordedAsNestedSets) {
  Open({"Exp::\r Factors: Word\r", "Word::\r Levels: w1 w2\r", "w1::\r Factors: Size\r", "w2::\r Stimulus: x\r",
        "Size::\r Levels: small large\r"});
  Hold();
  Sets sets = SetUp("Exp");
  ASSERT_EQ(sets.count, 1);
  ASSERT_EQ(nestedFactors->count, 1);
  const LevelRec nested = *static_cast<LevelRec*>(GetFromList(nestedFactors, 0));
  // Position 0 is w1, counted from 0, and the owner is the factor whose level it is, Word.
  // Together they tell a lookup when the nested set applies.
  EXPECT_EQ(nested.pos, 0);
  EXPECT_TRUE(ReferenceSameEntry(nested.owner, sets[0].factEntries[0]));
  ASSERT_EQ(nested.fCount, 1);
  EXPECT_EQ(FactorNames(*static_cast<Factorization*>(nested.fact)), std::vector<std::string>{"Size"});
  EXPECT_EQ(messages.count(), 0u) << "plain levels are no entries and no error";
}

TEST_F(OldFactorSetUpTest, LevelsWhoseFactorsLeadBackToThemselvesStop) {
  // A's levels list A again, so reading nested sets would never end by itself. The depth limit
  // turns this into a script error, which names a1 because the first level is followed down before
  // a2 is reached.
  Open({"Exp::\r Factors: A\r", "A::\r Levels: a1 a2\r", "a1::\r Factors: A\r", "a2::\r Factors: A\r"});
  Hold();
  EXPECT_FALSE(Completes([&] { SetUp("Exp"); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Factor sets are nested more than 32 levels deep (in a1).");
}

}  // namespace
