// Variables written back into the script during a run: an assignment in a
// trial's timed loop leaves the script alone until the trial is over,
// and the script then holds what writing back at once would have left.
#include <map>
#include <set>

#include "RunTestSupport.h"
#include "runtime/variables/VarWriteBack.h"
#include "script/values/TokenRead.h"

namespace {

// A shows for 100 ms; its action sets V to 7 as it comes up.
const std::vector<std::string> kAssigning = {
    "Trial::\r Events: ^A\r",
    "A::\r Onset: start\r Type: Out\r Duration: 100\r Actions: ^S => ^Set\r",
    "S:: START\r",
    "START::\r",
    "Set:: SetVar\r",
    "SetVar:: V 7\r",
    "V:: 1\r type: Integer\r update: 1\r",
};

class RunVariables : public ExperimentRun {
 protected:
  static std::string ScriptValue() {
    std::string name = "V";
    const char* token = GetATokWithInfoAndVersions(LocateEntry(name.data()), 0, nullptr, nullptr);
    return token ? token : "";
  }
};

TEST_F(RunVariables, AssignmentsInTheTimedLoopReachTheScriptAfterTheTrial) {
  for (SInt16 oneAtATime : {1, 0}) {
    Start(" ExpVariables: V\r", " DataFilters: Tally\r", kAssigning);
    ASSERT_EQ(ScriptValue(), "1");
    // By trial: the script's values and the write-back count as its turns
    // of the loop find them.
    std::map<SInt16, std::set<std::string>> values;
    std::map<SInt16, std::set<SInt32>> writeBacks;
    loop_test::S().during = [&] {
      const auto number = static_cast<SInt16>(RunStartTrialNum + tr + 1);
      values[number].insert(ScriptValue());
      writeBacks[number].insert(g_VarWriteBackCalls);
    };
    EXPECT_EQ(Run(oneAtATime, 2), 2) << ::testing::PrintToString(Texts());
    EXPECT_EQ(writeBacks[1].size(), 1u) << "nothing written back while trial 1 runs";
    EXPECT_EQ(writeBacks[2].size(), 1u);
    EXPECT_EQ(values[1], std::set<std::string>{"1"}) << oneAtATime;
    EXPECT_EQ(values[2], std::set<std::string>{"7"}) << oneAtATime << ": trial 1's value before trial 2";
    EXPECT_EQ(ScriptValue(), "7");
    EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
    End();
  }
}

}  // namespace
