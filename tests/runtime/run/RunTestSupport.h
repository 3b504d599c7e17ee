// Whole runs of an experiment through the life cycle, with the testing
// builder and fake devices on the virtual clock: the fixture opens the
// experiment "Exp" (the testing builder, the fake "Keys", a data filter
// of the test's choosing) and runs it; every build is noted in the fake
// devices' log, so a test sees what was built before what ran.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/data/DataTestSupport.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/trials/LoopTestSupport.h"
#include "shell/startup/ShellGlobals.h"

namespace run_test {

// Called with the trial number before each build, when set.
inline std::function<void(SInt16)>& BuildHook() {
  static std::function<void(SInt16)> hook;
  return hook;
}

inline SInt16 NotedBuild(TrialType* trial, ExperimentType* exp) {
  device_test::Note("build", std::to_string(trial->TrialNumber));
  if (BuildHook()) BuildHook()(trial->TrialNumber);
  return trial_test::BuildOne(trial, exp);
}

inline SInt16 askedCount = 0;
inline SInt16 CountingTrials(SInt16*, SInt16, VersionMarker**) {
  ++askedCount;
  return 4;
}

constexpr SInt16 kTrialRan = 3;

// The one-trial design the run tests use unless they give their own.
inline const std::vector<std::string> kPlainTrial = {"Trial::\r Events: E1\r", "E1::\r Type: Out\r Duration: 50\r"};

}  // namespace run_test

class ExperimentRun : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    // A data filter that takes every record: unless a test names another,
    // its runs write no file.
    Module(6).handles = {'Dopn', 'Ddat', 'Dcls'};
    qorx_test::AddTestingQORX("Tally(TALY)", ModuleMain<6>);
    ReadAvailableQorExtensions();
    for (CodeFuncPair& row : Module(0).rows) {
      if (row.msgCode == 'BB1T') row.Func = builder_test::P(run_test::NotedBuild);
      if (row.msgCode == 'BCNT') row.Func = builder_test::P(run_test::CountingTrials);
    }
    run_test::askedCount = 0;
    run_test::BuildHook() = nullptr;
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
    run_test::BuildHook() = nullptr;
    VelmarEnv.expMode = 0;
    VelmarEnv.suspendSys = 0;
    Init_ZYM_IMS();
    LoopTest::TearDown();
  }

  bool open = false;

  // Opens "Exp" with these attributes after the builder's, timer's and
  // input device's, and these trial and event entries.
  void Start(const std::string& attrs, const std::string& filters = " DataFilters: Tally\r",
             const std::vector<std::string>& entries = run_test::kPlainTrial) {
    script = {"Exp::\r Format: Tester\r Timer: Macintosh\r InputDevices: Keys\r" + filters + attrs};
    script.insert(script.end(), entries.begin(), entries.end());
    std::vector<Slot> slots;
    for (const std::string& s : script) slots.emplace_back(s.c_str());
    Script(slots, "Exp");
    open = ZYM_Start_Experiment() != 0;
    ASSERT_TRUE(open) << ::testing::PrintToString(Texts());
  }
  SInt16 Run(SInt16 oneAtATime, SInt16 count, SInt16 start = 0) {
    return GeneralRunTrials(oneAtATime, count, nullptr, GetCurExpEntry(-1), start);
  }
  void End() {
    ZYM_End_Experiment();
    open = false;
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
  // The log lines that begin with `prefix`.
  static int Count(const std::string& prefix) {
    const auto& log = device_test::Log();
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

 private:
  std::vector<std::string> script;
};

// Runs whose script lies on a scratch volume, for the files they read and
// write.
class RunOnDisk : public ExperimentRun {
 protected:
  void SetUp() override {
    ExperimentRun::SetUp();
    scratch.Mount();
  }
  void TearDown() override {
    ExperimentRun::TearDown();
    std_dfil_test::FailNthWrite(0);
    scratch.Unmount();
  }

  data_test::ScratchDisk scratch;
};
