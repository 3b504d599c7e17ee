// The Factor builder as a module: the engine each of its names selects,
// the messages it leaves alone, the end of a build set, preview mode, and
// its error report under either engine.
#include "FactorTestSupport.h"
#include "trials/TrialsModules.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/tables/TableEngine.h"
#include "trials/tables/TableMessages.h"

namespace {

using namespace factor;

struct FactorModuleTest : FactorTest {};

TEST_F(FactorModuleTest, EachNameSelectsItsEngine) {
  // Exp names no format and gets the old engine; the formats of the other two both select the new
  // one.
  Open({"Exp::\r Cycles: 2\r", "Exp2::\r Format: Factor2\r", "Exp3::\r Format: Barbecue\r"});
  Hold();
  EXPECT_EQ(interId, SInt32('FACT'));
  EXPECT_EQ(newFactorStyle, 0);
  // The engines are switched by rebinding function pointers, so comparing addresses shows which
  // one a call would reach.
  EXPECT_EQ(LookForFactorReference, OldLookForFactorReference);
  EXPECT_EQ(MakeLevelsSame, OldMakeLevelsSame);
  EXPECT_EQ(LocateAttribInFactorTable, OldLocateAttribInFactorTable);
  EXPECT_EQ(SearchTableForAttrib, nullptr) << "the old engine binds nothing there";
  ASSERT_EQ(DeinitIMSBuilder(0), 1);

  for (const char* exp : {"Exp2", "Exp3"}) {
    // The experiments share one script, so changing the current name is enough for the next hold
    // to read another "Format".
    std::strcpy(currentExperimentName, exp);
    Hold();
    EXPECT_EQ(newFactorStyle, 1) << exp;
    EXPECT_EQ(LookForFactorReference, LookForFactor2Reference) << exp;
    EXPECT_EQ(NewFactorCrossings, NewFactor2Crossings) << exp;
    EXPECT_EQ(LocateAttribInFactorTable, GenericLocateAttribInFactorTable) << exp;
    EXPECT_EQ(SearchTableForAttrib, SearchTable2ForAttrib) << exp;
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }

  // Going back matters because the new engine has bound its own functions by now. A pointer left
  // over would mix the two engines, above all SearchTableForAttrib, which must return to null.
  std::strcpy(currentExperimentName, "Exp");
  Hold();
  EXPECT_EQ(newFactorStyle, 0) << "'FACT' again switches every operation back";
  EXPECT_EQ(NewFactorCrossings, OldNewFactorCrossings);
  EXPECT_EQ(SearchTableForAttrib, nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(FactorModuleTest, ItsTextsComeFromItsOwnList) {
  Open({"Exp::\r Cycles: 2\r"});
  // The second argument is what comes back when there is no text, both before loading and for a
  // slot out of range.
  EXPECT_STREQ(FactorText(fs_MODE_BLOCK, "?"), "?") << "not loaded before 'INIT'";
  Hold();
  EXPECT_STREQ(FactorText(fs_MODE_BLOCK, "?"), "Mode: Block (set block scale)");
  EXPECT_STREQ(FactorText(ts_LEVEL_ATTRIBUTE_MISSING + 1, "?"), "?") << "a slot beyond the list";
}

TEST_F(FactorModuleTest, StartAndDeinitOfABuildSetAreNotAnswered) {
  Open({"Exp::\r Cycles: 2\r"});
  ASSERT_TRUE(Prepare());
  // Values other than 0, so that a reset triggered by either message would be seen.
  actually_ran = 4;
  finished_ok = 2;
  BlockDef* structure = factorBlockStruct;
  for (SInt32 msg : {SInt32('BSTA'), SInt32('BDIN')}) {
    // An answer of 0 means the module did not handle the message; the counts and the block
    // structure must be untouched as well.
    EXPECT_EQ(FactorMain(msg, 0, nullptr, 'FACT'), 0) << CodeText(msg);
    EXPECT_EQ(actually_ran, 4) << CodeText(msg);
    EXPECT_EQ(finished_ok, 2) << CodeText(msg);
    EXPECT_EQ(factorBlockStruct, structure) << CodeText(msg);
  }
}

TEST_F(FactorModuleTest, TheEndOfABuildSetPassesOnWhatItBuilt) {
  Open({"Exp::\r Cycles: 2\r"});
  ASSERT_TRUE(Prepare());
  actually_ran = 3;
  duration_extras = 2;
  rerun_extras = 1;
  skipped_block_count = 4;
  EndIMSBBuildSet();
  // Only `actually_ran` is passed on: the result is 3, with none of the corrections 2, 1 and 4
  // worked into it.
  EXPECT_EQ(finished_ok, 3);
  EXPECT_EQ(actually_ran, 0);
  EXPECT_EQ(duration_extras + rerun_extras + skipped_block_count, 0) << "the corrections start over";
  EndIMSBBuildSet();
  EXPECT_EQ(finished_ok, 0) << "a second end in a row built nothing";
}

TEST_F(FactorModuleTest, APreviewTableSwitchesPreviewModeOnAndNoneOff) {
  Open({"Exp::\r Cycles: 2\r"});
  Hold();
  // The builder stores this address and makes no copy, so the table has to live until the null
  // call below switches the preview off.
  StateFuncTable table{};
  ASSERT_EQ(FactorMain('fLSF', 0, &table, 'FACT'), 1);
  EXPECT_EQ(externedMode, 1);
  EXPECT_EQ(factorStateFuncs, &table);
  ASSERT_EQ(FactorMain('fLSF', 0, nullptr, 'FACT'), 1);
  EXPECT_EQ(externedMode, 0);
}

TEST_F(FactorModuleTest, PreparingReadsTheRunsModes) {
  // Each field of Exp drives one of the values checked below, and Exp2 leaves both out to show
  // what applies without them.
  Open({"Exp::\r Optimize: Standard\r DataFields: Subject table_condition_names\r Cycles: 2\r",
        "Exp2::\r Cycles: 2\r"});
  ASSERT_TRUE(Prepare(2));
  EXPECT_EQ(factExpMode, 2);
  EXPECT_EQ(factor_optimize, 1);
  EXPECT_EQ(tablesOnlyForConditionNames, 1);
  EXPECT_EQ(omitKeywordPosition, -1);
  // The first run is reset before the name changes, so the second reads its modes anew instead of
  // keeping those of Exp.
  ASSERT_EQ(DeinitIMSBuilder(1), 1);
  --prepared;
  std::strcpy(currentExperimentName, "Exp2");
  ASSERT_TRUE(Prepare(0));
  EXPECT_EQ(factor_optimize, 2) << "constants without an \"Optimize\"";
  EXPECT_EQ(tablesOnlyForConditionNames, 0);
}

TEST_F(FactorModuleTest, TheCheckReportCountsEachEventPosition) {
  Open({"Exp::\r Cycles: 2\r"});
  ASSERT_TRUE(Prepare());
  // The two lists run in parallel, one number per event position. Row 1 of the report pairs the
  // first of each, 3 and 1, and row 2 pairs 0 and 4, so an event with no optimized trials still
  // gets its row.
  infaddint(optimized, 3);
  infaddint(optimized, 0);
  infaddint(nooptimized, 1);
  infaddint(nooptimized, 4);
  infstr report = newinfstr(100);
  WriteIMSBCheckData(report);
  EXPECT_STREQ(inftext(report), "\t\tNumber of Trials:\rEvent\tOptimized\tNot\r1\t\t3\t\t\t1\r2\t\t0\t\t\t4\r");
  tossinfstr(report);
}

TEST_F(FactorModuleTest, ResetFreesTheRunsStructure) {
  Open({"Exp::\r Factors: Color\r Blocks: B1\r", "B1::\r Cycles: 2\r", "Color::\r Levels: red green\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_NE(factorBlockStruct, nullptr);
  // Exp's own Color set is the one record here; the block B1 adds none.
  ASSERT_EQ(preCountFactors->count, 1);
  ASSERT_EQ(DeinitIMSBuilder(1), 1);
  --prepared;
  // The globals must be null after the reset and not merely freed, since later code could
  // otherwise follow them into released memory.
  EXPECT_EQ(factorBlockStruct, nullptr);
  EXPECT_EQ(blockList, nullptr);
  EXPECT_EQ(factorCountEntry, nullptr);
}

TEST_F(FactorModuleTest, ScriptErrorsCarryTheEngineHeaderAndOnlyCancel) {
  struct Case {
    const char* format;
    const char* header;
  };
  const Case cases[] = {{"Factor", "Factor Script Reader"}, {"Factor2", "Factor2 Script Reader"}};
  for (const Case& c : cases) {
    std::string exp = std::string("Exp::\r Format: ") + c.format + "\r";
    Open({exp.c_str()});
    Hold();
    messages.clear();
    SInt16 pos = 0;
    // A non-null marker: the cancel leaves before the assignment happens, so it survives. A lookup
    // that reported the error and then returned null would overwrite it.
    void* found = reinterpret_cast<void*>(1);
    EXPECT_FALSE(Completes([&] { found = GetFactorReference(nullptr, "Shade", nullptr, &pos, nullptr); }));
    EXPECT_NE(found, nullptr) << "the cancel leaves the caller before it goes on";
    ASSERT_EQ(messages.count(), 1u) << c.format;
    EXPECT_EQ(messages.last().header, c.header);
    // With no entry given to the lookup the place is shown as "?".
    EXPECT_EQ(messages.last().text, "\"Shade\" is not a valid factor (in ?).{FACT4}");
    EXPECT_EQ(messages.last().icon, 0);
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
}

}  // namespace
