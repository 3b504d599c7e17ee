// The attribute text editor run through the dialog runner: one window per
// attribute, token 0 written at the next idle turn with real tabs and on
// closing, changes made elsewhere shown, a deleted entry closing the window.
#include "attributes/text/AttributeTextEditor.h"

#include <filesystem>
#include <functional>

#include "editor/keys/EditorKeys.h"
#include "editor/keys/EditorUndo.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/KeyLayout.h"
#include "platform/screen/Screen.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/DialogRunner.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Opens the text editor on an entry and follows the text between window and script in both
// directions. Run opens the window and returns, Type hands key events straight to the editor, and
// Idle passes the event loop, where typed text is written to token 0 and changes in the script
// reach the window. Since Type passes no events through the loop, a test can look at the script
// between typing and writing. Closing a window also writes what is pending, unless its entry has
// been deleted.
class TextEditorTest : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    Register({});
    InitZYMEditor();
    shell_test::ResetAsyncRemovals();
  }
  void TearDown() override {
    // Closes the attribute windows from the front and stops at the first window of another kind.
    // CloseAllEditors then deals with the remaining editors, such as the standard one a test
    // opens.
    for (WindowPtr w = FrontWindow(); w; w = FrontWindow()) {
      if (!ParagraphRecOf(w)) break;
      CloseParagraphWindow(w);
    }
    editor_test::CloseAllEditors();
    FreeUndo();
    ExperimentTest::TearDown();
  }

  static EntryRef* Use(const char* text) {
    Script({text}, nullptr);
    char name[] = "Text";
    EntryRef* e = LocateEntry(name);
    EXPECT_NE(e, nullptr);
    return e;
  }
  static std::vector<std::string> Values(EntryRef* ref) {
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    std::vector<std::string> out;
    for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    if (toks) FreeToks(toks, n);
    return out;
  }
  static SInt16 Run(EntryRef* e) { return RunDCODCommand(e, "Editor", nullptr); }
  static std::string Text(WindowPtr w) {
    MTEHandle te = EditorText(w);
    // The bytes are copied by length and exactly as the editor holds them, so a tab appears as its
    // internal byte 3.
    return std::string(*reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(MTELength(te)));
  }
  static void Type(WindowPtr w, const std::string& text) {
    for (char c : text) {
      UInt8 code = 0;
      UInt16 mods = 0;
      // A character the layout has no key for gets code 0x7F, and the character itself is still
      // sent.
      if (!USLayoutKeyForCharacter(static_cast<UInt8>(c), &code, &mods)) code = 0x7F;
      EventRecord e{};
      e.what = keyDown;
      // A key event carries the key code in bits 8 to 15 and the character in the low byte.
      e.message = static_cast<UInt32>(code) << 8 | static_cast<UInt8>(c);
      EditorEvent(w, &e);
    }
  }
  // Passes of the event loop: the pending update and activate events first.
  static void Idle() {
    for (int i = 0; i < 10; ++i) MainEvent(1, 0);
  }
  static std::string Shot(const char* name) {
    const std::filesystem::path dir = std::filesystem::path(MENTOVA_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
};

TEST_F(TextEditorTest, ASecondRunOnTheAttributeBringsItsWindowForwardAndCountsAsAccepted) {
  EntryRef* e = Use("Text:: hello\r");
  EXPECT_EQ(Run(e), -1);
  WindowPtr w = FrontWindow();
  ASSERT_NE(ParagraphRecOf(w), nullptr);
  EXPECT_EQ(EditorOf(w)->type, E_MESSAGE);
  EXPECT_EQ(GetRefWindow(e, kTextEditorCode, 0), w);
  EXPECT_EQ(Text(w), "hello");
  EXPECT_EQ(shell_test::AsyncDialogCount(), 1u);

  WindowPtr other = nullptr;
  {
    FileRec f{};
    std::snprintf(f.name, sizeof f.name, "other");
    f.parID = 1;
    other = OpenEditor(&f, E_STANDARD, 0, 0);
  }
  // The other window must really be in front, or the next run would not prove that it brings the
  // first one forward.
  ASSERT_EQ(FrontWindow(), other);
  EXPECT_EQ(Run(e), 1) << "the open window, neither undone nor a cancel of the list";
  EXPECT_EQ(FrontWindow(), w);
  EXPECT_EQ(shell_test::AsyncDialogCount(), 1u);
  Idle();
  EXPECT_EQ(SaveScreenPNG(Shot("attribute-text-editor.png").c_str()), noErr);
}

TEST_F(TextEditorTest, TypingWritesTokenZeroAtTheNextIdleTurnWithRealTabs) {
  EntryRef* e = Use("Text:: first second third\r");
  ASSERT_EQ(Run(e), -1);
  WindowPtr w = FrontWindow();
  EXPECT_EQ(Text(w), "first") << "token 0 only";
  // The tab is stored as byte 3 in the window and must reach the script as a real tab.
  Type(w, "\tX");
  EXPECT_EQ(Values(e)[0], "first") << "nothing written before the idle turn";
  Idle();
  EXPECT_EQ(Values(e), (std::vector<std::string>{"first\tX", "second", "third"}));
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
  EXPECT_EQ(Text(w), std::string("first") + '\3' + "X") << "the window keeps its tab byte";
  // Another idle turn compares window and script again. Their tab bytes differ, so without
  // conversion the editor would take its own text for an outside change.
  Idle();
  EXPECT_EQ(Text(w), std::string("first") + '\3' + "X") << "its own write is not taken for a change elsewhere";
}

TEST_F(TextEditorTest, AnEntryWithoutTokensStartsEmptyAndClosingWritesAPendingChange) {
  EntryRef* e = Use("Text::\r");
  ASSERT_EQ(Run(e), -1);
  WindowPtr w = FrontWindow();
  EXPECT_EQ(Text(w), "");
  Type(w, "new");
  // There is no idle turn after the typing, so only closing can have written the text. After this
  // line w serves just as a key for the counts.
  EXPECT_EQ(WindowProcs(w)->CloseProc(w), 1) << "no question: the text went into the script";
  EXPECT_EQ(Values(e), (std::vector<std::string>{"new"}));
  EXPECT_EQ(shell_test::AsyncRemovalCount(w), 1);
  EXPECT_EQ(GetRefWindow(e, kTextEditorCode, 0), nullptr);
  EXPECT_EQ(shell_test::AsyncDialogCount(), 0u);
}

TEST_F(TextEditorTest, AChangeElsewhereReplacesTheWindowsText) {
  EntryRef* e = Use("Text:: old other\r");
  ASSERT_EQ(Run(e), -1);
  WindowPtr w = FrontWindow();
  char text[] = "a\tb";
  SetATok(e, 0, text);
  Idle();
  EXPECT_EQ(Text(w), std::string("a") + '\3' + "b");
  // If showing the new text marked the window as changed, the next idle turn would write it back
  // to the script.
  EXPECT_EQ(EditorOf(w)->fileDirty, 0) << "showing the script's text is no change of the user's";
  EXPECT_EQ(Values(e), (std::vector<std::string>{"a\tb", "other"}));
}

TEST_F(TextEditorTest, ADeletedEntryClosesTheWindowWithoutWriting) {
  EntryRef* e = Use("Text:: kept\r");
  ASSERT_EQ(Run(e), -1);
  WindowPtr w = FrontWindow();
  // The typed text is still pending when the entry goes. The idle turn must close the window
  // without writing through the dead reference, and without raising a message.
  Type(w, "lost");
  char name[] = "Text";
  DeleteEntry(name);
  ASSERT_FALSE(ValidRef(e));
  Idle();
  EXPECT_NE(FrontWindow(), w);
  EXPECT_EQ(shell_test::AsyncRemovalCount(w), 1);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
