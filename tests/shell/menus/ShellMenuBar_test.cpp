// The shell's own menus in the bar: the Apple menu's logo title, the
// keyword menus and the system Help menu at the end with the program's
// item, the custom options submenu, and the Delete key acting as Clear in
// a dialog's list.
#include <unistd.h>

#include <filesystem>

#include "MenuTestSupport.h"
#include "ResCompiler.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/lists/List.h"
#include "platform/menus/HelpMenu.h"
#include "platform/resources/Resources.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogLists.h"
#include "platform/files/FileChooser.h"

namespace {

using ShellMenuBarTest = MenuTest;

// Three builds of the bar are compared: a plain one, a second after ClearMenus, and a third with
// design mode on. The order matters, because the checks before line-up with design mode expect the
// Builder menu to exist but to be out of the bar.
TEST_F(ShellMenuBarTest, BarHoldsTheShellsMenusTheKeywordMenusAndTheHelpMenuLast) {
  SetUpMenus();
  MenuHandle apple = GetMenuHandle(kAppleMenu);
  ASSERT_NE(apple, nullptr);
  Str255 title;
  GetMenuTitle(apple, title);
  // Menu titles are Pascal strings, so title[0] is the length and the logo title is the single
  // character appleMark.
  EXPECT_EQ(title[0], 1);
  EXPECT_EQ(title[1], appleMark) << "the logo title";
  EXPECT_EQ(GetItemSubmenuID(apple, kAppleHelpItem), kHelpMenu);
  for (SInt16 id : std::initializer_list<SInt16>{216, 234, 235, 236, kHelpMenu, kOptionsMenu, kToolsMenu, kBuilderObjectsMenu})
    EXPECT_NE(GetMenuHandle(id), nullptr) << id;
  EXPECT_EQ(GetMenuHandle(kBuilderMenu), nullptr) << "only in design mode";
  EXPECT_NE(builderMenu, nullptr);

  MenuHandle help = GetMenuHandle(kSystemHelpMenu);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(CountMenuItems(help), 1);
  EXPECT_EQ(Text(help, 1), ConstantString(SHELL_MENU_NAMES, __smn_apphelp, "?"));
  Rect windowsTitle, helpTitle;
  // The menus are compared by where their titles are drawn, since finding a handle shows that a
  // menu is present but not where it stands.
  ASSERT_TRUE(GetMenuTitleRect(kWindowsMenu, &windowsTitle));
  ASSERT_TRUE(GetMenuTitleRect(kSystemHelpMenu, &helpTitle));
  EXPECT_LT(windowsTitle.left, helpTitle.left);

  ClearMenus();
  SetUpMenus();
  // A build that appended the item again would give a count of 2 here.
  EXPECT_EQ(CountMenuItems(GetMenuHandle(kSystemHelpMenu)), 1) << "the help item is added once";
  // The help item asks the help reader for its first chapter; with no
  // application resources and no help file in its folder nothing opens
  // (the chooser asking for the help file is cancelled).
  ScriptedFileChooser cancels;
  // Declared after `cancels`, so it is destroyed first and the chooser it points to outlives it.
  // It stays installed until the test ends.
  ScopedFileChooser asked(&cancels);
  WindowPtr before = FrontWindow();
  DoCommand(Cmd(kSystemHelpMenu, 1));
  EXPECT_EQ(HelpResource, 0);
  EXPECT_EQ(FrontWindow(), before);

  options.designModeOn = 1;
  ClearMenus();
  SetUpMenus();
  EXPECT_EQ(GetMenuHandle(kBuilderMenu), builderMenu);
  // Build menu items the builder core does not handle itself go to the
  // active builder window's handler; Objects items open the kind's list.
  static std::vector<short> handled;
  // The handler is a lambda without captures, so it can reach the vector only because that is
  // static. Being static, it also keeps its contents if the test is repeated in one process, hence
  // the clear.
  handled.clear();
  BuilderMenuItemHandler = [](short which) -> short {
    handled.push_back(which);
    return 1;
  };
  DoCommand(Cmd(kBuilderMenu, PutInViewItem));
  // The handler is a global, so it is taken out before the checks and no later command reaches
  // this lambda.
  BuilderMenuItemHandler = nullptr;
  EXPECT_EQ(handled, (std::vector<short>{PutInViewItem}));
  // An open Objects list is brought to the front.
  WindowPtr blocks = Window("Blocks");
  Window("Other");
  // "Other" was opened after "Blocks", so the front window has to change for the check below to
  // pass. The record is global and is set back to null right after the command.
  objProcRecs[1].wind = blocks;
  DoCommand(Cmd(kBuilderObjectsMenu, blocksInScript));
  objProcRecs[1].wind = nullptr;
  EXPECT_EQ(FrontWindow(), blocks);
}

// The first build has no keyword entry, so the submenu item is off and the menu is absent. After
// the entry naming "Opt" is added, a rebuild must supply both.
TEST_F(ShellMenuBarTest, CustomOptionsComeFromTheScriptsEntry) {
  SetUpMenus();
  EXPECT_FALSE(On(kOptionsMenu, CustomOptionsSubMenu));
  EXPECT_EQ(GetMenuHandle(kCustomOptionsMenu), nullptr);
  Entry("Exp", "1");
  MakeCurrent("Exp");
  Entry("Opt", "1");
  Entry(Kw(__sgc_op).c_str(), "Opt");
  ClearMenus();
  SetUpMenus();
  EXPECT_TRUE(On(kOptionsMenu, CustomOptionsSubMenu));
  MenuHandle custom = GetMenuHandle(kCustomOptionsMenu);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(CountMenuItems(custom), 1);
  // Choosing the item should record one dialog call, and its entry must refer to the same entry
  // that LocateEntry finds for "Opt".
  DoCommand(Cmd(kCustomOptionsMenu, 1));
  ASSERT_EQ(RecordedDialogCalls().size(), 1u);
  EXPECT_TRUE(ReferenceSameEntry(RecordedDialogCalls()[0].entry, LocateEntry(const_cast<char*>("Opt"))));
}

// M lists S and T, and each asks for a submenu of its own. The first gets 51; 52 is held by the
// menu inserted beforehand, so the second gets 53, and the menu at 52 must still be the same
// handle.
TEST_F(ShellMenuBarTest, SubmenuIdsPassOverAMenuAlreadyUsingOne) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  Entry("A", "1");
  Entry("S", "1\r" + Kw(__sgc_sm) + ": A");
  Entry("T", "1\r" + Kw(__sgc_sm) + ": A");
  Entry("M", "S T");
  Entry(Kw(__sgc_me).c_str(), "M");
  // The title is a Pascal string with its length byte written by hand; the escape ends at the O,
  // which is not a hex digit.
  MenuHandle other = NewMenu(52, reinterpret_cast<ConstStr255Param>("\x05Other"));
  // With hierMenu the menu joins the list without a title in the bar, yet its ID counts as used.
  InsertMenu(other, hierMenu);
  SetUpMenus();
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetItemSubmenuID(m, 1), 51);
  EXPECT_EQ(GetItemSubmenuID(m, 2), 53);
  EXPECT_EQ(GetMenuHandle(52), other);
  DisposeMenu(other);
}

// Supplies a dialog template from a resource file compiled into a temporary folder. The test body
// creates the dialog and the list and leaves them in the members, so that TearDown frees them even
// when an assertion stops the body early.
struct ListDialogTest : MenuTest {
  void SetUp() override {
    MenuTest::SetUp();
    std::string templ = (std::filesystem::temp_directory_path() / "shell_list_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    dir = mkdtemp(templ.data());
    const std::string text = R"(resource 'DLOG' 301
  bounds 100 100 260 340
  items 301
end
resource 'DITL' 301
  1 button 120 20 140 80 "OK"
  2 edit 20 20 36 180 "some text"
  3 user 50 20 110 200
end
)";
    std::vector<rescomp::CompiledResource> compiled;
    std::vector<std::string> errors;
    ASSERT_TRUE(rescomp::CompileDescription(text, "list.r", &compiled, &errors) &&
                rescomp::WriteResourceFile(dir + "/list.rsrc", compiled, &errors));
    ref = OpenResFilePath((dir + "/list.rsrc").c_str(), fsRdPerm);
    ASSERT_GT(ref, 0);
  }
  void TearDown() override {
    // The list goes before its dialog: it is unlinked, then disposed of while the window it draws
    // in still exists.
    if (list) {
      RemoveListLink(list);
      LDispose(list);
    }
    if (dialog) {
      DeregisterWindow(dialog);
      DisposeDialog(dialog);
    }
    CloseResFile(ref);
    UseResFile(resFile);
    // With an error_code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    MenuTest::TearDown();
  }
  std::string dir;
  SInt16 ref = -1;
  DialogPtr dialog = nullptr;
  ListHandle list = nullptr;
};

std::vector<short> editCodes;
// EditProc is a plain function pointer, so the codes go to a global. edit_Null is dropped to leave
// just the real commands for comparison.
void RecordEdit(WindowPtr, short code, intptr_t) {
  if (code != edit_Null) editCodes.push_back(code);
}

TEST_F(ListDialogTest, DeleteInAListActsAsClearAndInATextFieldGoesToTheField) {
  SetUpMenus();
  dialog = GetNewDialog(301, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(dialog, nullptr);
  WindowProcRec rec{};
  rec.autoEdit = 1;
  rec.hasLists = 1;
  rec.EditProc = RecordEdit;
  RegisterWindow(dialog, &rec);
  // A Rect runs top, left, bottom, right; these are the numbers of user item 3 in the template.
  Rect box{50, 20, 110, 200};
  list = CreateList(dialog, &box, 3, 1, 0, 16, nullptr, 0);
  ASSERT_NE(list, nullptr);
  LinkListInDialog(dialog, 3, list);
  // A Cell is vertical first, so {1, 0} is the second row of the first column.
  LSetSelect(true, Cell{1, 0}, list);  // row 1
  editCodes.clear();

  SetActiveInDialog(dialog, 3);
  EXPECT_EQ(HandleClearKey(1), 1);
  EXPECT_EQ(editCodes, (std::vector<short>{edit_Clear}));

  // Item 2 is the edit field. The result 0 leaves the key to the field, and the count stays at the
  // one Clear sent for the list.
  SetActiveInDialog(dialog, 2);
  EXPECT_EQ(HandleClearKey(1), 0) << "a text field deletes text itself";
  EXPECT_EQ(editCodes.size(), 1u);
}

}  // namespace
