// Finding factors over the levels of a trial, the factor-table cell that
// overrides an attribute, the level values that stimulus reuse compares,
// list forms, and a factor's value at its current level.
#include "FactorTestSupport.h"
#include "script/lists/ListAccess.h"
#include "trials/TrialsModules.h"

namespace {

using namespace factor;

// The tests set levels and the current block or condition by hand and then ask a lookup what it
// finds, so results don't depend on which cell a crossing happens to choose.
struct FactorLookupsTest : FactorTest {
  // Each level on the stack takes two characters of the string, so half its length is the depth.
  static SInt32 StackDepthForTest() { return inflength(nestedFactorStack) / 2; }
  // `mapping` holds how often each cell was used. The sum rises by one per advance whichever cell
  // was chosen, so a test can see an advance without knowing the order.
  static SInt32 UsesOf(const CrossType* cross) {
    SInt32 n = 0;
    for (SInt16 i = 0; i < cross->size; ++i) n += cross->mapping[i];
    return n;
  }
};

TEST_F(FactorLookupsTest, TheInnermostLevelHoldingAFactorAnswers) {
  Open({"Exp::\r Factors: Color\r Blocks: B1\r", "B1::\r Factors: Color\r Cycles: 1\r",
        "Color::\r Levels: red green\r"});
  ASSERT_TRUE(Prepare());
  // Starts at -1 so that a position of 0 is known to have been written.
  SInt16 pos = -1;
  // With a current block its own sets are searched before the experiment's, so the block's Color
  // hides the outer one. With null, further down, only the experiment's sets are left.
  currentDef = &blockList[0];
  EXPECT_EQ(GetFactorReference(nullptr, "color", nullptr, &pos, nullptr), blockList[0].fact);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(GetFactorReference(Entry("Color"), nullptr, nullptr, &pos, nullptr), blockList[0].fact) << "by entry";
  currentDef = nullptr;
  EXPECT_EQ(GetFactorReference(nullptr, "Color", nullptr, &pos, nullptr), PreCount(0).fact);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(FactorLookupsTest, OfTwoGroupsOnTheWayTheInnerOneAnswers) {
  Open({"Exp::\r Group: G1\r", "G1::\r Factors: Color\r Group: G2\r", "G2::\r Factors: Color\r Cycles: 1\r",
        "Color::\r Levels: red green\r"});
  ASSERT_TRUE(Prepare());
  // One record each for Exp, G1 and G2, outermost first. Exp has no factors but still takes index
  // 0, which puts the inner group at 2. G1 at index 1 holds Color too, so a search from the front
  // would return the wrong one.
  ASSERT_EQ(preCountFactors->count, 3);
  SInt16 pos = -1;
  EXPECT_EQ(GetFactorReference(nullptr, "Color", nullptr, &pos, nullptr), PreCount(2).fact);
}

TEST_F(FactorLookupsTest, LookingUpAFactorOfAUseSetAdvancesIt) {
  struct Case {
    const char* type;
    bool advances;
  };
  // For the two "Use" types the lookup itself moves the crossing on, so an extra lookup changes
  // which cell comes next. A "Norm" set is only read.
  for (const Case& c : {Case{"Use", true}, Case{"UseReset", true}, Case{"Norm", false}}) {
    const std::string exp = std::string("Exp::\r Factors: F\r  Types:> ") + c.type + "\r";
    Open({exp.c_str(), "F::\r Levels: a b c\r"});
    Hold();
    Sets sets = SetUp("Exp");
    ASSERT_EQ(sets.count, 1);
    cellsChanged = 0;
    const SInt32 before = UsesOf(sets[0].factors);
    SInt16 pos = -1;
    EXPECT_EQ(OldLookForFactorReference(sets.recs, 1, "F", nullptr, &pos), &sets[0]) << c.type;
    EXPECT_EQ(UsesOf(sets[0].factors) - before, c.advances ? 1 : 0) << c.type;
    EXPECT_EQ(cellsChanged, c.advances ? 1 : 0) << c.type;
    // The factor is marked as used for all three types, whether or not the crossing moved.
    EXPECT_EQ(sets[0].factorsUsed[0], 1) << c.type;
    // The sets go back before the builder is released, since the next round opens another script
    // and loads the builder again.
    ReleaseSets();
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
}

TEST_F(FactorLookupsTest, LevelValuesHoldLevelsBeyondAByte) {
  std::string levels = "F::\r Levels:";
  // 250 levels allow a current level of 200, which would turn into -56 if it were kept in a signed
  // byte.
  for (int i = 1; i <= 250; ++i) levels += " " + std::to_string(i);
  levels += "\r";
  Open({"Exp::\r Factors: F G\r", levels.c_str(), "G::\r Levels: a b\r"});
  Hold();
  Sets sets = SetUp("Exp");
  ASSERT_EQ(sets.count, 1);
  Factorization& rec = sets[0];
  ASSERT_EQ(rec.factCount, 2);
  rec.currentLevels[0] = 200;
  rec.factorsUsed[0] = 1;
  rec.currentLevels[1] = 2;
  SInt16 values[2] = {-1, -1};
  // Writes one value per factor and returns the place after the last, here two on, so that calls
  // for several sets can follow each other in one array.
  EXPECT_EQ(OldMakeLevelsSame(&rec, 1, values), values + 2);
  EXPECT_EQ(values[0], 200);
  EXPECT_EQ(values[1], 0) << "an unused factor";
  EXPECT_EQ(OldCheckLevelsSame(&rec, 1, values), values + 2) << "a used factor at level 200 still compares equal";
  // The second factor's level changes from 2 to 1, but its use mark is 0, so the check skips over
  // it and still returns the end of the array.
  rec.currentLevels[1] = 1;
  EXPECT_EQ(OldCheckLevelsSame(&rec, 1, values), values + 2) << "an unused factor never fails the check";
  // A used factor that differs, 201 against the stored 200, gives null in place of the end
  // pointer.
  rec.currentLevels[0] = 201;
  EXPECT_EQ(OldCheckLevelsSame(&rec, 1, values), nullptr);
}

TEST_F(FactorLookupsTest, AListFormUsedTwiceInATrialAdvancesOnceAtItsEnd) {
  Open({"Exp::\r Factors: L\r  Types:> List\r Cycles: 1\r", "L::\r Levels: a b c\r"});
  ASSERT_TRUE(Prepare());
  auto* rec = static_cast<Factorization*>(PreCount(0).fact);
  ASSERT_NE(rec, nullptr);
  // Taken after Prepare because a list set already chooses its first cell during set-up, which
  // must not count as the advance tested here.
  const SInt32 before = UsesOf(rec->factors);
  RememberUsedListForms();
  EXPECT_EQ(usedListForms->count, 0) << "not used yet";
  rec->factorsUsed[0] = 1;
  RememberUsedListForms();
  // Remembering the set a second time in the same trial must not add a second entry, or the set
  // would advance twice at the end.
  RememberUsedListForms();
  EXPECT_EQ(usedListForms->count, 1);
  AccessUsedListForms();
  EXPECT_EQ(UsesOf(rec->factors) - before, 1);
  EXPECT_EQ(usedListForms->count, 0);
  // The general advance at a trial's choice passes list sets by, so the total stays at one.
  DoAllCrossings();
  EXPECT_EQ(UsesOf(rec->factors) - before, 1) << "a list set advances only for the trials that used it";
}

TEST_F(FactorLookupsTest, ThePreviewsLevelsStandWhenItImposesThem) {
  Open({"Exp::\r Factors: F\r Cycles: 1\r", "F::\r Levels: a b c\r"});
  ASSERT_TRUE(Prepare());
  auto* rec = static_cast<Factorization*>(PreCount(0).fact);
  // Puts the level into the factor's entry, not the record. DoAllCrossings has to carry it over,
  // which is how `currentLevels[0]` becomes 3 below.
  SetCurrentIndex(rec->factEntries[0], 3);
  StateFuncTable table{};
  table.factorOn = 1;
  ASSERT_EQ(FactorMain('fLSF', 0, &table, 'FACT'), 1);
  const SInt32 before = UsesOf(rec->factors);
  DoAllCrossings();
  EXPECT_EQ(rec->currentLevels[0], 3);
  EXPECT_EQ(UsesOf(rec->factors), before) << "nothing advanced";
  // The builder keeps the address of `table`, a local, so it is taken out again here; after that
  // the same call advances the crossing by one.
  ASSERT_EQ(FactorMain('fLSF', 0, nullptr, 'FACT'), 1);
  DoAllCrossings();
  EXPECT_EQ(UsesOf(rec->factors), before + 1);
}

TEST_F(FactorLookupsTest, TheCellNamingTheMostCurrentLevelsGivesTheAttribute) {
  Open({"Exp::\r Templates: Cond\r",
        "Cond::\r FactorTable: F1 F2\r  F1:> A C\r  F2:> B D\r CrossingValues:\r  Target:>\r   Stimulus:>>\r"
        "    1_A_B_:>>> both\r    1___B_:>>> second\r    1_Ax__:>>> longer\r    _:>>> any\r",
        "Target::\r Stimulus: plain\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(blockList[0].cCount, 1);
  // The lookup takes its table from this global, so it has to be set before the levels are tried.
  currentCondition = &blockList[0].conditions[0];
  ASSERT_EQ(currentCondition->tCount, 1);
  auto* table = static_cast<Factorization*>(currentCondition->table);
  EXPECT_EQ(FactorNames(*table), (std::vector<std::string>{"F1", "F2"}));
  struct Case {
    SInt16 f1, f2;
    const char* cell;
  };
  // A cell name is the set name "1_" and then a level per factor, each closed by an underscore;
  // "_" as a level stands for any. With A and B current, "1_A_B_" wins over "1___B_" because it
  // names two levels instead of one. With A and D only "_" fits: "1_Ax__" begins like level A but
  // names another level, so a match by prefix alone would be wrong.
  const Case cases[] = {{1, 1, "1_A_B_"}, {2, 1, "1___B_"}, {2, 2, "_"}, {1, 2, "_"}};
  for (const Case& c : cases) {
    table->currentLevels[0] = c.f1;
    table->currentLevels[1] = c.f2;
    EntryRef* cell = OldLocateAttribInFactorTable(Entry("Target"), "Stimulus");
    ASSERT_NE(cell, nullptr) << c.f1 << c.f2;
    EXPECT_EQ(NameOf(cell), c.cell) << "levels " << c.f1 << ", " << c.f2;
  }
  EXPECT_EQ(OldLocateAttribInFactorTable(Entry("Target"), "Duration"), nullptr) << "no cells for that attribute";
  // Without a condition there is no table to search, and the answer is null even for an attribute
  // that has cells.
  currentCondition = nullptr;
  EXPECT_EQ(OldLocateAttribInFactorTable(Entry("Target"), "Stimulus"), nullptr) << "no condition being built";
}

TEST_F(FactorLookupsTest, ALevelWithANestedTableIsFollowedByItsSegments) {
  Open({"Exp::\r Templates: Cond\r",
        "Cond::\r FactorTable: F1\r  F1:> A C\r   A:>> G\r    G:>>> x y\r CrossingValues:\r  Target:>\r"
        "   Stimulus:>>\r    1_A_x_:>>> ax\r    1_A_y_:>>> ay\r    1_A___:>>> a\r    1_C_:>>> c\r    _:>>> any\r",
        "Target::\r Stimulus: plain\r"});
  ASSERT_TRUE(Prepare());
  currentCondition = &blockList[0].conditions[0];
  auto* table = static_cast<Factorization*>(currentCondition->table);
  ASSERT_EQ(nestedFactors->count, 1) << "the table nested in level A";
  // `pos` counts levels from 0, so 0 is A, while `currentLevels` counts from 1.
  const LevelRec nested = *static_cast<LevelRec*>(GetFromList(nestedFactors, 0));
  EXPECT_EQ(nested.pos, 0);
  auto* inner = static_cast<Factorization*>(nested.fact);
  EXPECT_EQ(FactorNames(*inner), std::vector<std::string>{"G"});
  struct Case {
    SInt16 outer, inner;
    const char* cell;
  };
  // With A current, G's level adds a segment after it, so levels 1 and 2 give "1_A_y_", which is
  // preferred to the looser "1_A___". Level C has no nested table, so in the last case G's level
  // plays no part.
  for (const Case& c : {Case{1, 2, "1_A_y_"}, Case{1, 1, "1_A_x_"}, Case{2, 1, "1_C_"}}) {
    table->currentLevels[0] = c.outer;
    inner->currentLevels[0] = c.inner;
    EntryRef* cell = OldLocateAttribInFactorTable(Entry("Target"), "Stimulus");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(NameOf(cell), c.cell) << c.outer << ", " << c.inner;
  }
}

TEST_F(FactorLookupsTest, AFactorsValueComesFromItsCurrentLevel) {
  Open({"Exp::\r Factors: Word Colors\r Cycles: 1\r", "Word::\r Levels: w1 w2\r", "w1::\r Stimulus: cat\r",
        "w2::\r Stimulus: dog\r", "Colors::\r IsList: 1\r Levels: x y\r Stimulus: red blue\r"});
  ASSERT_TRUE(Prepare());
  auto* rec = static_cast<Factorization*>(PreCount(0).fact);
  ASSERT_EQ(rec->factCount, 2);
  struct Case {
    SInt16 position, level;
    const char* value;
  };
  // Word's levels are entries, so level 2 reads the "Stimulus" of w2, "dog". Colors is a list, so
  // its level picks from the factor's own values instead: level 2 of "red blue" is "blue".
  for (const Case& c : {Case{0, 2, "dog"}, Case{1, 1, "red"}, Case{1, 2, "blue"}}) {
    rec->currentLevels[c.position] = c.level;
    TokenValue* values = nullptr;
    SInt16 count = 0;
    ASSERT_EQ(OldReadCurrentFactorValue(rec, c.position, "Stimulus", &values, &count, nullptr, nullptr), 1);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(values[0].result.string, c.value);
    // The values belong to the caller after each successful read.
    FreeToks(values, count);
  }
  TokenValue* values = nullptr;
  SInt16 count = 0;
  // Word still stands at level 2 from the first case, which is why the error names "w2". The entry
  // passed in serves the "(in Exp)" part of the text.
  EXPECT_FALSE(Completes([&] { OldReadCurrentFactorValue(rec, 0, "Color", &values, &count, Entry("Exp"), nullptr); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "The \"Color\" attribute of the \"w2\" level was not found (in Exp).{FACT17}");
  // The cancel leaves in the middle of the lookup, so this makes sure no level stays on the stack
  // for the next lookup to trip over.
  EXPECT_EQ(StackDepthForTest(), 0) << "the level's nested sets are no longer being looked at";
}

TEST_F(FactorLookupsTest, LevelNamesFollowEachFactorWithTheNamesOfItsNestedSets) {
  Open({"Exp::\r Factors: Color Word\r Cycles: 1\r", "Color::\r Levels: red green\r", "Word::\r Levels: w1 w2\r",
        "w1::\r Factors: Size\r", "w2::\r Stimulus: x\r", "Size::\r Levels: small large\r"});
  ASSERT_TRUE(Prepare());
  auto* rec = static_cast<Factorization*>(PreCount(0).fact);
  // Only w1 has factors of its own; w2 is a plain entry and adds no record.
  ASSERT_EQ(nestedFactors->count, 1);
  auto* size = static_cast<Factorization*>(static_cast<LevelRec*>(GetFromList(nestedFactors, 0))->fact);
  rec->currentLevels[0] = 2;
  rec->currentLevels[1] = 1;
  size->currentLevels[0] = 2;
  // The string is shared and names are appended to it, so it must be empty first.
  zeroinf(conditionname);
  // While this is 1 no separator is written, which keeps the name from starting with "_"; the
  // first name added clears it. Color gives "green", Word gives "w1", and the Size set nested in
  // w1 follows at once with "large".
  SInt16 first = 1;
  OldAddFactorNamesToString(rec, 1, conditionname, "_", &first);
  EXPECT_STREQ(inftext(conditionname), "green_w1_large");
  EXPECT_EQ(first, 0);
}

TEST_F(FactorLookupsTest, AFactorValueWithoutItsLevelOrReferenceIsAScriptError) {
  struct Case {
    const char* factor;
    SInt16 position;
    const char* text;
  };
  // The rows fail at different points: Word's levels are bare names without entries to read, while
  // Colors is a list and reports by the factor's name rather than a level's.
  const Case cases[] = {
      {"Word", 0, "Error getting current level of Word>>Levels.{FACT15}"},
      {"Colors", 1, "Error getting value reference (0 of Colors>>Stimulus).{FACT18}"},
      {"Colors", 1, "The \"Shade\" attribute of the \"Colors\" factor was not found (in ?).{FACT16}"},
  };
  Open({"Exp::\r Factors: Word Colors\r Cycles: 1\r", "Word::\r Levels: plain other\r",
        "Colors::\r IsList: 1\r Levels: x y\r Stimulus: red blue\r  Multiple:> 1\r"});
  ASSERT_TRUE(Prepare());
  auto* rec = static_cast<Factorization*>(PreCount(0).fact);
  for (const Case& c : cases) {
    messages.clear();
    // The expected text decides which attribute is asked for: only the last row mentions "Shade",
    // the other two read "Stimulus".
    const char* attribute = std::strstr(c.text, "Shade") ? "Shade" : "Stimulus";
    TokenValue* values = nullptr;
    SInt16 count = 0;
    EXPECT_FALSE(Completes(
        [&] { OldReadCurrentFactorValue(rec, c.position, attribute, &values, &count, nullptr, nullptr); }));
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().text, c.text);
  }
}

}  // namespace
