// The builder's undoable script step, least form: which window the current
// step belongs to and the call that forgets it, which the dialogs' text
// undo uses. The builder core's own work completes it (recording, undoing
// and redoing steps, and the step's redo flag).
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

// The window the current step belongs to; null when there is no step.
extern DialogPtr undo_dial;
// Whether the current step has a name.
extern short undo_action_set;

// Forgets the current step; the step being recorded is not touched.
void ClearScriptUndo();

// Bracket the script changes of one user action as one undoable step named
// `action` (or unnamed); brackets nest and only the outermost records.
void StartScriptUndoable(DialogPtr dial, const char* action);
void EndScriptUndoable();
