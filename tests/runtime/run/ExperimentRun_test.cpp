// Whole runs of an experiment through the life cycle: opening, each run
// with its building ahead, the break, and the end.
#include "RunTestSupport.h"
#include "runtime/experiment/BuilderManager.h"

namespace {

using run_test::kTrialRan;

TEST_F(ExperimentRun, BuildingAheadFollowsPrecompile) {
  struct Case {
    const char* attrs;
    SInt16 oneAtATime;
    SInt16 count;
    SInt16 ahead;
  };
  const Case cases[] = {
      {" Precompile: all\r", 1, 4, 4}, {" Precompile: 0\r", 1, 4, 0}, {" Precompile: 5\r", 1, 3, 3},
      {" Precompile: 5\r", 1, 20, 6},  {"", 0, 4, 4},
  };
  for (const Case& c : cases) {
    Start(c.attrs);
    device_test::Log().clear();
    EXPECT_EQ(Run(c.oneAtATime, c.count), c.count) << c.attrs << c.count << ::testing::PrintToString(Texts());
    EXPECT_EQ(BuiltAhead(), c.ahead) << c.attrs << c.count;
    EXPECT_EQ(IMS->count, c.count);
    End();
  }
}

TEST_F(ExperimentRun, APrecompileCountOutsideTheRangeIsRefusedWithAWarning) {
  for (const char* count : {"-2", "40000"}) {
    messages.clear();
    Start(std::string(" Precompile: ") + count + "\r");
    device_test::Log().clear();
    EXPECT_EQ(Run(1, 3), 3) << count;
    EXPECT_EQ(BuiltAhead(), 0) << count << ": as without the attribute";
    ASSERT_EQ(messages.count(), 1u) << count << ::testing::PrintToString(Texts());
    EXPECT_EQ(messages.last().text,
              std::string("The count ") + count + " of \"Precompile\" is outside 0 to 32767; it is not used.");
    End();
  }
}

TEST_F(ExperimentRun, AStartPastTheBuiltTrialsBuildsThemUnrunAndCountsOnlyTheRun) {
  Start("");
  EXPECT_EQ(Run(1, 5, 10), 5);
  ASSERT_EQ(IMS->count, 15);
  for (SInt16 i = 0; i < 15; ++i)
    EXPECT_EQ(Trial(i)->Status == kTrialRan, i >= 10) << i;  // catch-up trials were only prepared
}

TEST_F(ExperimentRun, ACountOfMinusOneAsksTheBuilderAfterEveryTrial) {
  Start("");
  EXPECT_EQ(Run(1, -1), 4);
  EXPECT_EQ(run_test::askedCount, 5);  // once first, then after each of the four trials
}

TEST_F(ExperimentRun, CommandPeriodsStopEndsTheRunWithTheDevicesDown) {
  Start("");
  input->HoldKey(kCommandKeyCode);
  input->HoldKey(kPeriodKeyCode);
  // The break question's default is its second button, which stops.
  EXPECT_EQ(Run(1, 6), 0);
  input->ReleaseKey(kCommandKeyCode);
  input->ReleaseKey(kPeriodKeyCode);
  EXPECT_EQ(break_hit, 1);
  EXPECT_EQ(VelmarEnv.suspendSys, 1);
  const auto& log = device_test::Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Keys Icls"), log.end());
}

TEST_F(ExperimentRun, EndingReleasesTheBuilderTheOpeningLoadedOnce) {
  for (int opening = 1; opening <= 2; ++opening) {
    Start("");
    EXPECT_EQ(IMSBInited, 1) << opening;
    EXPECT_EQ(Run(1, 1), 1) << opening;
    End();
    EXPECT_EQ(IMSBInited, 0) << opening;
    EXPECT_EQ(interId, 0) << opening << ": the builder was given back";
  }
  // A second end, as after a compiled file's run, has no builder to give back.
  Init_ZYM_IMS();
  ZYM_End_Experiment();
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
}

TEST_F(ExperimentRun, PreloadingABatchSuspendsTheDevicesAroundItsProgressBar) {
  struct Case {
    SInt16 oneAtATime;
    bool bar;  // batches of more than one trial show their progress
  };
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    Start(" Flags: PRELOAD_ALL_STIMULI\r");
    device_test::Log().clear();
    WindowPtr front = FrontWindow();
    ASSERT_EQ(Run(c.oneAtATime, 3), 3);
    std::vector<std::string> around;  // the device steps and loads before the first trial
    for (const std::string& line : device_test::Log()) {
      if (line.rfind("Out Oply", 0) == 0) break;
      if (line == "Out Osus" || line == "Keys Isus" || line == "Keys Ires" || line == "Out Ores" ||
          line.rfind("Out Olod", 0) == 0)
        around.push_back(line.rfind("Out Olod", 0) == 0 ? "Out Olod" : line);
    }
    const std::vector<std::string> expected =
        c.bar ? std::vector<std::string>{"Out Osus", "Keys Isus", "Out Olod", "Out Olod", "Out Olod", "Keys Ires", "Out Ores"}
              : std::vector<std::string>{"Out Olod"};
    EXPECT_EQ(around, expected) << c.oneAtATime;
    EXPECT_EQ(Count("Out Olod"), 3) << c.oneAtATime;
    EXPECT_EQ(Count("Out Ould"), 3) << c.oneAtATime;
    EXPECT_EQ(FrontWindow(), front) << "the bar is gone";
    End();
  }
}

}  // namespace
