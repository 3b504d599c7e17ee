// A script from its file to its data file and LOG: handed in at launch as
// the command line does, run with Command-R through the event loop, with
// the keys pressed at chosen times of the virtual clock, through the real
// factor trials builder, text and key devices and standard data file.
#include <cctype>

#include "EndToEndFixture.h"

namespace {

// Three trials of a fixation cross then a word that waits up to 2 s for
// "a" or "l"; a key ends the word and records its time from the word's
// onset. The subject's number goes to the LOG before each run.
std::string TwoTrialScript() {
  const char* lines[] = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " InputDevices: Key",
      " DataFile: \"data.txt\"",
      " Blocks: B",
      "B::",
      " FixedCycles: 3",
      " Events: Fix Word",
      "Fix::",
      " EventType: Text",
      " Stimulus: \"+\"",
      " Duration: 500",
      "Word::",
      " EventType: Text",
      " Onset: end of Fix",
      " Stimulus: hello",
      " Duration: Key[a l] TIME[2000]",
      " EventActions: ^K => ^L",
      "K:: Key[a l]",
      "L:: RT",
      "RT:: Hit Word",
      "RunDialogs:: Info",
      "Info:: Subject",
      " Dialog: LogInfo",
      "Subject:: 7",
  };
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

TEST_F(EndToEnd, AScriptHandedInRunsFromTheRunMenuToItsDataFileAndLog) {
  WriteFile(appDir + "/exp.txt", TwoTrialScript());
  PostLaunchEvent({appDir + "/exp.txt"});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_EQ(loadedState, script_loaded);
  ASSERT_EQ(messages.count(), 0u) << messages.last().text;

  // The experiment's clock starts with the run, now, on a retrace of the
  // simulated 60 Hz display. Each stimulus shows at
  // the first retrace after it is drawn and its duration counts from
  // there: the cross of trial 1 at 16 ms, its word at 516 ms, so "a" at
  // 850 ms answers after 334 ms; trial 2's cross shows at 866 ms, its word
  // at 1,366 ms, and "l" at 1,770 ms answers after 404 ms; trial 3 gets
  // no key and times out.
  AlignToRetrace();
  InputDriver input;
  const UInt64 origin = MicrosecondsNow();
  input.KeyDownAtMicros(kKeyA, origin + 850'000);
  input.KeyUpAtMicros(kKeyA, origin + 900'000);
  input.KeyDownAtMicros(kKeyL, origin + 1'770'000);
  input.KeyUpAtMicros(kKeyL, origin + 1'800'000);
  input.PressKey(kKeyR, cmdKey);
  for (int i = 0; i < 20 && input.Pending(); ++i) RealMainEvent(1, 0, 1);
  EXPECT_EQ(input.Pending(), 0u) << "the run took every key";
  for (const CapturedMessage& m : messages.all()) ADD_FAILURE() << m.header << ": " << m.text;

  // One record per response, under the heading, with its key and time.
  const std::vector<std::string> data = Lines("data.txt");
  const auto heading = std::find(data.begin(), data.end(), "Trial\tCondition\tTime\tKey\t");
  ASSERT_NE(heading, data.end()) << ReadFile(appDir + "/data.txt");
  const auto rowsEnd = std::find_if(heading + 1, data.end(),
                                    [](const std::string& l) { return !std::isdigit(static_cast<unsigned char>(l[0])); });
  EXPECT_EQ(std::vector<std::string>(heading + 1, rowsEnd),
            (std::vector<std::string>{"1\t\t334\t[a]\t", "2\t\t404\t[l]\t"}));
  EXPECT_NE(std::find(data.begin(), data.end(), "Script file:  exp.txt"), data.end());

  // The LOG: the program's start, the script's experiment, the LogInfo
  // line, the run with its title and its end.
  const std::vector<std::string> log = Lines(ConstantString(ZYM_SHELL_MESSAGES, __sgm_deflog, "Mentova.log"));
  auto at = [&](const std::string& prefix) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  const auto start = at("Application:: ");
  const auto loaded = at("\tExperimentLoaded: \"Exp\" ");
  const auto info = at("\t\tSubject: 7");
  const auto run = at("\tExperimentRun: \"Exp\"");
  const auto end = at("\tTrialsRun: 3");
  for (auto line : {start, loaded, info, run, end}) ASSERT_NE(line, log.end()) << ReadFile(appDir + "/Mentova.log");
  EXPECT_TRUE(start < loaded && loaded < info && info < run && run < end);
}

}  // namespace
