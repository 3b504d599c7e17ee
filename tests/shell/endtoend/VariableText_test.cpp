// A text whose stimulus names a variable, through a whole run of the
// program: an action of the first event changes the variable, and the
// second event's text, drawn later in the same trial, shows the new value.
#include "EndToEndFixture.h"
#include "runtime/trials/TrialAccess.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// One trial: "Set" puts up its action at once, which gives the variable
// its new value when `assign` is set; "Show" comes up after it with the
// variable's script entry as its text.
std::string VariableTextScript(const char* first, bool assign) {
  std::vector<std::string> lines = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " InputDevices: Key",
      " DataFile: \"data.txt\"",
      " ExpVariables: Greeting",
      " Blocks: B",
      "B::",
      " FixedCycles: 1",
      " Events: Set Show",
      "Set::",
      " EventType: Text",
      " Stimulus: \"+\"",
      " Duration: 200",
      assign ? " EventActions: ^Now => ^Assign" : "",
      "Show::",
      " EventType: Text",
      " Onset: end of Set",
      " Stimulus: @Greeting",
      " Duration: 300",
      "Now:: START",
      "START::",
      "Assign:: SetVar",
      "SetVar:: Greeting 'hello'",
      std::string("Greeting:: ") + first,
      " type: String",
      " update: 1",
  };
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const std::string& line : lines)
    if (!line.empty()) text += line + "\r";
  return text;
}

struct VariableText : EndToEnd {
  // The screen as it stood while "Show" was up, after a run of the script.
  ScreenImage ShownText(const std::string& script) {
    WriteFile(appDir + "/exp.txt", script);
    PostLaunchEvent({appDir + "/exp.txt"});
    for (int i = 0; i < 10 && loadedState != script_loaded; ++i) RealMainEvent(1, 0, 1);
    EXPECT_EQ(loadedState, script_loaded);
    // The idle pass that enables the Run menu for the script.
    RealMainEvent(1, 0, 1);
    static ScreenImage shown;
    shown = {};
    trialTurnHook = [] {
      clock_test::AdvanceMicroseconds(100);
      const Qor_EventType* show = trial_access::EventOf(trial_access::CurrentTrial(), 2);
      if (show && show->Status == SHOWING && shown.pixels.empty()) shown = ReadScreenImage();
    };
    InputDriver input;
    input.PressKey(kKeyR, cmdKey);
    for (int i = 0; i < 20 && input.Pending(); ++i) RealMainEvent(1, 0, 1);
    for (const CapturedMessage& m : messages.all()) ADD_FAILURE() << m.header << ": " << m.text;
    messages.clear();
    // The run wrote the variable back: the close asks about saving.
    CloseScriptOrProject(0);
    messages.clear();
    return shown;
  }
};

TEST_F(VariableText, TheTextShowsTheValueAnActionGaveItsVariableEarlierInTheTrial) {
  const ScreenImage assigned = ShownText(VariableTextScript("old", true));
  const ScreenImage plainNew = ShownText(VariableTextScript("hello", false));
  const ScreenImage plainOld = ShownText(VariableTextScript("old", false));
  ASSERT_FALSE(assigned.pixels.empty()) << "the text came up";
  ASSERT_FALSE(plainOld.pixels.empty());
  ASSERT_TRUE(plainNew.pixels != plainOld.pixels) << "the two texts look different";
  EXPECT_TRUE(assigned.pixels == plainNew.pixels) << "shown as the new value";
}

}  // namespace
