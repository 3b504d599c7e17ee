// The dialog runner: a module call as one undoable unit, the check toggle,
// the standard and empty module names, the dirty switch, the condition's
// repeats and modeless ends.
#include "shell/services/DialogRunner.h"

#include "script/edit/EditInterface.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/extensions/DialogModules.h"

namespace {

// Notes what a finished dialog reports to its callback, and how often. The tests pass an Outcome
// along with Record, then compare it with the return value of the run. The starting result of -99
// is none of the values a dialog gives here, so a callback that never came cannot be taken for a
// cancel, which is 0.
struct Outcome {
  int calls = 0;
  SInt16 result = -99;
};
// The data pointer must still be valid when the dialog ends. For a modeless dialog that is only
// when its window closes, long after the starting call has returned.
void Record(LogicalAddress data, SInt16 result) {
  auto* o = static_cast<Outcome*>(data);
  ++o->calls;
  o->result = result;
}

using DialogRunnerTest = DialogTest;

TEST_F(DialogRunnerTest, ACancelTakesBackTheModulesEditsButNotTheBeforeLists) {
  EntryRef* before = Entry("Before", "old\rDialog: Edits");
  EntryRef* target = Entry("Target", "one two\rDialog: Edits\rRunBefore: Before");
  // The same module serves both entries: it edits either one, then accepts for the before-list's
  // entry and cancels for the target.
  Edits().onDCOD = [&](DCODParams* p) {
    char word[] = "edited";
    SetATok(p->entry, 0, word);
    p->returnValue = ReferenceSameEntry(p->entry, before) ? 1 : 0;
  };
  Outcome outcome;
  EXPECT_EQ(RunDCODCommandWithCallback(target, "Edits", nullptr, Record, &outcome), 0);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(First(target), "one");
  EXPECT_EQ(First(before), "edited") << "the before-list ran before recording started";
}

TEST_F(DialogRunnerTest, CheckToggleFlipsTheAttributeAndTheFirstToken) {
  struct Case {
    const char* text;
    std::string attr, first;
  };
  // With a Check attribute, both it and the first token take the opposite value. Without one only
  // the token flips and no attribute is added. Both 0 and the word false count as false.
  const Case cases[] = {
      {"0\rCheck: 0", TrueWord(), TrueWord()},
      {"1\rCheck: 1", FalseWord(), FalseWord()},
      {"0", "<none>", TrueWord()},
      {"false", "<none>", TrueWord()},
  };
  int n = 0;
  for (const Case& c : cases) {
    EntryRef* ref = Entry(("C" + std::to_string(n++)).c_str(), c.text);
    EXPECT_EQ(RunDCODCommand(ref, "check", nullptr), 1) << c.text;
    EXPECT_EQ(Attr(ref, "Check"), c.attr) << c.text;
    EXPECT_EQ(First(ref), c.first) << c.text;
  }
  // The check toggle is handled by the runner itself, so no module was called.
  EXPECT_EQ(Edits().calls, 0);
}

TEST_F(DialogRunnerTest, StandardModuleWhenNoneIsNamedAndEmptyNameOnlyEvaluates) {
  static std::string seen;
  dialog_modules::UseDialogModules({"Standard"}, [](EntryRef*, const char* name, const char*) {
    seen = name;
    return SInt16{1};
  });
  EXPECT_EQ(RunDialog(Entry("Plain", "x"), nullptr), 1);
  EXPECT_EQ(seen, "Standard");
  // From here on the real module path is used, so a call made for the empty name would show in the
  // counts below.
  dialog_modules::ForgetDialogModules();
  EXPECT_EQ(RunDCODCommand(Entry("Empty", "x"), "", nullptr), 1);
  EXPECT_EQ(Edits().calls, 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(DialogRunnerTest, NoDirtyKeepsTheScriptUnchangedAndIsRestored) {
  EntryRef* ref = Entry("Quiet", "a\rNoDirty: TRUE");
  Edits().onDCOD = [](DCODParams* p) {
    char word[] = "b";
    SetATok(p->entry, 0, word);
    p->returnValue = 1;
  };
  // Cleared after the entry was made, so that only the module's own edit could set it.
  configDirty = 0;
  EXPECT_EQ(RunDCODCommand(ref, "Edits", nullptr), 1);
  EXPECT_EQ(First(ref), "b");
  EXPECT_EQ(configDirty, 0);
  // The switch that NoDirty turns on for the run must be off again, or later edits would go
  // unnoticed.
  EXPECT_EQ(disableConfigDirty, 0);
}

TEST_F(DialogRunnerTest, FailingConditionRepeatsAndAFinalCancelUndoesEveryRepeat) {
  EntryRef* ref = Entry("Cond", "start\rRange: 0\rRangeMessage: Try again");
  int n = 0;
  // The range is always 0, so an accepted dialog never meets its condition. Runs 1 and 2 accept,
  // each gives the message and the dialog comes back; run 3 cancels. That makes three calls, two
  // messages and one callback, and "start" returns although three edits were made.
  Edits().onDCOD = [&](DCODParams* p) {
    char word[16];
    std::snprintf(word, sizeof word, "try%d", ++n);
    SetATok(p->entry, 0, word);
    p->returnValue = n < 3 ? 1 : 0;
  };
  Outcome outcome;
  EXPECT_EQ(RunDCODCommandWithCallback(ref, "Edits", nullptr, Record, &outcome), 0);
  EXPECT_EQ(Edits().calls, 3);
  EXPECT_EQ(outcome.calls, 1) << "the callback hears the final result once";
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(First(ref), "start");
  ASSERT_EQ(messages.count(), 2u);
  EXPECT_EQ(messages.all()[0].text, "Try again");
}

TEST_F(DialogRunnerTest, WindowlessDialogUnderAFailingConditionEndsAfterOneMessage) {
  OpenLog("");
  EntryRef* ref = Entry("Logged", "\rRange: 0");
  // The failing condition cannot be mended by asking again, as there is no window to change
  // anything in. The run ends as a cancel after one message instead of repeating for ever. The
  // check toggle below does the same.
  EXPECT_EQ(RunDCODCommand(ref, "LogInfo", nullptr), 0);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(RunDCODCommand(ref, "check", nullptr), 0);
  EXPECT_EQ(messages.count(), 2u);
}

TEST_F(DialogRunnerTest, ModelessEndWaitsForTheWindowToClose) {
  // The record keeps the front window, whatever it is (none here).
  WindowPtr window = FrontWindow();
  EntryRef* ref = Entry("Modeless", "x");
  // A return value of -1 says that the dialog stays open as a modeless window, so the result is
  // not known yet.
  Edits().onDCOD = [](DCODParams* p) { p->returnValue = -1; };
  Outcome outcome;
  EXPECT_EQ(RunDCODCommandWithCallback(ref, "Edits", nullptr, Record, &outcome), -1);
  EXPECT_EQ(outcome.calls, 0);
  EXPECT_EQ(shell_test::AsyncDialogCount(), 1u);
  EXPECT_EQ(IsQORXSecured('EDTS'), 1) << "held while its window is open";
  // An address that no window in the list has.
  RemoveWindowFromAsyncList(reinterpret_cast<WindowPtr>(0x10));
  EXPECT_EQ(outcome.calls, 0) << "a window not in the list is ignored";
  // Closing the window is what ends the dialog: the callback comes now with 1, the record leaves
  // the list and the module is released.
  RemoveWindowFromAsyncList(window);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(shell_test::AsyncDialogCount(), 0u);
  EXPECT_EQ(IsQORXSecured('EDTS'), 0);
}

TEST_F(DialogRunnerTest, MissingModuleAndUnknownMessageAreReportedAsCancels) {
  EntryRef* ref = Entry("Missing", "x");
  EXPECT_EQ(RunDCODCommand(ref, "NoSuchModule", nullptr), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("NoSuchModule"), std::string::npos);
  // The module exists this time, but it does not know the message. That too is reported and counts
  // as a cancel.
  EXPECT_EQ(RunDCODCommand(ref, "Edits", "Shout"), 0);
  EXPECT_EQ(messages.count(), 2u);
}

}  // namespace
