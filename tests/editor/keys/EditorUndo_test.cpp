// The editor's undo: a run of typing is one step, undo and redo alternate
// under their names, a new change drops the redo, and a paste's record
// covers the typing that follows it.
#include "editor/EditorTestSupport.h"

namespace {

// Types, pastes and undoes in untitled windows, then checks the text and the wording or state of
// the Undo item. There is one undo record, editorUndo, for all editor windows, and it remembers
// the window it belongs to. Undo sends the menu command, and sending it again redoes the change.
class EditorUndoTest : public EditorTest {
 protected:
  static void Undo(WindowPtr w) { EditorCommand(0, w, (kEditMenu << 16) | EditUndoItem, nullptr); }
  static std::string UndoItem(WindowPtr w) {
    MenuHandle edit = GetMenuHandle(kEditMenu);
    // EditorEdit brings the menu up to date for this window, so it must run before the item's text
    // is read. That text is a Pascal string with its length in t[0].
    EditorEdit(w, 0, reinterpret_cast<intptr_t>(edit));
    Str255 t;
    GetMenuItemText(edit, EditUndoItem, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  }
};

TEST_F(EditorUndoTest, TypingIsUndoneAsOneAndRedoneUntilTheNextChange) {
  WindowPtr w = Untitled();
  SetText(w, "x");
  Select(w, 1, 1);
  Type(w, "abc");
  EXPECT_EQ(UndoItem(w), "Undo Typing");
  Undo(w);
  EXPECT_EQ(Text(w), "x");
  EXPECT_EQ(UndoItem(w), "Redo Typing");
  Undo(w);
  EXPECT_EQ(Text(w), "xabc");
  EXPECT_EQ(Start(w), 4);
  Undo(w);
  EXPECT_EQ(Text(w), "x");
  Type(w, "Q");
  EXPECT_EQ(UndoItem(w), "Undo Typing") << "the redo is gone";
  Undo(w);
  EXPECT_EQ(Text(w), "x");
  Undo(w);
  EXPECT_EQ(Text(w), "xQ") << "what is redone is the new typing, not the old";

  // A caret move ends the run.
  Type(w, "1");
  Code(w, kKeyLeft);
  // Left puts the caret between Q and 1, so the text becomes "xQ21". Had both digits been one run,
  // the undo would have taken the 1 as well.
  Type(w, "2");
  Undo(w);
  EXPECT_EQ(Text(w), "xQ1");
}

TEST_F(EditorUndoTest, UndoAfterAPasteAndTypingRestoresTheTextBeforeThePaste) {
  WindowPtr w = Untitled();
  SetText(w, "start");
  Select(w, 5, 5);
  ZeroScrap();
  PutScrap(4, 'TEXT', " end");
  EditorCommand(0, w, (kEditMenu << 16) | EditPasteItem, nullptr);
  Type(w, "!!");
  EXPECT_EQ(Text(w), "start end!!");
  EXPECT_EQ(UndoItem(w), "Undo Paste");
  Undo(w);
  EXPECT_EQ(Text(w), "start");
}

TEST_F(EditorUndoTest, TheUndoBelongsToOneWindowAndGoesWithIt) {
  WindowPtr a = Untitled();
  WindowPtr b = Untitled();
  Type(a, "a");
  MenuHandle edit = GetMenuHandle(kEditMenu);
  EditorEdit(b, 0, reinterpret_cast<intptr_t>(edit));
  EXPECT_FALSE(IsMenuItemEnabled(edit, EditUndoItem)) << "not b's undo";
  EditorEdit(a, 0, reinterpret_cast<intptr_t>(edit));
  EXPECT_TRUE(IsMenuItemEnabled(edit, EditUndoItem));
  EditorOf(a)->fileDirty = 0;
  ASSERT_EQ(CloseEditor(a), 1);
  // Closing the window must switch the record off and drop its text, or it would still refer to a
  // window that is gone.
  EXPECT_EQ(editorUndo->on, 0);
  EXPECT_EQ(editorUndo->text, nullptr);
}

}  // namespace
