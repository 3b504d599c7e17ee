// The editor's command table and the current-script window: which window
// is the script's, when it is live, and how reloads re-mark the windows.
#include "editor/commands/EditorCommands.h"

#include "editor/live/LiveTestSupport.h"
#include "shell/menus/Commands.h"

namespace {

// Packs the menu into the high 16 bits and the item into the low ones: menu 216, item 1 is
// 0x00D80001. Items must not be negative, or their sign bits would overwrite the menu.
constexpr SInt32 Cmd(SInt16 menu, SInt16 item) { return (static_cast<SInt32>(menu) << 16) | item; }

class CommandsTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    keywords = NewMenu(216, PStr("Keywords"));
    AppendMenuItemText(keywords, PStr("Beep"));
    InsertMenu(keywords, -1);
  }
  void TearDown() override {
    // The menu leaves the menu list before its handle is disposed of, so the list does not keep a
    // dead handle.
    DeleteMenu(216);
    DisposeMenu(keywords);
    LiveTest::TearDown();
  }
  MenuHandle keywords = nullptr;
  // The script opened plain (interactive editing off) with its window.
  WindowPtr OpenPlain(const std::string& body, const std::string& name = "exp.txt") {
    Make(name, Header() + body);
    FileRec rec = App(name);
    script = OpenScript(&rec, 200000);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a window.
    EXPECT_NE(script, nullptr);
    loadedState = script_loaded;
    CurrentInChange = 1;
    // Opened after the script is loaded, so there is a current script for the window to be matched
    // with.
    return OpenEditor(&rec, E_STANDARD, 0, 0);
  }
  // Passes no key character, so the command number decides. A result of 1 means the editor handled
  // it, 0 that it is left to the caller.
  static short Run(WindowPtr w, SInt32 command) { return EditorCommand(0, w, command, nullptr); }
};

TEST_F(CommandsTest, CommandNOpensANewUntitledText) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  const SInt16 before = editWindowsList->count;
  EXPECT_EQ(EditorCommand('n', w, 0, nullptr), 1);
  EXPECT_EQ(editWindowsList->count, before + 1);
  EXPECT_EQ(EditorCommand('q', w, 0, nullptr), 0);
}

TEST_F(CommandsTest, CaseChangesOnlyTheAsciiLetters) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  // 0x8A and 0xE9 lie above ASCII and must stay as they are. '{' is 0x7B, right after 'z' at 0x7A,
  // and catches a range that reaches one too far.
  const std::string mixed = std::string("ab\x8a\xe9Z{") + "z";
  SetText(w, mixed);
  Select(w, 0, static_cast<int32_t>(mixed.size()));
  EXPECT_EQ(Run(w, Cmd(kToolsMenu, 13)), 1);
  EXPECT_EQ(Text(w), std::string("AB\x8a\xe9Z{") + "Z");
  // Selected again so that the second change does not depend on what the first left selected.
  Select(w, 0, static_cast<int32_t>(mixed.size()));
  EXPECT_EQ(Run(w, Cmd(kToolsMenu, 14)), 1);
  EXPECT_EQ(Text(w), std::string("ab\x8a\xe9z{") + "z");
}

TEST_F(CommandsTest, AKeywordMenuItemInsertsItsTextAndUndoTakesItBack) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  SetText(w, "x y");
  // A caret at offset 2 sits between the space and the y, so "Beep" goes in there, with no space
  // added around it.
  Select(w, 2, 2);
  EXPECT_EQ(Run(w, Cmd(216, 1)), 1);
  EXPECT_EQ(Text(w), "x Beepy");
  EXPECT_EQ(editorUndo->type, undo_function);
  EXPECT_EQ(Run(w, Cmd(kEditMenu, EditUndoItem)), 1);
  EXPECT_EQ(Text(w), "x y");
}

TEST_F(CommandsTest, CommandsTheEditorLeavesToTheShell) {
  WindowPtr w = Untitled();
  WindowPtr message = EditorMsg("Trials", "t\r", nullptr, 0);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(message, nullptr);
  struct {
    WindowPtr wind;
    SInt32 command;
  } cases[] = {
      {w, Cmd(51, 1)},                             // a script submenu runs its dialog
      {w, Cmd(240, 1)},                            // past the keyword menus
      {w, Cmd(kFileMenu, NewFileItem)},            // outside 7..16
      {message, Cmd(kFileMenu, Save)},             // Save in a message window saves the script
      {w, Cmd(kUtilitiesMenu, ShowChangesItem)},
      {w, Cmd(kWindowsMenu, HelpItem)},            // no selection: the shell's help
  };
  // The command is printed in hex so that a failure shows menu and item apart: f00001 is menu 240
  // (0xF0), item 1.
  for (const auto& c : cases) EXPECT_EQ(Run(c.wind, c.command), 0) << std::hex << c.command;
}

TEST_F(CommandsTest, RevertOfAnUnchangedWindowReloadsWithoutAsking) {
  Make("t.txt", "abc");
  WindowPtr w = Open("t.txt");
  ASSERT_NE(w, nullptr);
  // The file changes on disk while the window stays unedited, so the new text can only come from
  // reading the file again.
  Make("t.txt", "new");
  Answering answers({});
  EXPECT_EQ(Run(w, Cmd(kFileMenu, Revert)), 1);
  EXPECT_EQ(Text(w), "new");
  EXPECT_TRUE(Answering::Asked().empty());
}

// Wrapping follows the option in every window but the script's and help.
TEST_F(CommandsTest, WrappingLeavesTheScriptsWindowBreakingAtReturns) {
  WindowPtr current = OpenPlain("A:: 1\r");
  WindowPtr other = Untitled();
  ASSERT_NE(current, nullptr);
  ASSERT_NE(other, nullptr);
  // The command toggles the option, so the test starts it from a known value. A newline setting of
  // 0 means the text wraps; non-zero means it breaks at returns.
  options.teWrapDefault = 0;
  EXPECT_EQ(Run(other, Cmd(kToolsMenu, 4)), 1);
  EXPECT_EQ(options.teWrapDefault, 1);
  EXPECT_EQ(MTEGetNewline(EditorText(other)), 0);
  EXPECT_NE(MTEGetNewline(EditorText(current)), 0);
  EXPECT_EQ(Run(other, Cmd(kToolsMenu, 4)), 1);
  EXPECT_NE(MTEGetNewline(EditorText(other)), 0);
  options.teWrapDefault = 0;
}

TEST_F(CommandsTest, GoingLiveOverUnsavedEditsAsksFirst) {
  WindowPtr w = OpenPlain("A:: 1\r");
  ASSERT_NE(w, nullptr);
  // As these tests read it, isCurScript is 0 for an ordinary window, 1 for the current script's
  // window opened plain and 2 for the live one. scriptWind names the window while it is live and
  // is null otherwise.
  ASSERT_EQ(EditorOf(w)->isCurScript, 1);
  EXPECT_EQ(FindCurrentScriptWindow(), w);
  Select(w, 0, 0);
  Type(w, "zz");
  {
    // Cancelling must change nothing: the option stays off, the window stays plain and the typed
    // "zz" is still there.
    Answering answers({MSG_CANCEL});
    EXPECT_EQ(Run(w, Cmd(kToolsMenu, 1)), 1);
    ASSERT_FALSE(Answering::Asked().empty());
    EXPECT_EQ(Answering::Asked()[0], ConstantString(ZYM_SHELL_MESSAGES, __sgm_contsrep, ""));
  }
  EXPECT_EQ(options.interactiveEdit, 0);
  EXPECT_EQ(EditorOf(w)->isCurScript, 1);
  EXPECT_EQ(Text(w).substr(0, 2), "zz");
  {
    Answering answers({MSG_OK});
    EXPECT_EQ(Run(w, Cmd(kToolsMenu, 1)), 1);
  }
  EXPECT_EQ(options.interactiveEdit, 1);
  EXPECT_EQ(EditorOf(w)->isCurScript, 2);
  EXPECT_EQ(scriptWind, w);
  EXPECT_EQ(Shown(w), Joined());
  // And off again: a plain current window, not asked (the test home has
  // no options record, which saving the options reports).
  Answering none({});
  EXPECT_EQ(Run(w, Cmd(kToolsMenu, 1)), 1);
  const std::string question = ConstantString(ZYM_SHELL_MESSAGES, __sgm_contsrep, "");
  // Other messages may appear here, so each one is compared with the question about unsaved edits
  // instead of expecting none at all.
  for (const std::string& asked : Answering::Asked()) EXPECT_NE(asked, question);
  EXPECT_EQ(EditorOf(w)->isCurScript, 1);
  EXPECT_EQ(scriptWind, nullptr);
}

TEST_F(CommandsTest, AReloadKeepsTheLiveWindowLiveAndDemotesAnotherFile) {
  WindowPtr live = OpenLive("A:: 1\r");
  ASSERT_NE(live, nullptr);
  // The same name in another folder is not the script's window.
  std::filesystem::create_directories(appDir + "/other");
  // Name and bytes both equal the script's; the folder alone differs. Matching by name or by
  // contents would wrongly mark this window.
  WriteFile(appDir + "/other/exp.txt", "A:: 1\r");
  FileRec elsewhere = In(appDir + "/other", "exp.txt");
  WindowPtr twin = OpenEditor(&elsewhere, E_STANDARD, 0, 0);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(EditorOf(twin)->isCurScript, 0);

  // Reload: the script gains an entry; the window follows.
  EditorSetRestoreFlag(live);
  CloseScript(script);
  // Rewritten between closing and opening, so the script now loaded has an entry the window has
  // not shown yet.
  Make("exp.txt", Header() + "A:: 1\rB:: 2\r");
  FileRec rec = App("exp.txt");
  script = OpenScript(&rec, 200000);
  ASSERT_NE(script, nullptr);
  EditorRestoreMenu(live);
  EXPECT_EQ(restoreNeeded, 0);
  EXPECT_EQ(scriptWind, live);
  EXPECT_EQ(EditorOf(live)->isCurScript, 2);
  EXPECT_EQ(Shown(live), Header() + "A:: 1\rB:: 2\r");

  // Another script becomes current: the old window is ordinary again.
  EditorSetRestoreFlag(live);
  CloseScript(script);
  Make("two.txt", Header() + "C:: 3\r");
  FileRec two = App("two.txt");
  script = OpenScript(&two, 200000);
  ASSERT_NE(script, nullptr);
  EditorRestoreMenu(live);
  EXPECT_EQ(EditorOf(live)->isCurScript, 0);
  EXPECT_EQ(scriptWind, nullptr);
  // The window must also get back the ordinary close procedure; resetting the mark and scriptWind
  // is not enough.
  EXPECT_EQ(WindowProcs(live)->CloseProc, CloseEditor);
}

}  // namespace
