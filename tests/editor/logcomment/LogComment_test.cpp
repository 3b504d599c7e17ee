// LOG comment windows: the block each writes into the LOG file, byte for
// byte, through Save and through closing; the question on closing; the
// numbered titles; and a comment that finds no LOG file to go into.
#include "editor/logcomment/LogComment.h"

#include "editor/EditorTestSupport.h"
#include "foundations/messages/WindowRegistry.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/Startup.h"

namespace {

// Opens comment windows, types into them, saves or closes them, and compares what was added to a
// LOG file in the test folder. SetUp writes one earlier line and opens the file through the global
// LogFP, and Written cuts that line off again. Answering supplies the replies to questions and
// records what was asked, so a case can also prove that nothing was. A case may close LogFP or
// replace it, but must leave it null or open, because TearDown closes whatever it finds there.
struct LogCommentTest : EditorTest {
  void SetUp() override {
    EditorTest::SetUp();
    // The count is global and numbers the titles, so without this reset they would depend on which
    // tests ran before.
    countComments = 0;
    logPath = root + "/LOG";
    WriteFile(logPath, "earlier\r");
    // Append mode makes each write land behind the earlier line.
    LogFP = std::fopen(logPath.c_str(), "a+");
    ASSERT_NE(LogFP, nullptr);
  }
  void TearDown() override {
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    EditorTest::TearDown();
  }

  // What the comments added to the LOG file.
  std::string Written() { return ReadFile(logPath).substr(std::strlen("earlier\r")); }
  std::string Heading() { return std::string("\t\t") + ConstantString(ZYM_SHELL_MESSAGES, __sgm_comms, "?") + ":\r"; }
  WindowPtr Front() { return FrontWindow(); }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  }
  static short SaveCommand(WindowPtr w) {
    // The command goes through the window's own hook, packed as a menu choice with the menu in the
    // high word and the item in the low one.
    return WindowProcs(w)->CommandHook(0, w, (static_cast<SInt32>(kFileMenu) << 16) | Save, nullptr);
  }
  static short Close(WindowPtr w) { return WindowProcs(w)->CloseProc(w); }
  // A key event's message has the key code in its second byte, here 51, and the character in the
  // lowest, here 8 for backspace.
  static void Backspace(WindowPtr w) { Send(w, keyDown, 51u << 8 | 8u, 0); }

  std::string logPath;
};

TEST_F(LogCommentTest, SavingWritesTheBlockAndClosesTheWindow) {
  struct Case {
    const char* typed;
    const char* lines;  // what follows the heading
  };
  // Each line after the first gets three tabs of its own. A CR at the end of the comment adds no
  // tabs, so the closing brace stands alone at the start of its line.
  const Case cases[] = {
      {"line1\rline2\r", "\t\t\t{line1\r\t\t\tline2\r}\r"},
      {"one line", "\t\t\t{one line}\r"},
      {"a\rb", "\t\t\t{a\r\t\t\tb}\r"},
  };
  // The LOG file grows from case to case, so the expected text is added up as well.
  std::string expected;
  for (const Case& c : cases) {
    OpenLogComment();
    WindowPtr w = Front();
    ASSERT_NE(EditorOf(w), nullptr);
    Type(w, c.typed);
    ASSERT_EQ(Text(w), c.typed);
    Answering none({});
    EXPECT_EQ(SaveCommand(w), 1);
    EXPECT_TRUE(Answering::Asked().empty()) << "Save asks nothing";
    EXPECT_EQ(EditorOf(Front()), nullptr) << c.typed << ": the window closed";
    expected += Heading() + c.lines;
    EXPECT_EQ(Written(), expected) << c.typed;
  }
}

TEST_F(LogCommentTest, SaveIsOfferedWhileTheScriptHasNothingToSave) {
  // Save writes the comment, so it follows the comment, not the script.
  configDirty = 0;
  OpenLogComment();
  WindowPtr w = Front();
  WindowProcs(w)->ActivateProc(w, 1);
  MenuHandle file = GetMenuHandle(kFileMenu);
  Type(w, "noted");
  EXPECT_TRUE(IsMenuItemEnabled(file, Save));
  // Activation sets up the menu afresh, and it must find Save enabled by the typed text although
  // configDirty is 0.
  WindowProcs(w)->ActivateProc(w, 0);
  WindowProcs(w)->ActivateProc(w, 1);
  EXPECT_TRUE(IsMenuItemEnabled(file, Save)) << "in front again";
  EXPECT_EQ(SaveCommand(w), 1);
  EXPECT_EQ(Written(), Heading() + "\t\t\t{noted}\r");
}

TEST_F(LogCommentTest, TabsReachTheLogAsRealTabs) {
  OpenLogComment();
  WindowPtr w = Front();
  Type(w, "a\tb");
  ASSERT_NE(Text(w), "a\tb") << "the editor holds a tab byte";
  EXPECT_EQ(SaveCommand(w), 1);
  EXPECT_EQ(Written(), Heading() + "\t\t\t{a\tb}\r");
}

TEST_F(LogCommentTest, ClosingAsksOnlyForUnsavedText) {
  OpenLogComment();
  WindowPtr untouched = Front();
  {
    // Cancel is ready as an answer, so a question asked by mistake would keep the window open and
    // show up in the result too.
    Answering answer({MSG_CANCEL});
    EXPECT_EQ(Close(untouched), 1);
    EXPECT_TRUE(Answering::Asked().empty()) << "nothing typed, nothing asked";
  }
  EXPECT_EQ(Written(), "");

  OpenLogComment();
  WindowPtr w = Front();
  Type(w, "x");
  // The text is empty again, but typing has marked it changed, and it is this mark that makes
  // closing ask.
  Backspace(w);
  ASSERT_EQ(Text(w), "");
  {
    Answering answer({MSG_CANCEL});
    EXPECT_EQ(Close(w), 0);
    EXPECT_EQ(Answering::Asked().size(), 1u);
  }
  EXPECT_EQ(EditorOf(Front()), EditorOf(w)) << "Cancel keeps the window";
  EXPECT_EQ(Written(), "");
  {
    Answering answer({MSG_OK});
    EXPECT_EQ(Close(w), 1);
  }
  // The opening brace comes with the first line of text. An empty comment has none, so the closing
  // brace directly follows the heading.
  EXPECT_EQ(Written(), Heading() + "}\r") << "typed and deleted: the heading and the brace";

  OpenLogComment();
  WindowPtr dropped = Front();
  Type(dropped, "never");
  {
    Answering answer({MSG_EXTRA});
    EXPECT_EQ(Close(dropped), 1);
    EXPECT_EQ(Answering::Asked().size(), 1u) << "the editor does not ask a second time";
  }
  EXPECT_EQ(Written(), Heading() + "}\r") << "the second button drops the text";
}

TEST_F(LogCommentTest, WindowsAreNumberedInTurn) {
  const std::string word = ConstantString(ZYM_SHELL_MESSAGES, __sgm_logc, "?");
  OpenLogComment();
  WindowPtr first = Front();
  OpenLogComment();
  WindowPtr second = Front();
  ASSERT_NE(first, second);
  EXPECT_EQ(Title(first), word + " 1");
  EXPECT_EQ(Title(second), word + " 2");
  EXPECT_EQ(EditorOf(first)->type, E_MESSAGE);
  // Either sign of the position's ID is accepted, since the number alone tells which record the
  // window uses.
  EXPECT_EQ(EditorOf(first)->posRecID == kLogCommentPos || EditorOf(first)->posRecID == -kLogCommentPos, true);
}

// A comment with nowhere to go keeps its window and its text, and says so.
TEST_F(LogCommentTest, WithoutALogFileTheWindowStays) {
  std::fclose(LogFP);
  // The null pointer means there is no LOG file, and it also keeps TearDown from closing the
  // stream twice.
  LogFP = nullptr;
  const std::string notice = ConstantString(ZYM_SHELL_MESSAGES, __sgm_lognoc, "?");
  OpenLogComment();
  WindowPtr w = Front();
  Type(w, "keep me");
  {
    Answering answer({});
    // The result 1 says that the command was handled, not that the comment was written. The notice
    // and the fileDirty mark tell that it was not.
    EXPECT_EQ(SaveCommand(w), 1);
    ASSERT_EQ(Answering::Asked().size(), 1u);
    EXPECT_EQ(Answering::Asked()[0], notice);
  }
  ASSERT_EQ(EditorOf(Front()), EditorOf(w)) << "Save kept the window";
  EXPECT_EQ(Text(w), "keep me");
  EXPECT_TRUE(EditorOf(w)->fileDirty) << "the text is still unsaved";
  EXPECT_EQ(Written(), "");
}

// Closing a comment that cannot be written says why and lets the window
// go when asked to, so it never holds up quitting.
TEST_F(LogCommentTest, WithoutALogFileClosingOffersToDropTheComment) {
  std::fclose(LogFP);
  LogFP = nullptr;
  const std::string question = ConstantString(ZYM_SHELL_MESSAGES, __sgm_lognocq, "?");
  OpenLogComment();
  WindowPtr w = Front();
  Type(w, "keep me");
  // Both answers keep the window: OK agrees to keep the comment, and Cancel stops the closing. The
  // window is still there after the first pass, so the second can ask again.
  const struct {
    const char* what;
    short answer;
  } keeps[] = {{"yes, keep it", MSG_OK}, {"cancel", MSG_CANCEL}};
  for (const auto& k : keeps) {
    SCOPED_TRACE(k.what);
    Answering answer({k.answer});
    EXPECT_EQ(Close(w), 0);
    ASSERT_EQ(Answering::Asked().size(), 1u) << "one question, no Save that cannot work";
    EXPECT_EQ(Answering::Asked()[0], question);
    ASSERT_EQ(EditorOf(Front()), EditorOf(w));
    EXPECT_EQ(Text(w), "keep me");
  }
  {
    Answering answer({MSG_EXTRA});
    // A result of 0 from one window would stop the closing of the rest. With the comment dropped,
    // the close succeeds and nothing reaches the file.
    EXPECT_EQ(CloseAllWindows(), 1) << "quitting goes on";
    EXPECT_EQ(Answering::Asked().size(), 1u);
  }
  EXPECT_EQ(EditorOf(Front()), nullptr) << "the window closed";
  EXPECT_EQ(Written(), "");
}

// A LOG file that refuses the bytes: the comment is not lost.
TEST_F(LogCommentTest, AFailedWriteKeepsTheWindow) {
  std::fclose(LogFP);
  // A stream opened for reading refuses writes while LogFP is not null. This takes the path of a
  // failed write, which has its own message, and not that of an absent file.
  LogFP = std::fopen(logPath.c_str(), "r");
  ASSERT_NE(LogFP, nullptr);
  OpenLogComment();
  WindowPtr w = Front();
  Type(w, "lost?");
  {
    Answering answer({});
    EXPECT_EQ(SaveCommand(w), 1);
    ASSERT_EQ(Answering::Asked().size(), 1u);
    EXPECT_EQ(Answering::Asked()[0], ConstantString(ZYM_SHELL_MESSAGES, __sgm_logwrc, "?"));
  }
  ASSERT_EQ(EditorOf(Front()), EditorOf(w));
  EXPECT_TRUE(EditorOf(w)->fileDirty);
  EXPECT_EQ(Written(), "");
}

}  // namespace
