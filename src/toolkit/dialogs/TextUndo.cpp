// Text undo in dialogs: taking, collecting and swapping the one snapshot,
// and forgetting every other undo of the program when it is taken.
#include "toolkit/dialogs/TextUndo.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/textedit/TextEdit.h"
#include "toolkit/dialogs/ArrowKeys.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/UndoHooks.h"
#include "toolkit/drawing/WindowRedraw.h"

// A key press goes through CheckResetTextUndo, which either closes the current run or has
// ResetTextUndo copy the active item's text and selection into these globals. While the run stays
// open, further keys for that item leave the copy alone, so one undo takes back the whole run.
// ModalUndoText asks CanTextUndo whether the copy belongs to the active item, then PerformTextUndo
// exchanges it with the field.
DialogPtr undo_dialog = nullptr;
short undo_item = 0;
Str255 undo_text = {0};
short undo_start = 0;
short undo_end = 0;
short redo_mode = 0;
short undo_collect = 0;
UndoHooks undoHooks;
UndoTextProcPtr UndoTextProc = nullptr;

namespace {

constexpr unsigned char kTabChar = 9;

bool IsEditItem(DialogPtr dial, short which) {
  // The disable bit is masked off, so a disabled edit item counts as well.
  return which > 0 && (GetDItemType(dial, which) & ~itemDisable) == editText;
}

// The selection of `which` when it holds the platform's focus, else none.
void SelectionOf(DialogPtr dial, short which, short* start, short* end) {
  *start = *end = 0;
  TEHandle te = GetDialogTextEditHandle(dial);
  if (!te || GetDialogKeyboardFocusItem(dial) != which) return;
  *start = (**te).selStart;
  *end = (**te).selEnd;
}

}  // namespace

void ResetTextUndo(DialogPtr dial, ConstStr255Param, ConstStr255Param, short instant) {
  if (!dial) return;
  const short active = GetActiveInDialog(dial);
  // Typing "cat" into one item takes a snapshot at "c" only; "a" and "t" return here. Another item
  // or dialog fails the match and starts afresh.
  if (!instant && undo_collect && undo_dialog == dial && undo_item == active) return;
  if (!IsEditItem(dial, active)) return;
  // Must come before the fields are filled, because it clears undo_dialog.
  ForgetOldUndo();
  GetDItemText(dial, active, undo_text);
  SelectionOf(dial, active, &undo_start, &undo_end);
  undo_dialog = dial;
  undo_item = active;
  // An instant snapshot leaves the run closed, so the next key replaces it.
  undo_collect = instant ? 0 : 1;
  // A new snapshot is offered as Undo, whatever the last one had become.
  redo_mode = 0;
  UndoTextProc = ModalUndoText;
}

void CheckResetTextUndo(const EventRecord* event, DialogPtr dial, ConstStr255Param undo, ConstStr255Param redo) {
  if (!event || event->what != keyDown || !dial || !IsDialogWindow(dial)) return;
  if (GetDItemType(dial, GetActiveInDialog(dial)) != editText) return;
  const auto keyCode = static_cast<short>((event->message & keyCodeMask) >> 8);
  if (ArrowOfKeyCode(keyCode) != Arrow::kNone) {
    CloseTextUndo(dial);
    return;
  }
  // Tab leaves the run open; if it moves to another item, the item test in ResetTextUndo starts a
  // new one.
  if ((event->message & charCodeMask) == kTabChar) return;
  ResetTextUndo(dial, undo, redo, 0);
}

void CloseTextUndo(DialogPtr) { undo_collect = 0; }

short CanTextUndo(DialogPtr dial, short* redo) {
  if (redo) *redo = redo_mode;
  return undo_dialog && dial == undo_dialog && GetActiveInDialog(dial) == undo_item ? 1 : 0;
}

void PerformTextUndo(DialogPtr dial) {
  if (!dial || !IsEditItem(dial, undo_item)) return;
  PortSwitch port(dial);
  // Closes the run, so typing after an undo takes a new snapshot.
  undo_collect = 0;
  if (GetDialogKeyboardFocusItem(dial) != undo_item) SelectDialogItemText(dial, undo_item, 0, 0);
  TEHandle te = GetDialogTextEditHandle(dial);
  if (!te) return;
  const Rect view = (**te).viewRect;
  BeginWindowRedraw(&view, 0);
  const short presentStart = (**te).selStart;
  const short presentEnd = (**te).selEnd;
  Str255 present;
  // The field's text has to be saved before TESetText overwrites it.
  GetDItemText(dial, undo_item, present);
  TESetText(undo_text + 1, undo_text[0], te);
  TESetSelect(undo_start, undo_end, te);
  // The length byte is copied along with the characters: 4 bytes for "abc".
  std::memcpy(undo_text, present, present[0] + 1u);
  undo_start = presentStart;
  undo_end = presentEnd;
  redo_mode = redo_mode ? 0 : 1;
  TECalText(te);
  TEUpdate(&view, te);
  EndWindowRedraw(1);
}

short ModalUndoText(DialogPtr dial) {
  if (!CanTextUndo(dial, nullptr)) return 0;
  PerformTextUndo(dial);
  return 1;
}

// The text and undo_collect may stay as they are: without a dialog CanTextUndo answers 0 and no
// run can match.
void ForgetTextUndo() { undo_dialog = nullptr; }

void ForgetOldUndo() {
  ForgetTextUndo();
  undoHooks.FreeEditorUndo();
  undoHooks.ClearScriptUndo();
}

void RefreshDialog(DialogPtr dial) {
  if (!dial) return;
  PortSwitch port(dial);
  DrawDialog(dial);
  QDFlushPortBuffer(dial, nullptr);
}
