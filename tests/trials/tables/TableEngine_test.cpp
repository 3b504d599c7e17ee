// The table engine's operations as the Factor builder reaches them: the
// walk over the factors of the current cells (level names, factor counts,
// level values, used flags), the list forms and resets chosen by access
// time, factor lookups that move tables, the remaining trials and the
// run's count, and a factor's value with what is reported when a part of
// it is missing.
#include "TableTestSupport.h"
#include "script/lists/ListAccess.h"
#include "trials/tables/TableEngine.h"

namespace {

using namespace factor;

// Tests that need a prepared run go through Run(); those that need just the records use OpenTables
// and Read.
struct TableEngineTest : TableTest {
  // Prepares a run of "Exp" (built by "Factor2") with the `exp` lines and
  // the other entries; the experiment's own tables.
  Tables Run(const std::string& exp, std::vector<Slot> entries) {
    const std::string lines = "Exp::\r Format: Factor2\r Cycles: 1\r" + exp;
    entries.insert(entries.begin(), Slot(lines.c_str()));
    Open(entries);
    EXPECT_TRUE(Prepare());
    // Messages of the preparation are dropped, so the counts in the tests cover their own calls.
    messages.clear();
    Tables t;
    // An experiment without tables leaves the result empty instead of reading a first condition
    // that is not there. The records are pointed to, not copied, so what a test changes in them is
    // what the engine works on.
    if (preCountFactors && preCountFactors->count > 0) {
      t.recs = static_cast<Table*>(PreCount(0).fact);
      t.count = PreCount(0).fCount;
    }
    return t;
  }

  // `first` is passed on to the engine, which clears it after writing a name. The text is copied
  // into a std::string before tossinfstr gives the handle back.
  static std::string Names(Tables t, SInt16* first) {
    infstr text = newinfstr(50);
    AddFactor2NamesToString(t.recs, t.count, text, "_", first);
    std::string names = inftext(text);
    tossinfstr(text);
    return names;
  }
};

const char* const kEngineColor = "Color::\r Levels: red green\r";
const char* const kEngineSize = "Size::\r Levels: small large\r";
const char* const kShape = "Shape::\r Levels: round square\r";

TEST_F(TableEngineTest, TheWalkFollowsTheCurrentCellsIntoTheirNestedTables) {
  OpenTables({"Cond::\r Tables: Cross Word\r",
              "Cross::\r Tables: Color Size\r Nested:\r  red___:>\r   Tables:>> Shape\r", kEngineColor, kEngineSize, kShape,
              "Word::\r Levels: w1 w2\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  struct Case {
    CountT cell;
    const char* names;
    SInt16 factors;
  };
  // Cell 1 is red large, where Shape is nested, so it counts as 4 factors; cell 2 is green and has
  // 3. The crossing adds no name of its own, its sub-tables do.
  const Case cases[] = {{1, "red_large_round_w1", 4}, {2, "green_small_w1", 3}, {0, "red_small_round_w1", 4}};
  for (const Case& c : cases) {
    // The names come from the sub-tables, so these have to follow the crossing's cell; the tests
    // that set current directly do so on plain tables.
    SetCell(t[0], c.cell);
    SInt16 first = 1;
    EXPECT_EQ(Names(t, &first), c.names) << c.cell;
    EXPECT_EQ(first, 0) << "the first name clears the flag";
    EXPECT_EQ(Names(t, &first), std::string("_") + c.names) << "without the flag the spacer comes first";
    EXPECT_EQ(ComputeFactor2FactorizationCount(t.recs, t.count), c.factors) << c.cell;
  }
}

TEST_F(TableEngineTest, LevelValuesOfUsedFactorsAreComparedAtEveryLevel) {
  // 131 levels make 130 the last index, above what a signed byte can hold.
  std::string levels;
  for (int i = 0; i < 131; ++i) levels += " l" + std::to_string(i);
  const std::string big = "Big::\r Levels:" + levels + "\r";
  OpenTables({"Cond::\r Tables: Big Small\r", big.c_str(), "Small::\r Levels: s1 s2\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  t[0].current = 130;
  t[0].miscFlags = 1;
  t[1].miscFlags = 0;
  // The 99 is a guard: two factors fill two slots, and the returned pointer is the next free one,
  // where a following walk can go on.
  SInt16 values[3] = {0, 0, 99};
  ASSERT_EQ(MakeLevelsSame(t.recs, t.count, values), values + 2) << "through the builder's slot";
  EXPECT_EQ(values[0], 130);
  EXPECT_EQ(values[1], kUnusedLevel);
  EXPECT_EQ(values[2], 99);

  struct Case {
    CountT big, small;
    bool same;
  };
  // Big alone is compared, because Small was unused when the values were taken: Small at 1 still
  // matches. 131 and 128 lie close to 130 and must still differ.
  const Case cases[] = {{130, 0, true}, {131, 0, false}, {128, 0, false}, {130, 1, true}};
  for (const Case& c : cases) {
    t[0].current = c.big;
    t[1].current = c.small;
    EXPECT_EQ(CheckLevelsSame(t.recs, t.count, values), c.same ? values + 2 : nullptr)
        << "Big at " << c.big << ", Small (unused) at " << c.small;
  }

  // SetUsedListUsed works the other way, from values to flags: 130 marks Big as used, while
  // kUnusedLevel leaves Small's flag at 0.
  t[0].miscFlags = 0;
  EXPECT_EQ(SetUsedListUsed(t.recs, t.count, values), values + 2);
  EXPECT_EQ(t[0].miscFlags, 1) << "a used factor at level 130 is used again";
  EXPECT_EQ(t[1].miscFlags, 0);
}

// The used flags of the factors nested in a sub-table's own cells are
// cleared too, though the walk of the level values never reaches them.
TEST_F(TableEngineTest, ClearingTheUsedFlagsReachesTheSubTablesNestedFactors) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r",
              "Color::\r Levels: red green\r Nested:\r  red_:>\r   Tables:>> Shape\r", kEngineSize, kShape});
  Tables t = Read("Cond");
  Table& cross = t[0];
  SetCell(cross, 0);
  Table& color = cross.subTables[0];
  ASSERT_EQ(color.nestedCounts[0], 1);
  ASSERT_EQ(cross.nestedCounts[0], 1);
  // Shape exists twice here, once in Color's own cell and once in the crossing's cell 0. The walk
  // counts Color, Size and the crossing's copy, which makes 3, so the fourth flag shows that the
  // clearing goes further.
  std::vector<Table*> factors = {&color, &cross.subTables[1], &color.nested[0][0], &cross.nested[0][0]};
  for (Table* f : factors) f->miscFlags = 1;
  EXPECT_EQ(ComputeFactor2FactorizationCount(t.recs, t.count), 3) << "the crossing's copy of Shape only";
  ZeroFactorsUsedFlag(t.recs, t.count);
  for (Table* f : factors) EXPECT_EQ(f->miscFlags, 0) << f->name;
}

TEST_F(TableEngineTest, TheTablesOfTrialUsedAreRememberedOnceAndAdvancedForced) {
  // A and N are both of "TrialUsed" and are both remembered; B is of "Trial" and is not. Cross has
  // no order, so D and E stand in for it, while Own has one and is remembered itself, without its
  // sub-table G.
  OpenTables({"Cond::\r Tables: A B Cross Own\r",
              "A::\r Levels: a1 a2\r AccessWhen: TrialUsed\r Nested:\r  __:>\r   Tables:>> N\r",
              "N::\r Levels: n1 n2\r AccessWhen: TrialUsed\r", "B::\r Levels: b1 b2\r", "Cross::\r Tables: D E\r",
              "D::\r Levels: d1 d2\r AccessWhen: TrialUsed\r", "E::\r Levels: e1 e2\r AccessWhen: TrialUsed\r",
              "Own::\r Tables: F G\r Order: Recorder\r AccessWhen: TrialUsed\r", "F::\r Levels: f1 f2\r",
              "G::\r Levels: g1 g2\r AccessWhen: TrialUsed\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 4);
  // Emptied first, so that the exact comparison below sees the two walks alone.
  ZeroList(usedListForms);
  RememberAllUsedListForms(t.recs, t.count);
  RememberAllUsedListForms(t.recs, t.count);
  std::vector<Table*> remembered;
  for (SInt16 i = 0; i < usedListForms->count; ++i)
    remembered.push_back(*static_cast<Table**>(GetFromList(usedListForms, i)));
  Table& a = t[0];
  EXPECT_EQ(remembered, (std::vector<Table*>{&a, &a.nested[a.current][0], &t[2].subTables[0], &t[2].subTables[1],
                                             &t[3]}))
      << "each once: the crossing's sub-tables choose for it, the ordered crossing chooses for its own";

  AccessUsedListForms();
  EXPECT_EQ(usedListForms->count, 0);
  EXPECT_EQ(a.trialsUsed, 1);
  EXPECT_EQ(t[1].trialsUsed, 0) << "a table of \"Trial\" is not advanced after the trial";
  EXPECT_EQ(t[2].subTables[0].trialsUsed, 1);
  EXPECT_EQ(Module(1).Count('Racc'), 1u);
}

TEST_F(TableEngineTest, LookingAFactorUpMovesOnlyTablesOfEveryUse) {
  struct Case {
    const char* table;
    size_t accesses;
    bool reset;  // the uses go back to 0 at the end of the trial
  };
  const Case cases[] = {{"Reset", 1, true}, {"Every", 1, false}, {"Once", 0, false}};
  Tables t = Run(" Tables: Reset Every Once\r",
                 {"Reset::\r Levels: a b c\r Order: Recorder\r AccessWhen: EveryUseThenReset\r",
                  "Every::\r Levels: a b c\r Order: Recorder\r AccessWhen: EveryUse\r",
                  "Once::\r Levels: a b c\r Order: Recorder\r AccessWhen: Trial\r"});
  ASSERT_EQ(t.count, 3);
  recorderChoice = [](Table* rec) { return (rec->current + 1) % rec->count; };
  for (const Case& c : cases) {
    Module(1).received.clear();
    cellsChanged = 0;
    SInt16 pos = 9;
    auto* rec = static_cast<Table*>(GetFactorReference(nullptr, c.table, nullptr, &pos, nullptr));
    ASSERT_NE(rec, nullptr) << c.table;
    EXPECT_STREQ(rec->name, c.table);
    EXPECT_EQ(pos, 0);
    // Looking a factor up marks it as used even if its table does not move, as with Once.
    EXPECT_EQ(rec->miscFlags, 1) << c.table;
    EXPECT_EQ(Module(1).Count('Racc'), c.accesses) << c.table;
    EXPECT_EQ(cellsChanged, c.accesses ? 1 : 0) << c.table;
    EXPECT_EQ(rec->current, c.accesses ? 1 : 0) << c.table;
  }
  ResetUseResetForms();
  for (const Case& c : cases) {
    // This lookup by name does not count as a use; "Every" would otherwise come out at 2.
    const Table* rec = static_cast<Table*>(FindFactorInTable(t.recs, t.count, c.table, nullptr));
    WeightT uses = 0;
    for (CountT cell = 0; cell < rec->count; ++cell) uses += rec->accesses[cell];
    EXPECT_EQ(uses, c.accesses && !c.reset ? 1 : 0) << c.table << ": only EveryUseThenReset starts over";
  }
  cellsChanged = 0;
}

// NextCrossing advances a factor's record forced; a trial's advance is not.
TEST_F(TableEngineTest, AForcedTableMovesOnlyWhenAFactorOfItIsForced) {
  Tables t = Run(" Tables: T\r", {"T::\r Levels: a b c\r Order: Recorder\r AccessWhen: Forced\r"});
  recorderChoice = [](Table* rec) { return (rec->current + 1) % rec->count; };
  Module(1).received.clear();
  // This is a trial's unforced advance, which a table of "Forced" sits out. The call with the
  // forced argument further down moves it, from 0 to 1.
  DoAllCrossings();
  EXPECT_EQ(Module(1).Count('Racc'), 0u);
  EXPECT_EQ(t[0].current, 0);
  SInt16 pos = 0;
  void* rec = GetFactorReference(nullptr, "T", nullptr, &pos, nullptr);
  ASSERT_EQ(rec, &t[0]);
  NewFactorCrossings(rec, 1, 1);
  EXPECT_EQ(Module(1).Count('Racc'), 1u);
  EXPECT_EQ(t[0].current, 1);
}

TEST_F(TableEngineTest, TheRemainingTrialsAreTheMostAnyRecordHasLeft) {
  OpenTables({"Cond::\r Tables: A B\r", "A::\r Levels: a b c d\r", "B::\r Levels: a b c d e f\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t[0].trialCount, 4);
  ASSERT_EQ(t[1].trialCount, 6);
  struct Case {
    WeightT countA, usedA, usedB;
    SInt16 multiplier;
    SInt16 remaining;
  };
  // A record has trialCount * multiplier - trialsUsed left, and the largest counts. The first case
  // gives 4 - 1 = 3 against 6 - 5 = 1, the third 8 - 1 = 7 and 12 - 5 = 7. Overspent tables count
  // as 0, not below, and 40000 is held at 32767.
  const Case cases[] = {
      {4, 1, 5, 1, 3},
      {4, 5, 7, 1, 0},
      {4, 1, 5, 2, 7},
      // 16 bits would wrap 40000 below 0 and leave no trial.
      {20000, 0, 0, 2, 32767},
      {20000, 0, 0, 1, 20000},
  };
  for (const Case& c : cases) {
    t[0].trialCount = c.countA;
    t[0].trialsUsed = c.usedA;
    t[1].trialsUsed = c.usedB;
    EXPECT_EQ(GetMaxRemainTrialCount(t.recs, t.count, c.multiplier), c.remaining)
        << c.countA << " " << c.usedA << " " << c.usedB << " x" << c.multiplier;
  }
  EXPECT_EQ(GetMaxRemainTrialCount(nullptr, 0, 3), 0);
}

// The run is as long as its conditions' tables provide, repeated by the
// count; each condition without tables counts the repeat once.
TEST_F(TableEngineTest, TheRunCountsTheTrialsTheTablesProvide) {
  struct Case {
    const char* exp;
    SInt16 count;
  };
  // One crosses 2 colors with 3 shapes for 6 trials, so 2 cycles give 12. One and Two give 6 + 2 =
  // 8. Plain has no tables and adds 1, so 3 cycles give (6 + 1) * 3 = 21. With UseTableCount off
  // the tables are ignored and the 2 cycles remain.
  const Case cases[] = {
      {"Exp::\r Format: Factor2\r Templates: One\r Cycles: 2\r", 12},
      {"Exp::\r Format: Factor2\r Templates: One Two\r Cycles: 1\r", 8},
      {"Exp::\r Format: Factor2\r Templates: One Plain\r Cycles: 3\r", 21},
      {"Exp::\r Format: Factor2\r Templates: One\r Cycles: 2\r UseTableCount: FALSE\r", 2},
  };
  bool held = false;
  for (const Case& c : cases) {
    Open({c.exp, "One::\r Tables: Cross\r", "Cross::\r Tables: Color Shape3\r", kEngineColor,
          "Shape3::\r Levels: round square star\r", "Two::\r Tables: Color\r", "Plain::\r Stimulus: x\r"});
    if (!held) Hold();
    held = true;
    EXPECT_EQ(Count(), c.count) << c.exp;
  }
}

TEST_F(TableEngineTest, AFactorsValueComesFromItsCurrentCell) {
  // The four tables find their value in different ways. Word takes it from the entry its level
  // names. Colors takes the item of its own list at the cell's index. Shades does the same, but
  // with Multiple on the item names an entry whose items are the value, so m2 gives dog and big;
  // Tones has Multiple off and gives the text m2.
  Tables t = Run(" Tables: Word Colors Shades Tones\r",
                 {"Word::\r Levels: w1 w2\r", "w1::\r Stimulus: cat\r", "w2::\r Stimulus: dog big\r",
                  "Colors::\r IsList: 1\r Levels: x y z\r Stimulus: red green blue\r",
                  "Shades::\r IsList: true\r Levels: x y\r Stimulus: m1 m2\r  Multiple:> 1\r", "m1:: cat\r",
                  "m2:: dog big\r", "Tones::\r IsList: 1\r Levels: x y\r Stimulus: m1 m2\r  Multiple:> FALSE\r"});
  ASSERT_EQ(t.count, 4);
  struct Case {
    SInt16 table;
    CountT cell;
    std::vector<std::string> value;
  };
  const Case cases[] = {
      {0, 0, {"cat"}},         {0, 1, {"dog", "big"}}, {1, 1, {"green"}},
      {1, 2, {"blue"}},        {2, 0, {"cat"}},        {2, 1, {"dog", "big"}},
      {3, 1, {"m2"}},
  };
  for (const Case& c : cases) {
    t[c.table].current = c.cell;
    TokenValue* values = nullptr;
    SInt16 count = 0;
    ASSERT_EQ(ReadCurrentFactor2Value(&t[c.table], 0, "Stimulus", &values, &count, nullptr, nullptr), 1)
        << t[c.table].name << " " << c.cell;
    std::vector<std::string> texts;
    for (SInt16 i = 0; i < count; ++i) texts.emplace_back(values[i].result.string ? values[i].result.string : "");
    EXPECT_EQ(texts, c.value) << t[c.table].name << " at " << c.cell;
    // ReadCurrentFactor2Value allocates the values and the caller frees them, here once the texts
    // have been copied.
    FreeToks(values, count);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TableEngineTest, AMissingPartOfAFactorsValueIsAScriptError) {
  struct Case {
    SInt16 table;
    CountT cell;
    const char* attribute;
    const char* text;
  };
  // In order: Plain has no levels; w1 has no Color; no entry is called nowhere; Colors has no
  // Shade; its third cell has no third Stimulus; and no entry is called nothing, which Multiple
  // needs.
  const Case cases[] = {
      {0, 0, "Stimulus", "\"Levels\" attribute missing."},
      {1, 0, "Color", "Attribute missing in level."},
      {1, 1, "Stimulus", "Unable to get free level."},
      {2, 0, "Shade", "Attribute missing."},
      {2, 2, "Stimulus", "Attribute missing."},
      {3, 0, "Stimulus", "Error getting reference for multiple."},
  };
  Tables t = Run(" Tables: Plain Word Colors Multi\r",
                 {"Plain::\r Stimulus: x\r", "Word::\r Levels: w1 nowhere\r", "w1::\r Stimulus: cat\r",
                  "Colors::\r IsList: 1\r Levels: x y z\r Stimulus: red green\r",
                  "Multi::\r IsList: 1\r Levels: x y\r Stimulus: nothing words\r  Multiple:> 1\r"});
  ASSERT_EQ(t.count, 4);
  for (const Case& c : cases) {
    messages.clear();
    t[c.table].current = c.cell;
    TokenValue* values = nullptr;
    SInt16 count = 0;
    // A script error breaks off the call, so Completes returns false and values stays null, with
    // nothing to free.
    EXPECT_FALSE(Completes(
        [&] { ReadCurrentFactor2Value(&t[c.table], 0, c.attribute, &values, &count, Entry("Exp"), nullptr); }))
        << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().header, "Factor2 Script Reader");
    EXPECT_EQ(values, nullptr);
  }
}

// Outside a run the preview's factor entry is read at its current index.
TEST_F(TableEngineTest, APreviewReadsTheFactorAtItsCurrentIndex) {
  OpenTables({"Word::\r Levels: w1 w2\r", "w1::\r Stimulus: cat\r", "w2::\r Stimulus: dog\r",
              "Cross::\r Tables: Word\r"});
  ASSERT_EQ(factorBlockStruct, nullptr);
  // The index counts from 1, so 2 picks w2 and its Stimulus dog.
  SetCurrentIndex(Attrib(Entry("Word"), "Levels"), 2);
  TokenValue* values = nullptr;
  SInt16 count = 0;
  ASSERT_EQ(ReadCurrentFactor2Value(nullptr, 0, "Stimulus", &values, &count, nullptr, Entry("Word")), 1);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(values[0].result.string, "dog");
  FreeToks(values, count);
  // Asking a crossing is no script error here: the result is 0 and no message is sent.
  EXPECT_EQ(ReadCurrentFactor2Value(nullptr, 0, "Stimulus", &values, &count, nullptr, Entry("Cross")), 0)
      << "a crossing has no value of its own";
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
