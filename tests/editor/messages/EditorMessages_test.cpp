// Message windows and the script change report.
#include "editor/messages/EditorMessages.h"

#include "editor/live/LiveTestSupport.h"

namespace {

class MessagesTest : public LiveTest {
 protected:
  void OpenPlain(const std::string& body) {
    Make("exp.txt", Header() + body);
    FileRec rec = App("exp.txt");
    script = OpenScript(&rec, 200000);
    ASSERT_NE(script, nullptr);
    loadedState = script_loaded;
  }
  static std::string Visible(std::string t) {
    for (char& c : t) c = c == '\r' ? '|' : c == '\004' ? '>' : c;
    return t;
  }
  static WindowPtr Report() {
    ShowScriptChanges();
    return FrontWindow();
  }
  static std::string Head() {
    char head[512];
    std::snprintf(head, sizeof head, ConstantString(ZYM_SHELL_MESSAGES, __sgm_chghead, ""), ConfigFile.name);
    return head;
  }
};

TEST_F(MessagesTest, AMessageWindowNeverAsksToSave) {
  WindowPtr w = EditorMsg("Trials", "one\r", nullptr, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w), "one\r");
  EXPECT_EQ(Start(w), 0);
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
  AddEditorMsg(w, "zero\r");  // the caret stood at the start
  AddEditorMsg(w, "two\r");
  EXPECT_EQ(Text(w), "zero\rone\rtwo\r");
  Type(w, "typed");
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
  Answering answers({MSG_CANCEL});
  EXPECT_EQ(WindowProcs(w)->CloseProc(w), 1);
  EXPECT_TRUE(Answering::Asked().empty());
  EXPECT_EQ(EditorOf(w), nullptr);
}

TEST_F(MessagesTest, AScriptAllWrittenBackGivesTheHeaderOnly) {
  OpenPlain("A:: 1\r\tsub: x\r");
  ASSERT_NE(LocateEntry(const_cast<char*>("A")), nullptr);
  WindowPtr w = Report();
  ASSERT_NE(EditorOf(w), nullptr);
  EXPECT_EQ(Text(w), Head());
}

// The counters as a dialog leaves them: [1] the tree count when the node's
// text was written, [2] the tree count now, [3] the entry's when its string
// was rebuilt.
TEST_F(MessagesTest, ChangedAttributesAreListedUnderTheirEntry) {
  OpenPlain("A:: 1\r\tsub: x\r\t\tdeep:> y\rB:: 2\r\tb: 3\r");
  EntryRef* a = LocateEntry(const_cast<char*>("A"));
  EntryRef* b = LocateEntry(const_cast<char*>("B"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto touch = [](EntryType* e) { e->version[2] = static_cast<char>(e->version[1] + 1); };
  // B: its attribute changed, and B itself.
  touch(b->entry);
  touch(b->entry->attribs[0]);
  // A: unchanged itself, over a changed sub-attribute.
  EntryType* sub = a->entry->attribs[0];
  ASSERT_NE(sub->attribs, nullptr);
  ASSERT_NE(sub->attribs[0], nullptr);
  ASSERT_NE(b->entry->attribs[0], nullptr);
  a->entry->version[3] = static_cast<char>(a->entry->version[2] + 1);
  touch(sub->attribs[0]);
  const std::string text = Text(Report());
  const std::string ellipsis(1, static_cast<char>(0xC9));
  EXPECT_NE(text.find("\rB:: 2\r\004b: 3\r"), std::string::npos) << Visible(text);
  EXPECT_NE(text.find("\rA:: " + ellipsis + "\r\004sub: " + ellipsis + "\r\004\004deep:> y\r"), std::string::npos)
      << Visible(text);
}

}  // namespace
