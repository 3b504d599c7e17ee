// The builder's one undoable step for the whole program: the change record
// of the last builder action, the window that made it and its name for the
// Edit menu. Windows bracket each action with StartScriptUndoable and
// EndScriptUndoable (or CancelScriptUndoable); brackets inside an open one
// only count, so an operation that brackets its own edits joins the step
// of its caller.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "script/read/ChangeRecording.h"

// The current step's record (after an undo, the record that redoes it);
// its `list` is null when there is no step.
extern ChangesRecord undo_changes;
// The window the current step belongs to; null when there is no step.
extern DialogPtr undo_dial;
// 1 when the next Edit-menu action redoes the step (in a namespace of its
// own: the dialogs' text undo keeps a flag of the same name).
namespace builder_undo {
extern short redo_mode;
}
// Whether the current step has a name, and the name.
extern short undo_action_set;
extern char undo_action[20];
// The step being recorded (its `list` null when none), its window and name.
extern ChangesRecord next_undo_changes;
extern DialogPtr next_undo_dial;
extern short next_undo_action_set;
extern char next_undo_action[20];
// Brackets opened inside the one being recorded.
extern short undo_ignore;

// Opens a step for `dial` named `action` (null: unnamed).
void StartScriptUndoable(DialogPtr dial, const char* action);
// Names the step being recorded (ignored inside an inner bracket).
void DefineScriptUndo(const char* action);
// Closes the matching bracket; an outermost one that changed anything
// becomes the current step.
void EndScriptUndoable();
// Closes the matching bracket without making a step; its edits stay.
void CancelScriptUndoable();
// 1 when the current step belongs to `dial`. `text` (at least 25 bytes),
// when given, gets the Undo item's text, length-prefixed.
short CanScriptUndo(DialogPtr dial, unsigned char* text);
// Undoes the current step, or redoes it when it was undone last.
void DoScriptUndo(DialogPtr dial);
// Forgets the current step; the step being recorded is not touched.
void ClearScriptUndo();

// A repair made outside any step (a read deleting the names of entries that
// are gone) joins the current step for its lifetime, so that undoing the
// step that left the names dangling brings them back with it. Nothing joins
// while a record is open, after an undo (the step then redoes) or without a
// step.
class JoinCurrentStep {
 public:
  JoinCurrentStep();
  ~JoinCurrentStep();
  JoinCurrentStep(const JoinCurrentStep&) = delete;
  JoinCurrentStep& operator=(const JoinCurrentStep&) = delete;

 private:
  ChangesRecord joined_{nullptr};
};
