// Text undo: a run of typing undone and redone with its selection, runs
// ended by arrow keys, Tab starting none, the Command-Z hook, and taking a
// snapshot forgetting the editor's and the builder's undo.
#include "toolkit/dialogs/TextUndo.h"

#include "DialogsTestSupport.h"
#include "builder_core/entry/BuilderUndo.h"
#include "editor/keys/EditorUndo.h"
#include "toolkit/dialogs/DialogUtils.h"

namespace {

// Item numbers count from 1 in the order SetUp adds the items, so a change in that order has to be
// repeated here.
enum : short { kFirst = 1, kSecond = 2, kUndoOK = 3, kOff = 4 };
constexpr UInt8 kLeftArrowKey = 123;

// Gives each test a dialog with an empty field, a filled one, a button and a disabled field, and
// sends keys through the undo and the dialog together. The undo state itself lives in globals such
// as undo_dialog, undo_item and undo_collect, which the tests read directly.
class TextUndo : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(editText, Rect{20, 20, 36, 200}, "")
        .Add(editText, Rect{50, 20, 66, 200}, "xyz")
        .Add(ctrlItem + btnCtrl, Rect{200, 300, 220, 380}, "OK")
        .Add(editText + itemDisable, Rect{80, 20, 96, 200}, "off");
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
  }

  // A key as the event loop hands it on: first to the undo, then to the
  // dialog.
  void Key(unsigned char ch, UInt8 code = 0, EventKind what = keyDown) {
    EventRecord e;
    e.what = what;
    // The character sits in the lowest byte and the key code in the byte above it. Arrow keys need
    // both.
    e.message = ch | (uintptr_t{code} << 8);
    e.when = TickCount();
    // Must come before DialogSelect: a snapshot taken afterwards would already contain the typed
    // character, and undo would bring back the wrong text.
    CheckResetTextUndo(&e, d, nullptr, nullptr);
    DialogPtr which = nullptr;
    int16_t hit = 0;
    DialogSelect(&e, &which, &hit);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(static_cast<unsigned char>(c));
  }

  std::string Text(short item) {
    Str255 s;
    GetDItemText(d, item, s);
    return FromP(s);
  }
  // The dialog has one text record, which serves the active field, so this is the selection of
  // whichever field is active.
  std::pair<short, short> Selection() {
    TEHandle te = GetDialogTextEditHandle(d);
    return {(**te).selStart, (**te).selEnd};
  }

  DialogPtr d = nullptr;
};

TEST_F(TextUndo, UndoSwapsTheRunWithItsSnapshotAndRedoesIt) {
  // The second case types over a selection: replacing characters 1 to 3 of "xyz" gives "xabc".
  // Undo must therefore bring back the removed letters as well as take out the new ones.
  const struct {
    short field;
    std::pair<short, short> before;
    std::string original, typed;
  } cases[] = {{kFirst, {0, 0}, "", "abc"}, {kSecond, {1, 3}, "xyz", "abc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    SelectDialogItemText(d, c.field, c.before.first, c.before.second);
    Type(c.typed);
    const std::string after = Text(c.field);
    short redo = -1;
    ASSERT_EQ(CanTextUndo(d, &redo), 1);
    EXPECT_EQ(redo, 0);
    PerformTextUndo(d);
    EXPECT_EQ(Text(c.field), c.original);
    EXPECT_EQ(Selection(), c.before);
    EXPECT_EQ(CanTextUndo(d, &redo), 1);
    EXPECT_EQ(redo, 1) << "offered as Redo";
    PerformTextUndo(d);
    EXPECT_EQ(Text(c.field), after);
    // Redo leaves the caret after the typed text: 0 + 3 = 3 in the first case, 1 + 3 = 4 in the
    // second.
    const auto end = static_cast<short>(c.before.first + c.typed.size());
    EXPECT_EQ(Selection(), (std::pair<short, short>{end, end}));
    // Every window redraw begun by the undo has been ended again.
    EXPECT_EQ(g_RgnIndex, 0);
  }
}

TEST_F(TextUndo, AnArrowKeyEndsTheRun) {
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("ab");
  // Moves the caret from 2 to 1, so the X lands between the two letters and belongs to a new run
  // whose snapshot is "ab".
  Key(28, kLeftArrowKey);
  Type("X");
  EXPECT_EQ(Text(kFirst), "aXb");
  PerformTextUndo(d);
  EXPECT_EQ(Text(kFirst), "ab") << "only the typing after the arrow";
  EXPECT_EQ(Selection(), (std::pair<short, short>{1, 1}));

  // Repeats of a held key start nothing either.
  ForgetTextUndo();
  // With the earlier snapshot forgotten, only this key could have made undo possible.
  Key('q', 0, autoKey);
  EXPECT_EQ(CanTextUndo(d, nullptr), 0);
}

TEST_F(TextUndo, TabStartsNoRun) {
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("a");
  Key(9);
  EXPECT_EQ(GetActiveInDialog(d), kSecond);
  EXPECT_EQ(undo_item, kFirst) << "Tab took no snapshot";
  // Undo is offered only while the snapshot's own field is active, although the snapshot still
  // exists.
  EXPECT_EQ(CanTextUndo(d, nullptr), 0) << "the snapshot is the other field's";
  Type("b");
  EXPECT_EQ(undo_item, kSecond);
  PerformTextUndo(d);
  EXPECT_EQ(Text(kSecond), "xyz");
  EXPECT_EQ(Text(kFirst), "a");
  // Back in the first field the old snapshot is gone: a new one was taken.
  SelectDialogItemText(d, kFirst, 0, 0);
  // There is a single snapshot for the whole dialog. Typing "b" replaced the one for this field,
  // so its "a" can no longer be undone.
  EXPECT_EQ(CanTextUndo(d, nullptr), 0);
}

TEST_F(TextUndo, InstantSnapshotsAndNewRunsStartAsUndo) {
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("ab");
  ResetTextUndo(d, nullptr, nullptr, 1);  // as the Edit menu before a paste
  EXPECT_EQ(undo_collect, 0);
  Type("c");
  PerformTextUndo(d);
  // Had the run gone on across the instant snapshot, undo would have emptied the field instead of
  // leaving "ab".
  EXPECT_EQ(Text(kFirst), "ab") << "the instant snapshot ended the run";
  short redo = 0;
  CanTextUndo(d, &redo);
  ASSERT_EQ(redo, 1);
  Type("d");
  CanTextUndo(d, &redo);
  EXPECT_EQ(redo, 0) << "new typing is offered as Undo again";

  // No snapshot of a disabled or missing field.
  ForgetTextUndo();
  SelectDialogItemText(d, kOff, 0, 0);
  Key('z');
  // The key reached the undo while the disabled field was chosen, and the snapshot still names no
  // dialog.
  EXPECT_EQ(undo_dialog, nullptr);
}

TEST_F(TextUndo, CommandZHookUndoesOnlyWhatApplies) {
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("ab");
  ASSERT_EQ(UndoTextProc, ModalUndoText);
  SelectDialogItemText(d, kSecond, 0, 0);
  // Answers 0 and changes no text when the snapshot belongs to another field; 1 means that an undo
  // was carried out.
  EXPECT_EQ(UndoTextProc(d), 0) << "the active field has no snapshot";
  EXPECT_EQ(Text(kSecond), "xyz");
  SelectDialogItemText(d, kFirst, 2, 2);
  EXPECT_EQ(UndoTextProc(d), 1);
  EXPECT_EQ(Text(kFirst), "");
  CloseTextUndo(d);
  EXPECT_EQ(undo_collect, 0);
}

TEST_F(TextUndo, ASnapshotForgetsTheEditorsAndTheBuildersUndo) {
  // The record lives on the stack while its text is a real handle. Taking a snapshot has to free
  // the text and clear the pointer to it, not just switch the record off.
  EditorUndoRecord editor{1, 3, d, NewHandle(10)};
  editorUndo = &editor;
  undo_dial = d;
  undo_action_set = 1;
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("a");
  EXPECT_EQ(editor.on, 0);
  EXPECT_EQ(editor.type, 0);
  EXPECT_EQ(editor.text, nullptr) << "the saved text is freed";
  EXPECT_EQ(undo_dial, nullptr);
  EXPECT_EQ(undo_action_set, 0);
  EXPECT_EQ(undo_dialog, d);
  ForgetOldUndo();
  EXPECT_EQ(undo_dialog, nullptr);
  // The global still points at the local record and must be cleared before the test returns.
  editorUndo = nullptr;
}

TEST_F(TextUndo, ClosingTheDialogForgetsItsSnapshot) {
  SelectDialogItemText(d, kFirst, 0, 0);
  Type("a");
  ASSERT_EQ(undo_dialog, d);
  CloseADialog(d, -1);
  EXPECT_EQ(undo_dialog, nullptr) << "a new dialog at the same address must not find it";
  // The dialog is gone, so the fixture's pointer is dropped with it.
  d = nullptr;
}

TEST_F(TextUndo, RefreshDrawsTheWholeDialogAgain) {
  Rect button{};
  GetDItemRect(d, kUndoOK, &button);
  // Blackens everything first, so a white pixel afterwards can only come from the redraw.
  PaintRect(&d->portRect);
  RefreshDialog(d);
  const ScreenImage img = Snapshot();
  EXPECT_EQ(At(img, static_cast<short>(button.left + 4), static_cast<short>(button.top + 3)), 0xFFFFFFu)
      << "the button's face";
}

}  // namespace
