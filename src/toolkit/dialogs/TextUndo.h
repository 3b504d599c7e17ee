// Text undo in dialogs: one snapshot for the whole program of one edit
// item's text and selection before the current run of changes. Undo swaps
// the item's present state with the snapshot, so a second Undo redoes.
// Taking a snapshot forgets the script editor's and the builder's undo.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

// The snapshot; `undo_dialog` null means none.
extern DialogPtr undo_dialog;
extern short undo_item;
extern Str255 undo_text;
extern short undo_start, undo_end;
extern short redo_mode;     // flips at every Undo: the Edit menu offers Redo while set
extern short undo_collect;  // 1 while a run of typing goes into the present snapshot

// The key filter's hook for Command-Z in modal dialogs: nonzero when it
// undid something. Installed by the first snapshot and never removed.
using UndoTextProcPtr = short (*)(DialogPtr dial);
extern UndoTextProcPtr UndoTextProc;

// Takes a snapshot of the active edit item, unless `instant` is 0 and a
// run is being collected for that same item. The prompts are not used.
void ResetTextUndo(DialogPtr dial, ConstStr255Param undoPrompt, ConstStr255Param redoPrompt, short instant);
// Before a key reaches a field of an auto-edit window: an arrow key ends
// the run, any other key but Tab starts one.
void CheckResetTextUndo(const EventRecord* event, DialogPtr dial, ConstStr255Param undo, ConstStr255Param redo);
// Ends the run: the next key takes a new snapshot.
void CloseTextUndo(DialogPtr dial);
// 1 when the snapshot belongs to the dialog's active item; `*redo` (when
// given) gets `redo_mode`.
short CanTextUndo(DialogPtr dial, short* redo);
// Swaps the item's text and selection with the snapshot.
void PerformTextUndo(DialogPtr dial);
// Undoes when CanTextUndo allows it: 1 then, else 0.
short ModalUndoText(DialogPtr dial);
// Forgets the snapshot.
void ForgetTextUndo();
// Forgets the snapshot, the script editor's undo and the builder's.
void ForgetOldUndo();
// Redraws the whole dialog within the current clip and puts it on screen.
void RefreshDialog(DialogPtr dial);
