// The condition/action pairs window: a new pair as one step, rows of
// conditions with several input lines, "Never" for a condition without
// lines, a damaged triple deleted or refused, moves of triples and calls
// (also below row 128), the until menus of event- and trial-level windows
// and the delayed Instances write.
#include "builder_layout/actions/ConditionActionWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "foundations/messages/Messages.h"
#include "platform/screen/Screen.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

void SetP(char* field, const char* text) {
  field[0] = static_cast<char>(std::strlen(text));
  std::memcpy(field + 1, text, std::strlen(text));
}

class PairsTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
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
    ClearScriptUndo();
    while (WindowPtr w = Open()) CloseActionsDialog(w);
    sbActions = savedTypes;
    sbActionCount = savedCount;
    sbIdevs = savedDevs;
    sbIdevCount = savedDevCount;
    BuilderWindowTest::TearDown();
  }
  static WindowPtr Open() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetActionsWindow(w)) return w;
    return nullptr;
  }
  static ActionWindow* OpenFor(const char* path, const char* message = "") {
    std::string msg = message;
    if (DoActionsDialog(Ref(path), msg.data()) != -1) return nullptr;
    return GetActionsWindow(Open());
  }
  static short Rows(ActionWindow* w) { return (**w->list).dataBounds.bottom; }
  static void Select(ActionWindow* w, Cell c) {
    for (short r = 0; r < Rows(w); r++)
      for (short h = 0; h < 2; h++) LSetSelect(r == c.v && h == c.h, Cell{r, h}, w->list);
  }
  void Drain() {
    for (int k = 0; k < 10; ++k) {
      clock_test::AdvanceTicks(1);
      RealMainEvent(1, 0, 0);
    }
  }
  static Strings Names(const char* path) {
    Strings out;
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
  EXPECT_EQ(exprs[0].substr(0, exprs[0].find('[')), BuilderString(_str_CONDITIONS));
  EXPECT_EQ(exprs[1], "=>");
  EXPECT_EQ(exprs[2].substr(0, exprs[2].find('[')), BuilderString(_str_ACTIONS));
  EXPECT_EQ(Rows(w), 1) << "read back at once";
  unsigned char undo[256] = {0};
  ASSERT_NE(CanScriptUndo(w->wind, undo), 0);
  DoScriptUndo(w->wind);
  EXPECT_TRUE(Expressions("Ev>>Response").empty()) << "one step took all three tokens";
}

TEST_F(PairsTest, ThreeInputLinesAndOneCallTakeThreeRows) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C2 \"=>\" A2", "C1:: ^K1 ^K2 ^K3", "K1:: \"a\"", "\tInputType: Keyboard",
             "K2:: \"b\"", "\tInputType: Keyboard", "K3:: \"c\"", "\tInputType: Keyboard", "A1:: Beep[ 1 ]",
             "C2:: Never", "A2:: Beep[ 2 ] Wait[ 3 ]"});
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->pairs->count, 2);
  ConditionActionPair* first = GetPair(w, 0, nullptr);
  EXPECT_EQ(first->ccount, 3);
  EXPECT_EQ(first->acount, 1);
  ConditionActionPair* second = GetPair(w, 3, nullptr);
  EXPECT_EQ(second->ccount, 1) << "no input lines: one row showing Never";
  EXPECT_EQ(second->acount, 2);
  EXPECT_EQ(Rows(w), 5);
  short offset = -1;
  EXPECT_EQ(GetPair(w, 2, &offset), first);
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(GetPair(w, 40, &offset), second) << "past the end: the last row";
  Drain();
  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/pairs-dialog-732.png";
  EXPECT_EQ(SaveScreenPNG(png.c_str()), noErr);
}

TEST_F(PairsTest, ADamagedTripleIsDeletedOrRefused) {
  OpenLines({"Ev::", "\tResponse: C1 \"=>\" A1 C1 \"->\" A1 C1", "C1:: Never", "A1:: Beep[ 1 ]", "BuilderData::"});
  answer() = MSG_CANCEL;
  seen().clear();
  char msg[] = "";
  EXPECT_EQ(DoActionsDialog(Ref("Ev>>Response"), msg), 0);
  EXPECT_EQ(Open(), nullptr) << "refused: no window";
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_ERR_IN_ACTION_DESC));
  EXPECT_EQ(Expressions("Ev>>Response").size(), 7u);

  answer() = MSG_OK;  // "Delete"
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pairs->count, 1);
  EXPECT_EQ(Expressions("Ev>>Response").size(), 3u) << "the damaged triple and every later token went";
}

TEST_F(PairsTest, DraggedCellsMoveATripleOrOneCall) {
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
  ActionsBackground(w->wind);
  // The first pair's condition onto the second pair: the triples swap.
  MoveActionCell(w, Cell{0, 0}, 1);
  const Strings exprs = Expressions("Ev>>Response");
  ASSERT_EQ(exprs.size(), 6u);
  EXPECT_EQ(exprs[0], "C2");
  EXPECT_EQ(exprs[3], "C1");
}

TEST_F(PairsTest, DragsWorkBelowRow128) {
  Strings lines = {"Ev::"};
  std::string response = "\tResponse:";
  for (int i = 0; i < 140; i++) response += " C \"=>\" A" + std::to_string(i);
  lines.push_back(response);
  lines.push_back("C:: Never");
  for (int i = 0; i < 140; i++) lines.push_back("A" + std::to_string(i) + ":: Beep[ " + std::to_string(i) + " ]");
  OpenLines(lines);
  ActionWindow* w = OpenFor("Ev>>Response");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Rows(w), 140);
  w->listRec.itemMoved = 135;
  w->listRec.toBefore = 130;
  EXPECT_EQ(w->listRec.itemMoved, 135) << "the row numbers hold past 127";
  MoveActionCell(w, Cell{w->listRec.itemMoved, 1}, w->listRec.toBefore);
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
  const Case cases[] = {{"TRIAL_END", C_END_OF, C_TRIAL_END}, {"FORCE_ALL", C_FORCE_ALL, 0}, {"E2", C_END_OF, 4},
                        {"Elsewhere", 0, 0}, {nullptr, C_DEFAULT, 0}};
  for (const Case& c : cases) {
    ActionWindow* w = OpenFor("Ev>>Response");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->c2menu, nullptr);
    EXPECT_EQ(CountMenuItems(w->c2menu), 4) << "trial end, a line, Ev and E2";
    if (c.until) {
      Select(w, Cell{0, 1});
      DoActionVisibles(w);
      ASSERT_NE(w->editRef, nullptr);
      EntryRef* attr = LocateOrCreateAttrib(w->editRef, "ActiveUntil");
      std::string v = c.until;
      SetOrAddATok(attr, 0, v.data());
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
  Str255 p = "\x01" "3";
  SetDItemText(w->wind, kCaInstances, p);
  SetActiveInDialog(w->wind, kCaInstances);
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances"), nullptr);
  // At the start of the clock too, where a second's count is still 0.
  ActionEdit(w->wind, edit_Changed, 0);
  ActionsBackground(w->wind);
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances"), nullptr) << "not before the pause";
  clock_test::AdvanceTicks(4 * 60);
  ActionsBackground(w->wind);
  ASSERT_NE(LocateAttrib(w->editRef, "Instances"), nullptr);
  EXPECT_EQ(w->instEdit, 0u);
  const char version = LocateAttrib(w->editRef, "Instances")->entry->version[0];
  clock_test::AdvanceTicks(4 * 60);
  ActionsBackground(w->wind);
  EXPECT_EQ(LocateAttrib(w->editRef, "Instances")->entry->version[0], version) << "written once";
}

}  // namespace
