// The condition/action pairs window: a new pair as one step, rows of
// conditions with several input lines, "Never" for a condition without
// lines, a damaged triple deleted or refused, moves of triples and calls
// (also below row 128), the until menus of event- and trial-level windows,
// the delayed Instances write, the sides' value editors opened from a cell
// or through the status pair, and New from the Edit menu.
#include "builder_layout/actions/ConditionActionWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "foundations/messages/Messages.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/Screen.h"
#include "shell/events/EventLoop.h"
#include "shell/services/ExtensionCalls.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "shell/extensions/DialogModules.h"

namespace {

using edit_test::Strings;

// The value editor the sides open: it records the entry it was given and,
// unless told to cancel, writes "typed" as the entry's whole value.
std::vector<std::string> editedEntries;
// The result the fake editor gives: above 0 it changes the entry, while 0 stands for a cancel and
// leaves the entry alone.
SInt16 editorAnswer = 1;
SInt16 FakeEditor(EntryRef* entry, const char*, const char*) {
  char buffer[kEntryNameBufferSize] = {0};
  editedEntries.emplace_back(entry && GetEntryName(buffer, entry) ? buffer : "?");
  if (editorAnswer > 0 && entry) {
    // The line is emptied first, so that token 0 becomes the whole value whatever number of tokens
    // stood there before.
    EmptyContentLine(entry);
    char v[] = "typed";
    SetOrAddATok(entry, 0, v);
  }
  return editorAnswer;
}

// Writes a Pascal string: a length byte, then the characters without a closing NUL. The field
// needs room for the text plus one byte, and the length must fit in that byte.
void SetP(char* field, const char* text) {
  field[0] = static_cast<char>(std::strlen(text));
  std::memcpy(field + 1, text, std::strlen(text));
}

class PairsTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // The global tables point straight into these vectors, so the vectors must not be resized
    // while the tables are installed.
    types.assign(2, TypeDesc{});
    std::snprintf(types[0].name, sizeof types[0].name, "Beep");
    SetP(types[0].prompt, "Beep");
    std::snprintf(types[1].name, sizeof types[1].name, "Wait");
    SetP(types[1].prompt, "Wait");
    savedTypes = sbActions;
    savedCount = sbActionCount;
    sbActions = types.data();
    sbActionCount = 2;
    devices.assign(1, InDevRec{});
    std::snprintf(devices[0].name, sizeof devices[0].name, "Keyboard");
    SetP(devices[0].prompt, "Keyboard");
    savedDevs = sbIdevs;
    savedDevCount = sbIdevCount;
    sbIdevs = devices.data();
    sbIdevCount = 1;
  }
  void TearDown() override {
    // Undo is cleared and the windows are closed while the test's own tables are still installed;
    // the saved tables come back after that.
    ClearScriptUndo();
    while (WindowPtr w = Open()) CloseActionsDialog(w);
    sbActions = savedTypes;
    sbActionCount = savedCount;
    sbIdevs = savedDevs;
    sbIdevCount = savedDevCount;
    BuilderWindowTest::TearDown();
  }
  // Walks the window list and gives the first window that has an actions record, or null. TearDown
  // repeats it until nothing is left to close.
  static WindowPtr Open() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetActionsWindow(w)) return w;
    return nullptr;
  }
  // DoActionsDialog answers -1 when the window is up; another answer becomes a null result here.
  // The message is copied because the call takes writable text.
  static ActionWindow* OpenFor(const char* path, const char* message = "") {
    std::string msg = message;
    if (DoActionsDialog(Ref(path), msg.data()) != -1) return nullptr;
    return GetActionsWindow(Open());
  }
  // Rows are numbered from 0, so the bottom of the data bounds is the number of rows.
  static short Rows(ActionWindow* w) { return (**w->list).dataBounds.bottom; }
  // Sets the state of each cell in both columns, so an earlier selection is cleared in the same
  // pass. Column 0 holds the conditions and column 1 the actions.
  static void Select(ActionWindow* w, Cell c) {
    for (short r = 0; r < Rows(w); r++)
      for (short h = 0; h < 2; h++) LSetSelect(r == c.v && h == c.h, Cell{r, h}, w->list);
  }
  // Runs ten passes of the main loop with the clock one tick further each time, so waiting events
  // and drawing get their turn.
  void Drain() {
    for (int k = 0; k < 10; ++k) {
      clock_test::AdvanceTicks(1);
      RealMainEvent(1, 0, 0);
    }
  }
  static Strings Names(const char* path) {
    Strings out;
    // Keeps the text before the '[', so "Beep[ 1 ]" gives "Beep". An expression without a '[' is
    // kept whole, since substr then runs to the end.
    for (const std::string& e : Expressions(path)) out.push_back(e.substr(0, e.find('[')));
    return out;
  }

  std::vector<TypeDesc> types;
  std::vector<InDevRec> devices;
  TypeDesc* savedTypes = nullptr;
  short savedCount = 0;
  InDevRec* savedDevs = nullptr;
  short savedDevCount = 0;
};

TEST_F(PairsTest, NewPairAppendsATripleAsOneStep) {
  OpenLines({"Ev::", "\tResponse:"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Rows(w), 0);
  AddConditionActionSet(w);
  const Strings exprs = Expressions("Ev>>Response");
  ASSERT_EQ(exprs.size(), 3u);
  // The names are compared up to the '[' alone, so what follows it does not matter to the test.
  EXPECT_EQ(exprs[0].substr(0, exprs[0].find('[')), BuilderString(_str_CONDITIONS));
  EXPECT_EQ(exprs[1], "=>");
  EXPECT_EQ(exprs[2].substr(0, exprs[2].find('[')), BuilderString(_str_ACTIONS));
  EXPECT_EQ(Rows(w), 1) << "read back at once";
  unsigned char undo[256] = {0};
  ASSERT_NE(CanScriptUndo(w->wind, undo), 0);
  // A single undo has to empty the attribute again; if the tokens had been added as separate
  // steps, some would remain.
  DoScriptUndo(w->wind);
  EXPECT_TRUE(Expressions("Ev>>Response").empty()) << "one step took all three tokens";
}

TEST_F(PairsTest, ThreeInputLinesAndOneCallTakeThreeRows) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: ^K1 ^K2 ^K3", "K1:: \"a\"", "\tInputType: Keyboard",
             "K2:: \"b\"", "\tInputType: Keyboard", "K3:: \"c\"", "\tInputType: Keyboard", "A1:: Beep[ 1 ]",
             "C2:: Never", "A2:: Beep[ 2 ] Wait[ 3 ]"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  // A pair takes as many rows as its longer side. The first has 3 conditions and 1 call, so rows 0
  // to 2; the second has 1 condition and 2 calls, so rows 3 and 4, which makes 5.
  ASSERT_EQ(w->pairs->count, 2);
  ConditionActionPair* first = GetPair(w, 0, nullptr);
  EXPECT_EQ(first->ccount, 3);
  EXPECT_EQ(first->acount, 1);
  ConditionActionPair* second = GetPair(w, 3, nullptr);
  EXPECT_EQ(second->ccount, 1) << "no input lines: one row showing Never";
  EXPECT_EQ(second->acount, 2);
  EXPECT_EQ(Rows(w), 5);
  short offset = -1;
  // The offset counts from the pair's own first row: row 2 less first row 0 gives 2.
  EXPECT_EQ(GetPair(w, 2, &offset), first);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(GetPair(w, 40, &offset), second) << "past the end: the last row";
  // The window gets time to draw before the screen is saved. The picture is not compared with
  // another; the test asks just that saving succeeds.
  Drain();
  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/pairs-dialog-732.png";
  EXPECT_EQ(SaveScreenPNG(png.c_str()), noErr);
}

TEST_F(PairsTest, ADamagedTripleIsDeletedOrRefused) {
  // Seven tokens: a sound triple, a triple whose middle token is "->" instead of "=>", and a lone
  // condition at the end.
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C1 \"->\" A1 C1", "C1:: Never", "A1:: Beep[ 1 ]", "BuilderData::"});
  // The answer for the message has to be set before the window is asked for, because the question
  // comes up during opening.
  answer() = MSG_CANCEL;
  seen().clear();
  char msg[] = "";
  EXPECT_EQ(DoActionsDialog(Ref("Ev>>Response"), msg), 0);
  EXPECT_EQ(Open(), nullptr) << "refused: no window";
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_ERR_IN_ACTION_DESC));
  // Refusing leaves the seven tokens as they were, so the same line serves for the second half of
  // the test.
  EXPECT_EQ(Expressions("Ev>>Response").size(), 7u);

  answer() = MSG_OK;  // "Delete"
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  // Deleting cuts at the start of the first damaged triple, so tokens 0 to 2 stay and 3 to 6 go,
  // the lone condition among them.
  EXPECT_EQ(w->pairs->count, 1);
  EXPECT_EQ(Expressions("Ev>>Response").size(), 3u) << "the damaged triple and every later token went";
}

TEST_F(PairsTest, DraggedCellsMoveATripleOrOneCall) {
  // The first pair has two calls and fills rows 0 and 1; the second pair is row 2. Cell{1, 1} is
  // therefore the Wait call, and dropping it before row 2 puts it at offset 0 of A2.
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: Never", "A1:: Beep[ 1 ] Wait[ 2 ]",
             "C2:: Never", "A2:: Beep[ 3 ]"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  // The second call of the first pair onto the second pair.
  MoveActionCell(w, Cell{1, 1}, 2);
  EXPECT_EQ(Names("A1"), (Strings{"Beep"}));
  EXPECT_EQ(Names("A2"), (Strings{"Wait", "Beep"})) << "at the offset dropped on";
  unsigned char undo[256] = {0};
  EXPECT_EQ(CanScriptUndo(w->wind, undo), 0) << "no undo step";
  // The window gets to take in the move before the next one. With one call left, the first pair is
  // row 0 and the second starts at row 1, which is the row the next move names.
  ActionsBackground(w->wind);
  // The first pair's condition onto the second pair: the triples swap.
  MoveActionCell(w, Cell{0, 0}, 1);
  // Position 0 holds the condition of the first triple and position 3 that of the second, so these
  // two show that the triples changed places.
  const Strings exprs = Expressions("Ev>>Response");
  ASSERT_EQ(exprs.size(), 6u);
  EXPECT_EQ(exprs[0], "C2");
  EXPECT_EQ(exprs[3], "C1");
}

TEST_F(PairsTest, DragsWorkBelowRow128) {
  Strings lines = {"Ev::"};
  std::string response = "\tResponse:";
  // The pairs share one condition but have an action list each, with a single call. Each pair is
  // thus one row, and row i belongs to list Ai.
  for (int i = 0; i < 140; i++) response += " C \"=>\" A" + std::to_string(i);
  lines.push_back(response);
  lines.push_back("C:: Never");
  for (int i = 0; i < 140; i++) lines.push_back("A" + std::to_string(i) + ":: Beep[ " + std::to_string(i) + " ]");
  OpenLines(lines);
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Rows(w), 140);
  // Both numbers are above 127; kept in a signed byte, 135 would come back as -121 and the move
  // would take the wrong row.
  w->listRec.itemMoved = 135;
  w->listRec.toBefore = 130;
  EXPECT_EQ(w->listRec.itemMoved, 135) << "the row numbers hold past 127";
  MoveActionCell(w, Cell{w->listRec.itemMoved, 1}, w->listRec.toBefore);
  // A135 held one call, so moving it leaves the list empty, and A130 then has its own call and the
  // moved one.
  EXPECT_TRUE(Expressions("A135").empty());
  EXPECT_EQ(Names("A130"), (Strings{"Beep", "Beep"}));
}

TEST_F(PairsTest, UntilMenusFollowTheCallsValue) {
  OpenLines({"T1::", "\tEvents: Ev E2", "Ev::", "\tResponse: C1 \"=>\" A1", "E2::", "C1:: Never",
             "A1:: Beep[ 1 ] Wait[ 2 ] Beep[ 3 ]", "BuilderData::", "\t\"TrialTypes In Script\": T1", "\tT1:",
             "\t\tObjectType:> TrialType", "\tEv:", "\t\tObjectType:> Event", "\t\tLinks:> T1", "\tE2:",
             "\t\tObjectType:> Event", "\t\tLinks:> T1"});
  struct Case {
    const char* until;
    short c1;
    short c2;
  };
  // The first number is the item expected in the main menu, the second that in its submenu. E2 is
  // submenu item 4, after trial end, the line and Ev. A name that is in neither menu gives 0 for
  // both.
  const Case cases[] = {{"TRIAL_END", C_END_OF, C_TRIAL_END}, {"FORCE_ALL", C_FORCE_ALL, 0}, {"E2", C_END_OF, 4},
                        {"Elsewhere", 0, 0}, {nullptr, C_DEFAULT, 0}};
  for (const Case& c : cases) {
    ActionWindow* w = OpenFor("Ev>>Response");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->c2menu, nullptr);
    EXPECT_EQ(CountMenuItems(w->c2menu), 4) << "trial end, a line, Ev and E2";
    // The entries stay as they are from one case to the next, so row 0 keeps the ActiveUntil
    // written last. The case without a value therefore uses row 1, whose call never gets one.
    if (c.until) {
      Select(w, Cell{0, 1});
      DoActionVisibles(w);
      ASSERT_NE(w->editRef, nullptr);
      EntryRef* attr = LocateOrCreateAttrib(w->editRef, "ActiveUntil");
      std::string v = c.until;
      SetOrAddATok(attr, 0, v.data());
      // The window takes in the changed value first, and the call is then selected again so that
      // the menus are set from it.
      ActionsBackground(w->wind);
      Select(w, Cell{0, 1});
      DoActionVisibles(w);
    } else {
      Select(w, Cell{1, 1});
      DoActionVisibles(w);
    }
    EXPECT_EQ(w->curC1menu, c.c1) << (c.until ? c.until : "none");
    EXPECT_EQ(w->curC2menu, c.c2) << (c.until ? c.until : "none");
    CloseActionsDialog(w->wind);
  }

  // A trial-level window has no event submenu.
  char trial[64];
  // The message is what makes the window a trial-level one. It is copied into a local buffer
  // because the call wants writable text.
  std::snprintf(trial, sizeof trial, "%s", BuilderString(_str_TRIAL));
  ASSERT_EQ(DoActionsDialog(Ref("Ev>>Response"), trial), -1);
  ActionWindow* t = GetActionsWindow(Open());
  EXPECT_EQ(t->c2menu, nullptr);
  EXPECT_EQ(t->c1ID, kTrialUntilMenuID);
}

TEST_F(PairsTest, TypedInstancesAreWrittenOnceAfterThePause) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1", "C1:: Never", "A1:: Beep[ 1 ]"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  Select(w, Cell{0, 1});
  DoActionVisibles(w);
  ASSERT_NE(w->editRef, nullptr);
  // The literal is split because a hex escape takes in all the hex digits after it: "\x013" would
  // be one character. As written, it is a length byte of 1 followed by '3'.
  Str255 p = "\x01" "3";
  SetDItemText(w->wind, kCaInstances, p);
  SetActiveInDialog(w->wind, kCaInstances);
  // Setting the text and making the field active writes nothing yet; the write waits for the
  // change event and the pause after it.
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances"), nullptr);
  // At the start of the clock too, where a second's count is still 0.
  ActionEdit(w->wind, edit_Changed, 0);
  ActionsBackground(w->wind);
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances"), nullptr) << "not before the pause";
  // Ticks are sixtieths of a second, so this is four seconds, longer than the pause the window
  // waits for.
  clock_test::AdvanceTicks(4 * 60);
  ActionsBackground(w->wind);
  ASSERT_NE(LocateAttrib(w->editRef, "Instances"), nullptr);
  // A zero here means that no typed value is waiting to be written.
  EXPECT_EQ(w->instEdit, 0u);
  // The version is kept and compared after four more seconds; the test takes a changed version as
  // the sign of a second write.
  const char version = LocateAttrib(w->editRef, "Instances")->entry->version[0];
  clock_test::AdvanceTicks(4 * 60);
  ActionsBackground(w->wind);
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances")->entry->version[0], version) << "written once";
}

TEST_F(PairsTest, ClearOfAConditionCellTakesItsTripleAndLeavesTheNamedEntries) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: Never", "A1:: Beep[ 1 ]", "C2:: Never",
             "A2:: Beep[ 2 ]"});
  const Strings before = Expressions("Ev>>Response");
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  // Both ends are tried: clearing row 1 removes the last triple and leaves C1, while clearing row
  // 0 removes the first and leaves C2.
  for (short row : {1, 0}) {
    SCOPED_TRACE(row);
    Select(w, Cell{row, 0});
    ActionEdit(w->wind, edit_Clear, 0);
    const Strings left = Expressions("Ev>>Response");
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], row == 0 ? "C2" : "C1");
    EXPECT_EQ(CountTokens(Ref("Ev>>Response")), 3);
    EXPECT_EQ(Values("C1"), (Strings{"Never"})) << "the named entries stay";
    EXPECT_EQ(Names("A2"), (Strings{"Beep"}));
    DoScriptUndo(w->wind);
    EXPECT_EQ(Expressions("Ev>>Response"), before);
    // After the undo, the undo state is dropped and the window takes in the restored line, so the
    // second round starts from the same two pairs as the first.
    ClearScriptUndo();
    ActionsBackground(w->wind);
  }
}

// The sides' value editors: a cell of the condition column opens its
// condition (once for a pair of several rows), a non-literal action list
// its link, each as the step "Change" only when the editor changed it.
class PairEditorsTest : public PairsTest {
 protected:
  void SetUp() override {
    PairsTest::SetUp();
    editedEntries.clear();
    editorAnswer = 1;
    // The name registered here has to match the dcod text set below, because that text is how the
    // sides find their editor.
    dialog_modules::UseDialogModules({"Conditions"}, FakeEditor);
    // The action set's default attribute names the editor of both sides.
    savedSet = actAttribTypes;
    sideAttrib = TypeAttribDesc{};
    std::snprintf(sideAttrib.cprompt, sizeof sideAttrib.cprompt, "%s", BuilderString(_str_DEFAULT_ATTRIB));
    std::snprintf(sideAttrib.dcod, sizeof sideAttrib.dcod, "Conditions");
    actAttribTypes.attribCount = 1;
    actAttribTypes.attribs = &sideAttrib;
  }
  void TearDown() override {
    dialog_modules::ForgetDialogModules();
    actAttribTypes = savedSet;
    PairsTest::TearDown();
  }
  void ClickItem(ActionWindow* w, short item) {
    // Moves the clock on by a second and a half, so that the click stands well apart from an
    // earlier press.
    clock_test::AdvanceTicks(90);
    input->Click(ItemCentre(w->wind, item), 0, TickCount() + 2, 1);
    DrainInput();
  }
  // Gives queued input up to 40 ticks, with three passes of the main loop in each. Five more
  // passes follow with the clock still, for work that the last event started.
  void DrainInput() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5; ++k) RealMainEvent(1, 0, 0);
  }
  // Presses the status pop-up (item 7) showing first item `current` and
  // lets go over first item `target`.
  void ChooseStatus(ActionWindow* w, short current, short target) {
    clock_test::AdvanceTicks(90);
    Rect r{};
    GetDItemRect(w->wind, kCaStatusLeft, &r);
    const Point press = ItemCentre(w->wind, kCaStatusLeft);
    const Point top = GlobalPoint(w->wind, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // Menu lines are 16 pixels high, and the list opens with the current item over the box. Going
    // from item 4 to item 1 gives -3 * 16 + 8 = -40, the middle of the line three above.
    const Point over{static_cast<short>(top.v + (target - current) * 16 + 8), static_cast<short>(top.h + 10)};
    // Press, move and release have rising times, so that the pop-up sees them as one drag.
    UInt32 at = TickCount() + 1;
    input->MouseDown(press, 0, at);
    input->MoveMouse(over, at + 4);
    input->MouseUp(over, at + 8);
    DrainInput();
  }
  // Asks whether an undo step exists without wanting its text, so no buffer is passed.
  static bool StepOffered(ActionWindow* w) { return CanScriptUndo(w->wind, nullptr) != 0; }
  LaterSteps later;
  TypeDesc savedSet{};
  TypeAttribDesc sideAttrib{};
};

TEST_F(PairEditorsTest, OpeningACellRunsItsSidesEditorOnceAsOneStep) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: ^K1 ^K2", "K1:: \"a\"", "\tInputType: Keyboard",
             "K2:: \"b\"", "\tInputType: Keyboard", "A1:: Beep[ 1 ]", "C2:: Never", "A2:: @Elsewhere",
             "Elsewhere:: 1"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  // C1 has two input lines and so two rows; the second pair adds one.
  ASSERT_EQ(Rows(w), 3);
  const Strings before = Expressions("C1");
  // Both rows of the first condition selected: one editor run.
  Select(w, Cell{0, 0});
  // Adds the second row to the selection instead of replacing it, so that two selected cells
  // belong to the same condition.
  LSetSelect(true, Cell{1, 0}, w->list);
  DoActionVisibles(w);
  ClickItem(w, kCaOpen);
  EXPECT_EQ(editedEntries, (Strings{"C1"}));
  EXPECT_EQ(Values("C1"), (Strings{"typed"}));
  ASSERT_TRUE(StepOffered(w));
  DoScriptUndo(w->wind);
  EXPECT_EQ(Expressions("C1"), before) << "one step took the edit back";

  // A cancelled editor leaves no step.
  ClearScriptUndo();
  // From here the editor answers as if cancelled. It still runs and is recorded, which is why the
  // count goes up to 2 while no step appears.
  editorAnswer = 0;
  ActionsBackground(w->wind);
  Select(w, Cell{0, 0});
  OpenSelectedCell(w);
  EXPECT_EQ(editedEntries.size(), 2u);
  EXPECT_FALSE(StepOffered(w));
  EXPECT_EQ(Expressions("C1"), before);

  // A non-literal action list asks for its link; a cancel changes nothing.
  bool asked = false;
  // The link browser keeps control until it is closed, so the key press must be planned before the
  // cell is opened. Command-period then cancels the browser.
  later.At(TickCount() + 3, [&] {
    asked = FrontWindow() != w->wind;
    input->PressKey(47, cmdKey, TickCount() + 2, 1);
  });
  // Row 2 is the second pair, and column 1 its action list A2, whose value is a link.
  Select(w, Cell{2, 1});
  OpenSelectedCell(w);
  EXPECT_TRUE(asked) << "the link browser came up";
  EXPECT_EQ(editedEntries.size(), 2u) << "no literal editor for a link";
  EXPECT_EQ(Expressions("A2"), (Strings{"@Elsewhere"}));
  EXPECT_FALSE(StepOffered(w));
}

TEST_F(PairEditorsTest, ANewStatusAsksForTheValueAndACancelLeavesTheSideAsItWas) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1", "C1:: @Keys", "Keys:: 1", "A1:: Beep[ 1 ]"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(GetPair(w, 0, nullptr)->cset, linkedStatus);
  Select(w, Cell{0, 0});
  DoActionVisibles(w);
  EXPECT_EQ(w->curSettingMenu, linkedStatus) << "the pair shows the condition's status";
  Rect r{};
  GetDItemRect(w->wind, kCaStatusLeft, &r);
  // The Dialog Manager hides an item by moving it 16384 pixels to the right, so a left edge below
  // 8192 means that the item is showing.
  ASSERT_LT(r.left, 8192) << "the status pair is shown with a selection";

  // The external item (4) to a literal value (1): the editor is cancelled.
  editorAnswer = 0;
  ChooseStatus(w, sm_external, sm_assigned);
  EXPECT_EQ(editedEntries, (Strings{"C1"}));
  // The new status is set before the editor asks for a value, so a cancel has to bring the link
  // back as well as drop the open step.
  EXPECT_EQ(Expressions("C1"), (Strings{"@Keys"})) << "the cancelled status was taken back";
  EXPECT_FALSE(StepOffered(w));
  EXPECT_EQ(next_undo_changes.list, nullptr) << "no step left open";

  editorAnswer = 1;
  // The record is looked up again instead of going on with the earlier pointer, and once more
  // after the next choice.
  w = GetActionsWindow(Open());
  Select(w, Cell{0, 0});
  DoActionVisibles(w);
  ChooseStatus(w, sm_external, sm_assigned);
  EXPECT_EQ(Values("C1"), (Strings{"typed"}));
  w = GetActionsWindow(Open());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetPair(w, 0, nullptr)->cset, assignedStatus) << "read back at once";
  ASSERT_TRUE(StepOffered(w));
  // One undo takes back both the changed status and the typed value, which leaves the original
  // link.
  DoScriptUndo(w->wind);
  EXPECT_EQ(Expressions("C1"), (Strings{"@Keys"}));
}

TEST_F(PairEditorsTest, NewFromTheEditMenuAddsACallAsTheStepCreate) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: Never", "A1:: Beep[ 1 ]", "C2:: Never",
             "A2:: @Elsewhere", "Elsewhere:: 1"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  Select(w, Cell{0, 1});
  // The chooser is modal and holds control inside ActionEdit, so the click on its OK button is
  // planned beforehand.
  later.At(TickCount() + 3, [&] {
    input->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), kGaOK), 0, TickCount() + 2, 1);
  });
  ActionEdit(w->wind, edit_New, 0);
  // OK is clicked without touching the pop-up, so the new call gets the first type, Beep.
  EXPECT_EQ(Names("A1"), (Strings{"Beep", "Beep"}));
  EXPECT_EQ(GetPair(w, 0, nullptr)->acount, 2) << "read back at once";
  unsigned char text[256] = {0};
  ASSERT_NE(CanScriptUndo(w->wind, text), 0);
  // The step's text is a Pascal string: text[0] is its length and the characters start at text +
  // 1.
  EXPECT_NE(std::string(reinterpret_cast<char*>(text + 1), text[0]).find("Create"), std::string::npos);
  DoScriptUndo(w->wind);
  EXPECT_EQ(Names("A1"), (Strings{"Beep"}));

  // A non-literal action list takes no call and leaves no step open.
  ClearScriptUndo();
  ActionsBackground(w->wind);
  // Row 1 is the second pair, whose action list is a link. No click is planned this time, since no
  // chooser should come up.
  Select(w, Cell{1, 1});
  ActionEdit(w->wind, edit_New, 0);
  EXPECT_EQ(Expressions("A2"), (Strings{"@Elsewhere"}));
  EXPECT_FALSE(StepOffered(w));
  EXPECT_EQ(next_undo_changes.list, nullptr);
}

}  // namespace
