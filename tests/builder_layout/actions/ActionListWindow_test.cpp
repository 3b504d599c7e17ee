// The action list window: rows of calls with their types' icons, Clear of
// exactly the selected call, the emptied list at the next idle pass,
// added and pasted calls selected as the last row, a call of no type that
// opens nothing, the Edit menu's New item while active, and the type
// lookups by name.
#include "builder_layout/actions/ActionListWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/actions/ActionScrap.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "builder_core/entry/SBxStrings.h"
#include "platform/clipboard/Scrap.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/Screen.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogItems.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// Fixture for the action list tests. It replaces the global action types with two of its own, Beep
// with one attribute and Wait with none, and puts the real ones back at the end. Tests open the
// window on one attribute, send it edit messages or clicks, and compare the script's calls with
// the rows read from the list cells. The script changes at once but the rows follow in the idle
// pass, so ActionsListBackground comes between an edit and a check of the rows.
class ActionListTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // The vectors get their full size before any address is taken from them. Growing one later
    // would leave the type records pointing at freed memory.
    attribs.assign(1, TypeAttribDesc{});
    types.assign(2, TypeDesc{});
    std::snprintf(types[0].name, sizeof types[0].name, "Beep");
    types[0].iconID = 301;
    types[0].attribCount = 1;
    types[0].attribs = attribs.data();
    std::snprintf(types[1].name, sizeof types[1].name, "Wait");
    types[1].iconID = 302;
    savedTypes = sbActions;
    savedCount = sbActionCount;
    sbActions = types.data();
    sbActionCount = 2;
    // The clipboard outlives a test, and a call left on it would enable Paste where a test expects
    // it disabled.
    ZeroScrap();
  }
  void TearDown() override {
    // The windows close while the fixture's types are still in place; the saved types return only
    // after that.
    ClearScriptUndo();
    while (WindowPtr w = Open()) CloseActionsListDialog(w);
    sbActions = savedTypes;
    sbActionCount = savedCount;
    if (editMenu) {
      DeleteMenu(kEditMenu);
      DisposeMenu(editMenu);
    }
    BuilderWindowTest::TearDown();
  }
  // Finds the first window that has an action list record. Null when there is none, which is what
  // ends the closing loop in TearDown.
  static WindowPtr Open() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetActionListWindow(w)) return w;
    return nullptr;
  }
  WindowPtr OpenFor(const char* path) {
    char msg[] = "";
    // -1 means that a new window was opened. A second call for the same attribute gives 0.
    EXPECT_EQ(DoActionsListDialog(Ref(path), msg), -1);
    return Open();
  }
  void Drain() {
    // Each turn moves the clock one tick and runs the event loop three times, for at most 40
    // ticks, so input that is never taken cannot hang the test.
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    // At least five more passes let late work finish, and up to 40 run while events are still
    // queued.
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  static ListHandle List(WindowPtr w) { return GetActionListWindow(w)->list; }
  // The rows count from 0, so the lower bound equals their number.
  static short Rows(WindowPtr w) { return (**List(w)).dataBounds.bottom; }
  static std::string RowText(WindowPtr w, short row) {
    char bytes[320];
    // The length goes in as the room in the buffer and comes back as the bytes the cell holds.
    short len = sizeof bytes;
    LGetCell(bytes, &len, Cell{row, 0}, List(w));
    // A cell holds four bytes of icon number and then the text. One of four bytes or fewer has no
    // text.
    return len > 4 ? std::string(bytes + 4) : "";
  }
  static SInt32 RowIcon(WindowPtr w, short row) {
    unsigned char bytes[320];
    short len = sizeof bytes;
    LGetCell(bytes, &len, Cell{row, 0}, List(w));
    // The icon number is stored high byte first: 0, 0, 1, 45 gives 256 + 45 = 301.
    return static_cast<SInt32>((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]);
  }
  static void Select(WindowPtr w, short row) {
    ListHandle list = List(w);
    // Every row is set or cleared, so just one stays selected. Row -1 matches none and clears the
    // selection.
    for (short r = 0; r < (**list).dataBounds.bottom; r++) LSetSelect(r == row, Cell{r, 0}, list);
  }
  static std::vector<short> Selected(WindowPtr w) {
    std::vector<short> rows;
    // The search starts at this cell, so the row must move on past each find, or the same one
    // would be found again without end.
    Cell c{0, 0};
    while (LGetSelect(true, &c, List(w))) rows.push_back(c.v++);
    return rows;
  }
  // Each call's name, in order.
  static Strings Calls(const char* path) {
    Strings out;
    // "Beep[440]" becomes "Beep". An expression without a bracket is kept whole.
    for (const std::string& e : Expressions(path)) out.push_back(e.substr(0, e.find('[')));
    return out;
  }

  std::vector<TypeDesc> types;
  std::vector<TypeAttribDesc> attribs;
  TypeDesc* savedTypes = nullptr;
  short savedCount = 0;
  MenuHandle editMenu = nullptr;
};

TEST_F(ActionListTest, RowsShowEachCallWithItsTypesIcon) {
  OpenLines({"Ev::", "\tDone: Beep[ 440 ] Wait[ 20 ] Shout[ 1 ]"});
  WindowPtr w = OpenFor("Ev>>Done");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Rows(w), 3);
  EXPECT_EQ(RowText(w, 0), "Beep[440]");
  EXPECT_EQ(RowIcon(w, 0), 301);
  EXPECT_EQ(RowIcon(w, 1), 302);
  EXPECT_EQ(RowIcon(w, 2), kNoActionIcon) << "Shout names no action type";
  EXPECT_EQ(RowText(w, 2), "Shout[1]");
  char msg[] = "";
  EXPECT_EQ(DoActionsListDialog(Ref("Ev>>Done"), msg), 0) << "one window per attribute";

  // A call of no type opens nothing and says nothing.
  Select(w, 2);
  // The button is enabled by hand, so the click reaches it whatever state the selection left it
  // in.
  EnableDItem(w, kAlOpen, 1);
  seen().clear();
  input->Click(ItemCentre(GetDialogFromWindow(w), kAlOpen), 0, TickCount() + 2, 1);
  Drain();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(FrontWindow(), w) << "no window opened";
  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/action-list-739.png";
  // This checks only that the picture could be saved; its content is compared with nothing.
  EXPECT_EQ(SaveScreenPNG(png.c_str()), noErr);

  // A type without attributes says so.
  Select(w, 1);
  EnableDItem(w, kAlOpen, 1);
  // The wait keeps this second click on the same button from counting as a double click.
  clock_test::AdvanceTicks(90);
  input->Click(ItemCentre(GetDialogFromWindow(w), kAlOpen), 0, TickCount() + 2, 1);
  Drain();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_ACTION_TAKES_NO_PARAMS));
}

TEST_F(ActionListTest, ClearRemovesExactlyTheSelectedCall) {
  OpenLines({"Ev::", "\tDone: Beep[ 1 ] Wait[ 2 ] Beep[ 3 ]"});
  WindowPtr w = OpenFor("Ev>>Done");
  // The two Beep calls differ in their argument, so the rows show which call went, and not just
  // that one did.
  Select(w, 1);
  ActionListEdit(w, edit_Clear, 0);
  EXPECT_EQ(Expressions("Ev>>Done").size(), 2u);
  ActionsListBackground(w);
  ASSERT_EQ(Rows(w), 2);
  EXPECT_EQ(RowText(w, 0), "Beep[1]");
  EXPECT_EQ(RowText(w, 1), "Beep[3]") << "the later call moved up";
  unsigned char undo[256] = {0};
  EXPECT_NE(CanScriptUndo(w, undo), 0) << "one step, Clear";
}

TEST_F(ActionListTest, ClearingTheOnlyCallEmptiesTheListAtTheNextIdlePass) {
  OpenLines({"Ev::", "\tDone: Beep[ 1 ]"});
  WindowPtr w = OpenFor("Ev>>Done");
  ASSERT_EQ(Rows(w), 1);
  Select(w, 0);
  ActionListEdit(w, edit_Clear, 0);
  EXPECT_EQ(Rows(w), 1) << "read back in the idle pass";
  ActionsListBackground(w);
  EXPECT_EQ(Rows(w), 0);
}

TEST_F(ActionListTest, PastedAndDuplicatedCallsBecomeTheSelectedLastRow) {
  OpenLines({"Ev::", "\tDone: Beep[ 440 \"x\" ]"});
  WindowPtr w = OpenFor("Ev>>Done");
  Select(w, 0);
  // The copied call has two arguments, one of them quoted, so the pasted row shows that both
  // survive the clipboard.
  ActionListEdit(w, edit_Copy, 0);
  EXPECT_TRUE(ClipboardHasAction());
  ActionListEdit(w, edit_Paste, 0);
  ActionsListBackground(w);
  ASSERT_EQ(Rows(w), 2);
  EXPECT_EQ(RowText(w, 1), "Beep[440 \"x\"]");
  EXPECT_EQ(Selected(w), (std::vector<short>{1}));
  // The paste moved the selection to row 1, so this duplicates the pasted call and the selection
  // moves on to row 2.
  ActionListEdit(w, edit_Duplicate, 0);
  ActionsListBackground(w);
  EXPECT_EQ(Calls("Ev>>Done"), (Strings{"Beep", "Beep", "Beep"}));
  EXPECT_EQ(Selected(w), (std::vector<short>{2}));

  // A paste without the flavor changes nothing.
  ZeroScrap();
  ActionListEdit(w, edit_Paste, 0);
  EXPECT_EQ(Expressions("Ev>>Done").size(), 3u);
}

TEST_F(ActionListTest, NewReadsNewActionWhileActiveAndTheMenuFollowsTheSelection) {
  OpenLines({"Ev::", "\tDone: Beep[ 1 ]"});
  editMenu = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\x04" "Edit"));
  for (int i = 1; i <= 18; i++) MyAppendMenu(editMenu, ("Item " + std::to_string(i)).c_str(), 0);
  InsertMenu(editMenu, 0);
  WindowPtr w = OpenFor("Ev>>Done");
  ActionListActivate(w, 1);
  Str255 text;
  GetMenuItemText(editMenu, EditNewItem, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "New Action");
  EXPECT_EQ(Selected(w), (std::vector<short>{0})) << "the rows read select the last";
  Select(w, -1);
  // The menu's handle travels in the message's integer argument, hence the cast.
  ActionListEdit(w, edit_EnableItems, reinterpret_cast<intptr_t>(editMenu));
  EXPECT_FALSE(IsMenuItemEnabled(editMenu, EditCopyItem)) << "no row selected";
  EXPECT_FALSE(IsMenuItemEnabled(editMenu, EditPasteItem)) << "no '!act' flavor";
  EXPECT_TRUE(IsMenuItemEnabled(editMenu, EditNewItem));
  EXPECT_FALSE(IsMenuItemEnabled(editMenu, EditImportItem));
  Select(w, 0);
  // Copy puts the call on the clipboard, and that is what enables Paste in the next check.
  ActionListEdit(w, edit_Copy, 0);
  ActionListEdit(w, edit_EnableItems, reinterpret_cast<intptr_t>(editMenu));
  EXPECT_TRUE(IsMenuItemEnabled(editMenu, EditCopyItem));
  EXPECT_TRUE(IsMenuItemEnabled(editMenu, EditPasteItem));
  ActionListActivate(w, 0);
  GetMenuItemText(editMenu, EditNewItem, text);
  EXPECT_NE(std::string(reinterpret_cast<char*>(text + 1), text[0]), "New Action");
}

TEST(ActionLookup, NamesMatchExactlyTheFirstType) {
  // The first and third names are equal and the second differs only in case, so the lookups show
  // both that the earlier of two equals wins and that case counts.
  std::vector<TypeDesc> types(3);
  std::snprintf(types[0].name, sizeof types[0].name, "Beep");
  types[0].iconID = 7;
  std::snprintf(types[1].name, sizeof types[1].name, "beep");
  types[1].iconID = 8;
  std::snprintf(types[2].name, sizeof types[2].name, "Beep");
  types[2].iconID = 9;
  TypeDesc* saved = sbActions;
  const short savedCount = sbActionCount;
  sbActions = types.data();
  sbActionCount = 3;
  char beep[] = "Beep", lower[] = "beep", upper[] = "BEEP";
  EXPECT_EQ(GetActionRecord(beep), &types[0]);
  EXPECT_EQ(GetIconForAction(lower), 8) << "case counts";
  EXPECT_EQ(GetIconForAction(upper), kNoActionIcon);
  // The globals must let go of the local vector before it is destroyed. There is no fixture here
  // to put them back.
  sbActions = saved;
  sbActionCount = savedCount;
}

}  // namespace
