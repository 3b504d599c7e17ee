// A script whose word waits for a key while the experiment names no input
// devices: the run stops at its start with an error that names the
// keyboard, instead of showing the word until somebody stops it.
#include "EndToEndFixture.h"
#include "runtime/experiment/RunControl.h"

namespace {

std::string KeyWithoutKeyboardScript() {
  const char* lines[] = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " DataFile: \"data.txt\"",
      " Blocks: B",
      "B::",
      " FixedCycles: 1",
      " Events: Word",
      "Word::",
      " EventType: Text",
      " Stimulus: hello",
      " Duration: Key[ SPACE]",
  };
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

// Command-period, as a person stops a run: held once the run has gone on
// for 5 s of the virtual clock, so a run that would wait for ever ends.
InputDriver* stopper = nullptr;
UInt64 stopAt = 0;
bool stopped = false;

TEST_F(EndToEnd, AWordWaitingForAKeyWithoutTheKeyboardStopsTheRunWithAnError) {
  WriteFile(appDir + "/exp.txt", KeyWithoutKeyboardScript());
  PostLaunchEvent({appDir + "/exp.txt"});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_EQ(loadedState, script_loaded);
  ASSERT_EQ(messages.count(), 0u) << messages.last().text;

  InputDriver input;
  stopper = &input;
  stopAt = MicrosecondsNow() + 5'000'000;
  stopped = false;
  trialTurnHook = [] {
    clock_test::AdvanceMicroseconds(100);
    if (!stopped && MicrosecondsNow() > stopAt) {
      stopped = true;
      stopper->HoldKey(kCommandKeyCode);
      stopper->HoldKey(kPeriodKeyCode);
    }
  };
  input.PressKey(kKeyR, cmdKey);
  for (int i = 0; i < 20; ++i) RealMainEvent(1, 0, 1);
  input.ReleaseKey(kCommandKeyCode);
  input.ReleaseKey(kPeriodKeyCode);
  stopper = nullptr;
  EXPECT_FALSE(stopped) << "the run waited for a key nothing could give";

  std::vector<std::string> errors;
  for (const CapturedMessage& m : messages.all())
    if (m.text.find("Key") != std::string::npos && m.text.find("InputDevices") != std::string::npos)
      errors.push_back(m.header + ": " + m.text);
  ASSERT_EQ(errors.size(), 1u) << (messages.count() ? messages.last().text : "no message") << "\nthe LOG:\n"
                               << ReadFile(appDir + "/Mentova.log");
  EXPECT_EQ(errors[0].rfind(ConstantString(EM_GENERAL_MESSAGES, EMGME, "Experiment Error"), 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("waits for Key"), std::string::npos) << errors[0];
}

}  // namespace
