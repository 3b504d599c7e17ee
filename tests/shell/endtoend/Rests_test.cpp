// Rests in a whole run of a script: with one trial between rests, the
// rest text shows before every trial from the third on (never before the
// first two), and a key ends it once its period is over; without a rest
// period there is no rest at all.
#include <cstdlib>

#include "EndToEndFixture.h"
#include "runtime/experiment/Documents.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"

namespace {

// `restPeriod` 0 leaves its line out.
std::string RestScript(int trials, int restPeriod) {
  std::vector<std::string> lines = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " DataFile: \"data.txt\"",
      " NumRests: 1",
  };
  if (restPeriod) lines.push_back(" RestPeriod: " + std::to_string(restPeriod));
  for (const char* line : {" Blocks: B", "B::"}) lines.push_back(line);
  lines.push_back(" FixedCycles: " + std::to_string(trials));
  for (const char* line : {" Events: Word", "Word::", " EventType: Text", " Stimulus: hello", " Duration: 200"})
    lines.push_back(line);
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

// Each rest: its text and the trial (from 1) it came before.
struct RestSeen {
  std::string text;
  SInt16 before;
};
std::vector<RestSeen>& Rests() {
  static std::vector<RestSeen> rests;
  return rests;
}
InputDriver* restKeys = nullptr;

TEST_F(EndToEnd, WithOneTrialBetweenRestsTheRestTextShowsBeforeEveryTrialFromTheThird) {
  struct Case {
    int trials;
    int restPeriod;
    std::vector<SInt16> restsBefore;
  };
  const std::string restText = ConstantString(EM_GENERAL_MESSAGES, EMGMRM, "");
  ASSERT_FALSE(restText.empty());
  for (const Case& c : {Case{2, 300, {}}, Case{3, 300, {3}}, Case{5, 300, {3, 4, 5}}, Case{5, 0, {}}}) {
    WriteFile(appDir + "/exp.txt", RestScript(c.trials, c.restPeriod));
    PostLaunchEvent({appDir + "/exp.txt"});
    for (int i = 0; i < 10 && (startingUp || loadedState != script_loaded); ++i) RealMainEvent(1, 0, 1);
    ASSERT_EQ(loadedState, script_loaded) << c.trials << " trials";

    InputDriver input;
    restKeys = &input;
    Rests().clear();
    // The wait for a key starts only after the rest's period: a key then
    // ends the rest.
    documentWaitHook = [] {
      const std::string shown =
          documentText ? std::string(*(*documentText)->hText, static_cast<size_t>((*documentText)->teLength)) : "";
      const SInt16 before = static_cast<SInt16>(RunStartTrialNum + tr + 1);
      if (Rests().empty() || Rests().back().before != before) Rests().push_back({shown, before});
      restKeys->PressKey(kKeyA, 0, TickCount() + 1, 2);
    };
    input.PressKey(kKeyR, cmdKey);
    for (int i = 0; i < 20; ++i) RealMainEvent(1, 0, 1);
    documentWaitHook = nullptr;
    restKeys = nullptr;

    std::vector<SInt16> before;
    for (const RestSeen& rest : Rests()) {
      before.push_back(rest.before);
      EXPECT_EQ(rest.text.rfind(restText, 0), 0u) << c.trials << " trials: " << rest.text;
    }
    EXPECT_EQ(before, c.restsBefore) << c.trials << " trials, rest period " << c.restPeriod;
    // Every trial ran: the LOG's last count of trials run.
    const std::string log = ReadFile(appDir + "/Mentova.log");
    const size_t count = log.rfind("\tTrialsRun: ");
    ASSERT_NE(count, std::string::npos) << log;
    EXPECT_EQ(std::atoi(log.c_str() + count + 12), c.trials) << log;
    CloseScriptOrProject(0);
  }
}

}  // namespace
