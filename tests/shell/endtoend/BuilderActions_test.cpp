// An event's actions made in its attributes window reach the run: the
// Actions row opens the condition/action window on the attribute the
// trials builders read, a new pair's condition opens its editor, and a
// response-time call added there is in the compiled trial's event.
#include <cstring>

#include "EndToEndFixture.h"
#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_layout/actions/ConditionActionWindow.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "builder_layout/events/EventDurationDialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/TrialAccess.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// One block of one cycle with a single 500 ms event. The script has no EventActions line, so an
// action found in the compiled trial can only come from the edits the test makes in the windows.
std::string WordScript() {
  const char* lines[] = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " InputDevices: Key",
      " DataFile: \"data.txt\"",
      " Blocks: B",
      "B::",
      " FixedCycles: 1",
      " Events: Word",
      "Word::",
      " EventType: Text",
      " Stimulus: hello",
      " Duration: 500",
  };
  // The first line carries the program's own version string, and each line ends with a CR, not a
  // newline.
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

// LocateEntry is given a writable buffer, so the literal is copied into a local string first.
EntryRef* Entry(const char* name) {
  std::string n = name;
  return LocateEntry(n.data());
}

// Walks the window list from its head and returns the first window that has a condition/action
// record, or null when there is none.
WindowPtr ActionsWindowOpen() {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (GetActionsWindow(w)) return w;
  return nullptr;
}

// The action names of Word's actions in the compiled trial, as the run
// sees them at its first turn.
std::vector<std::string> compiledActions;
// At namespace scope, as is compiledActions, because the turn hook is a lambda without captures
// and can reach only globals.
bool sawWord = false;

// The stages depend on each other: the selected Actions row opens the pairs window, the pair's two
// cells open their own dialogs, and both windows are closed before Command-R starts the run that
// is inspected.
TEST_F(EndToEnd, AnActionMadeInAnEventsAttributesWindowIsInTheCompiledTrial) {
  WriteFile(appDir + "/exp.txt", WordScript());
  PostLaunchEvent({appDir + "/exp.txt"});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_EQ(loadedState, script_loaded);
  ReadDesignerConfiguration();

  // The event's Actions row, with Command-=, opens its editor on the
  // literal default: the condition/action window.
  ASSERT_EQ(OpenEventAttribsWindow(Entry("Word"), EventTypeToMenuItem("Text"), 0, nullptr, "Event Attribs", nullptr),
            nullptr);
  AttribWindow* aw = nullptr;
  for (WindowPtr w = GetWindowList(); w && !aw; w = GetNextWindow(w)) aw = GetAttribWindow(w);
  ASSERT_NE(aw, nullptr);
  ChangeAttribsWindowSet(aw, 2);  // the "Event" set, after the type's own
  // Stays -1 when no item has the prompt "Actions"; items without a description are skipped, and
  // the first match ends the search.
  short row = -1;
  for (short i = 0; i < aw->itemCount && row < 0; ++i)
    if (aw->items[i].desc && std::strcmp(aw->items[i].desc->cprompt, "Actions") == 0) row = i;
  ASSERT_GE(row, 0) << "no Actions row";
  SelectListItem(row, aw->list);
  EXPECT_EQ(AttribsCommand('=', aw->wind, 0, nullptr), 1);
  ActionWindow* pairs = GetActionsWindow(ActionsWindowOpen());
  ASSERT_NE(pairs, nullptr) << "no condition/action window: " << (messages.count() ? messages.last().text : "");
  char name[kEntryNameBufferSize] = {0};
  GetEntryName(name, pairs->ref);
  EXPECT_STREQ(name, "EventActions");

  // A new pair: its condition any key, ticked in the input conditions'
  // dialog, and on its action side the response-time call chosen in the
  // action-type dialog.
  AddConditionActionSet(pairs);
  ASSERT_GE((**pairs->list).dataBounds.bottom, 1);
  // A Cell is a Point, vertical part first: {0, 0} is the condition side of the first pair and {0,
  // 1}, used further down, its action side.
  LSetSelect(true, Cell{0, 0}, pairs->list);
  OpenSelectedCell(pairs);
  WindowPtr conditions = nullptr;
  for (WindowPtr w = GetWindowList(); w && !conditions; w = GetNextWindow(w))
    if (GetDurationWindow(w)) conditions = w;
  ASSERT_NE(conditions, nullptr) << "the condition has no editor";
  // The keyboard's row ticked: any key.
  InputDriver input;
  // The list's view rectangle is in the dialog's own coordinates, so the click, 10 pixels down and
  // 8 in from its corner, goes through GlobalPoint.
  const Rect rows = (**GetDurationWindow(conditions)->list).rView;
  clock_test::AdvanceTicks(90);
  input.Click(GlobalPoint(GetDialogFromWindow(conditions),
                          Point{static_cast<short>(rows.top + 10), static_cast<short>(rows.left + 8)}),
              0, TickCount() + 2, 1);
  // Each turn moves the clock one tick and makes three passes, so the click's timed events come
  // due; the bound of 40 turns ends the loop even if the input is never taken.
  for (int i = 0; i < 40 && input.Pending(); ++i) {
    clock_test::AdvanceTicks(1);
    for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
  }
  DurationClose(conditions);
  // The condition cell is deselected first, so that it does not stay selected along with the
  // action cell.
  LSetSelect(false, Cell{0, 0}, pairs->list);
  LSetSelect(true, Cell{0, 1}, pairs->list);
  // Counted from 1 as menu items are, so 0 means that the table has no RT action.
  short rt = 0;
  for (short i = 0; i < sbActionCount; ++i)
    if (std::strcmp(sbActions[i].name, "RT") == 0) rt = static_cast<short>(i + 1);
  ASSERT_GT(rt, 0);
  LaterSteps later;
  // Scheduled before AddNewAction is called, since the dialog has to be answered while that call
  // is running. The step looks up the front window when it fires, not now, and holds input and rt
  // by reference.
  later.At(TickCount() + 3, [&] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, kGaPopUp, &r);
    const Point press =
        GlobalPoint(d, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    const Point top = GlobalPoint(d, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // Rows are taken as 16 pixels high, and 8 more reaches the middle of one: with rt 3 the
    // pointer goes (3 - 1) * 16 + 8 = 40 pixels below the popup's top.
    const Point over{static_cast<short>(top.v + (rt - 1) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    // Press, move and release are 4 ticks apart, so the pointer is over the item before the button
    // goes up.
    input.MouseDown(press, 0, now + 2);
    input.MoveMouse(over, now + 6);
    input.MouseUp(over, now + 10);
  });
  // Timed well after the popup's release, which is due about 13 ticks from now (3 + 10), so that
  // OK confirms the new choice.
  later.At(TickCount() + 30, [&] { input.PressKey(31, cmdKey, TickCount() + 2, 1); });  // Command-O: OK
  AddNewAction(pairs, 0);
  CloseActionsDialog(pairs->wind);
  CloseAttribsWindow(aw->wind);
  for (int i = 0; i < 3; ++i) RealMainEvent(1, 0, 1);

  compiledActions.clear();
  sawWord = false;
  // Replaces the fixture's hook, so it must advance the clock by the same 100 us itself, and does
  // so before the early return; otherwise time would stop once Word had been seen.
  trialTurnHook = [] {
    clock_test::AdvanceMicroseconds(100);
    if (sawWord) return;
    TrialType* trial = trial_access::CurrentTrial();
    for (SInt16 k = 0; k < trial_access::NumEvents(trial); ++k) {
      if (std::string(EventName(trial, k)) != "Word") continue;
      sawWord = true;
      const EventRec* rec = trial_access::EventRecOf(trial_access::EventOf(trial, k));
      SInt16 n = 0;
      // Without an event record the index passed is -1, and n starts at 0, so the loop below has a
      // defined count.
      SInt16* indices = trial_access::IndexArray(Experiment.ActionIndexArrays, rec ? rec->ActionArrayIndex : -1, &n);
      for (SInt16 i = 0; i < n; ++i)
        if (const Action* a = trial_access::ActionAt(indices[i])) compiledActions.push_back(GetFunctionName(a->qf.ptr));
    }
  };
  input.PressKey(kKeyR, cmdKey);
  for (int i = 0; i < 20 && input.Pending(); ++i) RealMainEvent(1, 0, 1);
  // Checked apart from the action list: an empty list could mean either that no trial with Word
  // ran or that Word ran without actions.
  ASSERT_TRUE(sawWord) << "no run; the LOG:\n" << ReadFile(appDir + "/Mentova.log");
  EXPECT_EQ(compiledActions, (std::vector<std::string>{"RT"})) << "the run has the event's action: "
                                                                 << GetEntryDefinition(Entry("Word"));
}

}  // namespace
