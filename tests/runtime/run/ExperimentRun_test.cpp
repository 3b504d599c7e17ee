// Whole runs of an experiment through the life cycle: opening, each run
// with its building ahead, the break, and the end, with the testing
// builder and fake devices on the virtual clock.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/trials/LoopTestSupport.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Builds as the testing builder does and notes each build in the log the
// fake devices write, so a test sees what was built before what ran.
SInt16 NotedBuild(TrialType* trial, ExperimentType* exp) {
  device_test::Note("build", std::to_string(trial->TrialNumber));
  return trial_test::BuildOne(trial, exp);
}

constexpr SInt16 kTrialRan = 3;

SInt16 askedCount = 0;
SInt16 CountingTrials(SInt16*, SInt16, VersionMarker**) {
  ++askedCount;
  return 4;
}

class ExperimentRun : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    // A data filter that takes every record: the runs here write no file.
    Module(6).handles = {'Dopn', 'Ddat', 'Dcls'};
    qorx_test::AddTestingQORX("Tally(TALY)", ModuleMain<6>);
    ReadAvailableQorExtensions();
    for (CodeFuncPair& row : Module(0).rows) {
      if (row.msgCode == 'BB1T') row.Func = builder_test::P(NotedBuild);
      if (row.msgCode == 'BCNT') row.Func = builder_test::P(CountingTrials);
    }
    askedCount = 0;
    break_hit = 0;
    VelmarEnv.expMode = RUN_MODE;
    VelmarEnv.trialMode = 0;
    VelmarEnv.suspendSys = 1;
    // The opening makes its own compiled experiment.
    IMSCleanUp();
  }
  void TearDown() override {
    if (open) ZYM_End_Experiment();
    open = false;
    VelmarEnv.expMode = 0;
    VelmarEnv.suspendSys = 0;
    Init_ZYM_IMS();
    LoopTest::TearDown();
  }

  bool open = false;

  void Start(const std::string& attrs) {
    const std::string exp = "Exp::\r Format: Tester\r Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r" + attrs;
    Script({exp.c_str(), "Trial::\r Events: E1\r", "E1::\r Type: Out\r Duration: 50\r"}, "Exp");
    open = ZYM_Start_Experiment() != 0;
    ASSERT_TRUE(open) << ::testing::PrintToString(Texts());
  }
  SInt16 Run(SInt16 oneAtATime, SInt16 count, SInt16 start = 0) {
    return GeneralRunTrials(oneAtATime, count, nullptr, GetCurExpEntry(-1), start);
  }
  // Trials built before the devices came up for the first trial.
  static SInt16 BuiltAhead() {
    SInt16 n = 0;
    for (const std::string& line : device_test::Log()) {
      if (line.rfind("Keys Iini", 0) == 0) break;
      if (line.rfind("build ", 0) == 0) ++n;
    }
    return n;
  }
};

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
    ZYM_End_Experiment();
    open = false;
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
  EXPECT_EQ(askedCount, 5);  // once first, then after each of the four trials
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

}  // namespace
