// What the menus allow: the fixed rules by what is loaded, the rules
// during a run, enabling and check marks read from the script at most once
// per change of it, the graying under a modal dialog with a text field,
// and the Windows menu's list of windows.
#include <unistd.h>

#include <filesystem>

#include "MenuTestSupport.h"
#include "shell/console/Console.h"
#include "ResCompiler.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/resources/Resources.h"
#include "script/values/AttribLocation.h"

namespace {

using MenuEnablingTest = MenuTest;

// Goes through three states: nothing loaded, a script with a current experiment, and a project.
// SetAllMenusEnable is called after each change, as the menus do not follow `loadedState` by
// themselves.
TEST_F(MenuEnablingTest, FixedRulesFollowWhatIsLoaded) {
  SetUpMenus();
  EXPECT_FALSE(On(kFileMenu, CloseScriptItem));
  EXPECT_EQ(Text(GetMenuHandle(kFileMenu), OpenItem), ConstantString(SHELL_MENU_NAMES, __smn_open, "?"));
  for (SInt16 item : {RunItem, PracticeItem, BuildItem, RunWindowItem}) EXPECT_FALSE(On(kRunMenu, item)) << item;
  EXPECT_FALSE(On(kUtilitiesMenu, ScriptsItem));

  Entry("Exp", "1");
  MakeCurrent("Exp");
  SetAllMenusEnable();
  EXPECT_TRUE(On(kFileMenu, CloseScriptItem));
  // Open has a different text once something is loaded, though its place in the menu and its
  // command stay the same.
  EXPECT_EQ(Text(GetMenuHandle(kFileMenu), OpenItem), ConstantString(SHELL_MENU_NAMES, __smn_swicth, "?"));
  for (SInt16 item : {RunItem, PracticeItem, RunWindowItem}) EXPECT_TRUE(On(kRunMenu, item)) << item;
  EXPECT_FALSE(On(kRunMenu, BuildItem)) << "never enabled by the shell";
  EXPECT_FALSE(On(kUtilitiesMenu, ScriptsItem)) << "only with a project";
  loadedState = project_loaded;
  SetAllMenusEnable();
  EXPECT_TRUE(On(kUtilitiesMenu, ScriptsItem));
  EXPECT_EQ(Text(GetMenuHandle(kFileMenu), CloseScriptItem), ConstantString(SHELL_MENU_NAMES, __smn_clscr, "?"));
}

TEST_F(MenuEnablingTest, RunDisablesWhatMustNotHappenAndTheEndEnablesItAgain) {
  Entry("Exp", "1");
  MakeCurrent("Exp", project_loaded);
  SetUpMenus();
  struct Item {
    SInt16 menu, item;
  };
  // Item 0 stands for the menu as a whole, so the entry for the Run menu checks its title and not
  // an item.
  const Item items[] = {{kFileMenu, NewProjectItem}, {kFileMenu, OpenItem}, {kFileMenu, Revert}, {kFileMenu, 14},
                        {kFileMenu, Quit},           {kRunMenu, 0},         {kUtilitiesMenu, ScriptsItem},
                        {kUtilitiesMenu, SwitchItem}, {kUtilitiesMenu, ReinitItem}};
  // 0 starts the run's restrictions and 1 lifts them. Both calls also set `currentlyBuilding`, to
  // 1 and then back to 0.
  EnableMenusDuringRun(0);
  for (const Item& i : items) EXPECT_FALSE(On(i.menu, i.item)) << i.menu << " " << i.item;
  EXPECT_EQ(currentlyBuilding, 1) << "the console knows a run is on";
  EnableMenusDuringRun(1);
  for (const Item& i : items) EXPECT_TRUE(On(i.menu, i.item)) << i.menu << " " << i.item;
  EXPECT_EQ(currentlyBuilding, 0);
}

TEST_F(MenuEnablingTest, EntryNamedLikeAShellItemEnablesItFromTheScript) {
  Entry("Exp", "1");
  // Named after an item of the Windows menu, the entry governs that item by its Condition, here 0
  // for disabled.
  EntryRef* evaluator = Entry("Evaluator", "1\rCondition: 0");
  SetUpMenus();
  EXPECT_TRUE(On(kWindowsMenu, EvaluatorItem)) << "no experiment is current";
  MakeCurrent("Exp");
  // The first set-up ran without a current experiment and ignored the Condition. The menus are
  // cleared and built again so that the entry is looked at now that an experiment is current.
  ClearMenus();
  SetUpMenus();
  EXPECT_FALSE(On(kWindowsMenu, EvaluatorItem));

  // An entry without a Condition leaves its item enabled, so taking the attribute away is enough;
  // the menus are not rebuilt.
  KillAttribType(evaluator, "Condition");
  CheckMenusEnabled();
  EXPECT_TRUE(On(kWindowsMenu, EvaluatorItem)) << "enabled at the next check";
}

TEST_F(MenuEnablingTest, ScriptMenuTitleAndCheckMarksFollowTheirEntries) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  EntryRef* item = Entry("A", "1\rCheck: 1");
  EntryRef* menu = Entry("M", "A\rCondition: False");
  // The menu bar's entry lists M, which becomes the first script menu, ID 502, with A as its first
  // item. M's Condition governs the title and A's Check the mark.
  Entry(Kw(__sgc_me).c_str(), "M");
  SetUpMenus();
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(IsMenuItemEnabled(m, 0));
  SInt16 mark = 0;
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, checkMark);

  // Both attributes are turned round: False becomes yes, and the check of 1 becomes 0. The same
  // menu handle must show the new states after a check, without being built again.
  char yes[] = "yes";
  char zero[] = "0";
  SetAttribTok(menu, "Condition", 0, yes);
  SetAttribTok(item, "Check", 0, zero);
  CheckMenusEnabled();
  EXPECT_TRUE(IsMenuItemEnabled(m, 0));
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, noMark);
}

TEST_F(MenuEnablingTest, ScriptIsReadOncePerChangeOfIt) {
  Entry("Exp", "1");
  MakeCurrent("Exp");
  Entry("Evaluator", "1\rCondition: 0");
  SetUpMenus();
  ASSERT_FALSE(On(kWindowsMenu, EvaluatorItem));
  // Enabling the item by hand contradicts the script's Condition of 0. If the next check read the
  // entry again it would gray the item, so an item that stays enabled shows that nothing was read.
  EnableMenuItem(GetMenuHandle(kWindowsMenu), EvaluatorItem);
  CheckMenusEnabled();
  EXPECT_TRUE(On(kWindowsMenu, EvaluatorItem)) << "the script has not changed: not read again";
  // -1 matches no version seen so far, so this check gets past the test for a changed script. The
  // item still stays as it is, because the entry itself has not changed since it was last read.
  lastCheckGenVersion = -1;
  CheckMenusEnabled();
  EXPECT_TRUE(On(kWindowsMenu, EvaluatorItem)) << "the entry has not changed either";
}

// Builds a small resource file with two dialogs and opens it beside the fixture's own. Dialog 300
// has a text field as item 2; dialog 302 has just a button. They give the two cases ModalizeMenus
// must tell apart: with and without a place for typed text.
struct ModalTest : MenuTest {
  void SetUp() override {
    MenuTest::SetUp();
    std::string templ = (std::filesystem::temp_directory_path() / "shell_modal_XXXXXX").string();
    dir = mkdtemp(templ.data());
    const std::string text = R"(resource 'DLOG' 300
  bounds 100 100 200 300
  items 300
end
resource 'DITL' 300
  1 button 60 20 80 80 "OK"
  2 edit 20 20 36 180 "text"
end
resource 'DLOG' 302
  bounds 100 100 200 300
  items 302
end
resource 'DITL' 302
  1 button 60 20 80 80 "OK"
end
)";
    std::vector<rescomp::CompiledResource> compiled;
    std::vector<std::string> errors;
    // The description is compiled and written to disk first, since GetNewDialog reads its dialogs
    // from an open resource file.
    ASSERT_TRUE(rescomp::CompileDescription(text, "modal.r", &compiled, &errors) &&
                rescomp::WriteResourceFile(dir + "/modal.rsrc", compiled, &errors));
    ref = OpenResFilePath((dir + "/modal.rsrc").c_str(), fsRdPerm);
    ASSERT_GT(ref, 0);
  }
  void TearDown() override {
    // The dialog goes before the file its resources came from. UseResFile then makes the base
    // fixture's file current again, and the folder is removed once nothing in it is open.
    if (dialog) DisposeDialog(dialog);
    CloseResFile(ref);
    UseResFile(resFile);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    MenuTest::TearDown();
  }
  std::string dir;
  SInt16 ref = -1;
  DialogPtr dialog = nullptr;
};

TEST_F(ModalTest, DialogWithATextFieldLeavesOnlyTheTextItemsAndRestoringGivesStatesBack) {
  SetUpMenus();
  ASSERT_FALSE(On(kRunMenu, RunItem));
  // The whole Run menu is disabled beforehand, so that the end of the test can tell restored
  // states from everything simply being enabled.
  DisableMenuItem(GetMenuHandle(kRunMenu), 0);
  // A window pointer of -1 asks for the new dialog in front of all other windows.
  dialog = GetNewDialog(300, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(dialog, nullptr);
  // Item 2 is the text field. The range 0 to 32767 reaches past the end of its text and so selects
  // all of it, which gives the dialog a focus for the Edit items.
  SelectDialogItemText(dialog, 2, 0, 32767);
  ModalizeMenus(1);
  EXPECT_EQ(menusGrayed, 1);
  EXPECT_EQ(editEnabled, 1);
  for (SInt16 menu : {kFileMenu, kRunMenu, kUtilitiesMenu, kWindowsMenu}) EXPECT_FALSE(On(menu, 0)) << menu;
  EXPECT_TRUE(On(kEditMenu, 0));
  for (SInt16 item : {EditCutItem, EditCopyItem, EditPasteItem, EditClearItem, EditSelectAll})
    EXPECT_TRUE(On(kEditMenu, item)) << item;
  EXPECT_TRUE(On(kAppleMenu, kAboutItem));
  EXPECT_FALSE(On(kAppleMenu, kAppleHelpItem));
  EXPECT_FALSE(On(kAppleMenu, kBugReportItem));
  // MenuKey returns 0 when no enabled item has the key, so the shortcut is shut off together with
  // the menu.
  EXPECT_EQ(MenuKey('q'), 0) << "Quit is not reachable";

  ModalizeMenus(0);
  EXPECT_EQ(menusGrayed, 0);
  EXPECT_TRUE(On(kFileMenu, 0));
  EXPECT_FALSE(On(kRunMenu, 0)) << "disabled before, disabled after";
  EXPECT_TRUE(On(kAppleMenu, kAppleHelpItem));
}

TEST_F(MenuEnablingTest, SaveItemsFollowTheUnsavedChanges) {
  SetUpMenus();
  const SInt16 here = ConfigHere;
  // Both passes go from no changes to changes and back. Save As is enabled in either case, while
  // Save depends on ConfigHere.
  for (SInt16 own : {SInt16{1}, SInt16{0}}) {
    ConfigHere = own;
    UndirtyMenus();
    // Save As is disabled by hand so that DirtyMenus has to enable it, and the check cannot pass
    // on a state left from before.
    DisableMenuItem(GetMenuHandle(kFileMenu), SaveAs);
    // The return value is the new state: 1 for unsaved changes here and 0 from UndirtyMenus below.
    EXPECT_EQ(DirtyMenus(), 1);
    EXPECT_EQ(On(kFileMenu, Save), own == 1) << "Save needs a file of the script's own";
    EXPECT_TRUE(On(kFileMenu, SaveAs));
    EXPECT_EQ(UndirtyMenus(), 0);
    EXPECT_FALSE(On(kFileMenu, Save));
  }
  ConfigHere = here;
}

TEST_F(MenuEnablingTest, TheFixedRulesLeaveTheFrontEditorsFileItemsAlone) {
  // The rules run again while a text is in front (a shell request in the
  // idle pass sets the menus up anew); its Save and Save As must stay.
  SetUpMenus();
  DoCommand(Cmd(kFileMenu, NewFileItem));
  WindowPtr text = FrontWindow();
  ASSERT_NE(EditorOf(text), nullptr);
  // No events are handled in this test, so the activation that hands the file items to the editor
  // is called directly; 1 activates and the 0 further down deactivates.
  WindowProcs(text)->ActivateProc(text, 1);
  const std::string saveFile = ConstantString(SHELL_MENU_NAMES, __smn_sf, "?");
  const struct {
    const char* what;
    short state;
    short current;
  } cases[] = {{"nothing loaded", none_loaded, 0},
               {"a script without a current experiment", script_loaded, 0},
               {"a project without one", project_loaded, 0},
               {"an experiment current", script_loaded, 1}};
  for (const auto& c : cases) {
    // Adds the case's name to any failure inside the loop, since the checks themselves read the
    // same for all four.
    SCOPED_TRACE(c.what);
    loadedState = c.state;
    CurrentInChange = c.current;
    // Sets up the menus again over the existing ones, without ClearMenus, while the editor's
    // window stays in front.
    SetUpMenus();
    EXPECT_TRUE(On(kFileMenu, Save)) << "an untitled text can always be saved";
    EXPECT_TRUE(On(kFileMenu, SaveAs));
    EXPECT_EQ(Text(GetMenuHandle(kFileMenu), Save), saveFile);
    EXPECT_TRUE(On(kFileMenu, PrintItem));
  }
  // Behind another window the items serve the script again.
  WindowProcs(text)->ActivateProc(text, 0);
  EXPECT_FALSE(On(kFileMenu, Save)) << "the script has nothing to save";
  editor_test::CloseAllEditors();
}

TEST_F(ModalTest, DialogWithoutAFocusGraysTheEditMenuToo) {
  SetUpMenus();
  // This dialog has a button and no text field, so there is nothing the Edit items could act on.
  dialog = GetNewDialog(302, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(dialog, nullptr);
  ModalizeMenus(1);
  EXPECT_EQ(editEnabled, 0);
  EXPECT_FALSE(On(kEditMenu, 0));
  EXPECT_TRUE(On(kAppleMenu, kAboutItem));
  ModalizeMenus(0);
  EXPECT_TRUE(On(kEditMenu, 0)) << "the Edit menu's own state comes back";
}

TEST_F(MenuEnablingTest, WindowsMenuListsWindowsAfterASeparator) {
  SetUpMenus();
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  ASSERT_NE(menu, nullptr);
  const SInt16 base = CountMenuItems(menu);
  // Close is the last fixed item, so whatever lies beyond `base` was added for windows.
  ASSERT_EQ(base, CloseItem);
  WindowPtr one = Window("One");
  WindowPtr two = Window("Two");
  AddWindowToMenu(one);
  // The first window brings two items, the separator and its own name. The second adds its name
  // alone.
  ASSERT_EQ(CountMenuItems(menu), kFirstListedWindow);
  EXPECT_FALSE(IsMenuItemEnabled(menu, kWindowSeparator));
  EXPECT_EQ(Text(menu, kFirstListedWindow), "One");
  AddWindowToMenu(two);
  EXPECT_EQ(Text(menu, kFirstListedWindow + 1), "Two");

  // A listed window's item brings that window to the front, the position in the list choosing
  // which one.
  DoCommand(Cmd(kWindowsMenu, kFirstListedWindow));
  EXPECT_EQ(FrontWindow(), one);
  DoCommand(Cmd(kWindowsMenu, kFirstListedWindow + 1));
  EXPECT_EQ(FrontWindow(), two);

  // The first byte is the title's length. A hexadecimal escape takes in all hex digits that
  // follow, so this form works because T and U are not among them; a title starting with A to F
  // would need the string split.
  SetWTitle(two, reinterpret_cast<ConstStr255Param>("\x03Two"));
  // In an item description passed to AppendMenu, '!' would set a mark and vanish from the text.
  // The title must appear in the menu unchanged, with all five characters.
  SetWTitle(one, reinterpret_cast<ConstStr255Param>("\x05Uno!?"));
  ChangeWindowMenuName(one);
  EXPECT_EQ(Text(menu, kFirstListedWindow), "Uno!?");

  RemoveWindowFromMenu(one);
  EXPECT_EQ(Text(menu, kFirstListedWindow), "Two");
  // This window has already left the menu. Removing it again must not take another window's item
  // instead.
  RemoveWindowFromMenu(one);
  RemoveWindowFromMenu(two);
  EXPECT_EQ(CountMenuItems(menu), base) << "the separator goes with the last window";
}

TEST_F(MenuEnablingTest, IconifyItemReadsDeiconifyForAnIconWindow) {
  SetUpMenus();
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  WindowPtr w = Window("W");
  CheckMenusEnabled();
  EXPECT_EQ(Text(menu, IconifyItem), "Iconify");
  EXPECT_TRUE(IsMenuItemEnabled(menu, CloseItem));
  DoCommand(Cmd(kWindowsMenu, IconifyItem));
  EXPECT_FALSE(IsWindowVisible(w));
  // The item's text is brought up to date by the check, which looks at the window the command has
  // just hidden.
  CheckMenusEnabled();
  EXPECT_EQ(Text(menu, IconifyItem), "Deiconify");
  // The same item undoes itself: on a hidden window it shows the window again.
  DoCommand(Cmd(kWindowsMenu, IconifyItem));
  EXPECT_TRUE(IsWindowVisible(w));
}

}  // namespace
