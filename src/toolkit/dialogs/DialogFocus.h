// Keyboard focus in dialogs: one active item per dialog, an edit field or
// a linked list, that receives keys, shows the caret or the focus ring and
// that Tab moves on from. Dialogs without linked lists use the platform's
// focused edit field; a dialog with lists keeps a record here.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

// The focus of a dialog that has at least one linked list.
struct ActiveItemRecord {
  DialogPtr dial;
  int16_t item;     // the active item, 0 none
  int16_t onlyOne;  // 1 while the single linked list is the only focusable item: no ring
  int16_t on;       // 1 while the dialog's window is active
};

// The registry of records, made on first use; null until then.
extern ZYMList activeItems;

// The active item, 0 when none.
short GetActiveInDialog(DialogPtr dial);
// Makes `which` active: positive selects an edit field's whole text,
// negative (item -which) leaves its selection to the platform, 0 clears.
void SetActiveInDialog(DialogPtr dial, short which);
// The window was activated or deactivated: its lists, text editing and the
// ring of an active list follow.
void ActivateDialog(WindowPtr window, short active);
// Sets or clears an item's disable flag, keeping the active item valid.
void EnableDialogItem(DialogPtr dial, short which, short enable);
// Switches a field between its editable form and its dimmed double.
void EnableEditTextItem(DialogPtr dial, short textItem, short grayItem, short enable);
// Moves the focus to the next focusable, shown item after `start` in
// `direction` (+1 or -1), wrapping; `start` itself comes last. With
// `special` -1 only the platform's focus moves, to the next enabled edit
// field. The new item, or 0 (nothing changed) when none qualifies.
short LookForNewActive(DialogPtr dial, short start, short direction, short special);
// 1 when the dialog has no edit-text item at all, else 0.
short CheckForOnlyOne(DialogPtr dial);
// Selects all the text of `which` when it is the active item.
void FullSelection(WindowPtr wind, short which);

// Whether the item can take the focus: an enabled edit text, or a linked
// user item.
bool IsFocusableItem(DialogPtr dial, short which);
// The dialog's record, or null; valid until the registry changes.
ActiveItemRecord* GetActiveItemRecord(DialogPtr dial);
// Called when a list is linked: makes the dialog's record or notes that
// it has more than one focusable list.
void NoteListLinked(DialogPtr dial);
// Removes the dialog's record (its last list went).
void RemoveActiveItemRecord(DialogPtr dial);
