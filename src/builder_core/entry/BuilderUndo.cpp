// The builder's undoable step: brackets around change records of the
// script engine, the step's window and name, undo and redo.
#include "builder_core/entry/BuilderUndo.h"

#include <cstdio>
#include <cstring>

#include "script/edit/ChangeRecords.h"
#include "toolkit/dialogs/TextUndo.h"
#include "platform/text/PascalStrings.h"

// The undo_ fields hold the finished step and the next_undo_ fields the one being recorded.
// EndScriptUndoable moves the second set into the first only if the record holds changes, so an
// action that changed nothing leaves the earlier step undoable.
ChangesRecord undo_changes{nullptr};
DialogPtr undo_dial = nullptr;
namespace builder_undo {
short redo_mode = 0;
}
short undo_action_set = 0;
char undo_action[20] = {0};
ChangesRecord next_undo_changes{nullptr};
DialogPtr next_undo_dial = nullptr;
short next_undo_action_set = 0;
char next_undo_action[20] = {0};
short undo_ignore = 0;

namespace {

// Names longer than the field are cut; every name in use is shorter.
void CopyName(char* to, const char* from) { std::snprintf(to, 20, "%s", from); }

}  // namespace

void StartScriptUndoable(DialogPtr dial, const char* action) {
  // An open record makes this an inner bracket, which is only counted. Start, Start, End, End
  // takes undo_ignore from 0 to 1 and back to 0, and the last End closes the record.
  if (next_undo_changes.list) {
    undo_ignore++;
    return;
  }
  // Without a name the buffer keeps its old text, so the flag must be tested before the name is
  // used.
  next_undo_action_set = action ? 1 : 0;
  if (action) CopyName(next_undo_action, action);
  next_undo_changes = NewChangesRecord();
  next_undo_dial = dial;
  StartRememberingChanges(next_undo_changes);
}

void DefineScriptUndo(const char* action) {
  if (undo_ignore > 0 || !action) return;
  next_undo_action_set = 1;
  CopyName(next_undo_action, action);
}

void EndScriptUndoable() {
  if (undo_ignore > 0) {
    undo_ignore--;
    return;
  }
  // A close without its open is the caller's error: the frame check reports it.
  if (!next_undo_changes.list) return StopRememberingChanges(next_undo_changes);
  ChangesRecord rec = next_undo_changes;
  // Emptied so that the next StartScriptUndoable opens a new record instead of counting as an
  // inner bracket.
  next_undo_changes = ChangesRecord{nullptr};
  StopRememberingChanges(rec);
  if (rec.list && rec.list->count > 0) {
    // This has to precede the assignments, because the toolkit's clearing hook leads to
    // ClearScriptUndo, which resets these same fields.
    ForgetOldUndo();
    undo_dial = next_undo_dial;
    undo_changes = rec;
    undo_action_set = next_undo_action_set;
    if (undo_action_set) std::memcpy(undo_action, next_undo_action, sizeof undo_action);
  } else {
    ForgetChanges(rec);
  }
  next_undo_dial = nullptr;
}

// Cancelling an inner bracket only lowers the count, so its edits remain part of the outer step.
void CancelScriptUndoable() {
  if (undo_ignore > 0) {
    undo_ignore--;
    return;
  }
  if (!next_undo_changes.list) return StopRememberingChanges(next_undo_changes);
  ChangesRecord rec = next_undo_changes;
  next_undo_changes = ChangesRecord{nullptr};
  next_undo_dial = nullptr;
  StopRememberingChanges(rec);
  ForgetChanges(rec);
}

short CanScriptUndo(DialogPtr dial, unsigned char* text) {
  const short can = undo_changes.list && dial == undo_dial ? 1 : 0;
  if (text) {
    // A window that does not own the step gets the plain word "Undo", even while the step is
    // waiting to be redone.
    const char* word = can && builder_undo::redo_mode ? "Redo" : "Undo";
    char buffer[64];
    if (can && undo_action_set) std::snprintf(buffer, sizeof buffer, "%s %s", word, undo_action);
    else std::snprintf(buffer, sizeof buffer, "%s", word);
    // The longest text is "Undo " with 5 characters plus a name of 19, so 24 and the length byte
    // make 25.
    CopyCStringToPascal(buffer, text);
  }
  return can;
}

void DoScriptUndo(DialogPtr) {
  if (!undo_changes.list) return;
  builder_undo::redo_mode = builder_undo::redo_mode ? 0 : 1;
  // The returned record reverses what was just done, so the same call serves undo and redo in
  // turn. The window and the name stay as they are.
  undo_changes = UndoChangesWithRedo(undo_changes);
}

void ClearScriptUndo() {
  if (undo_changes.list) DisposeChanges(undo_changes);
  undo_changes = ChangesRecord{nullptr};
  undo_dial = nullptr;
  builder_undo::redo_mode = 0;
  undo_action_set = 0;
}

JoinCurrentStep::JoinCurrentStep() {
  if (changesStackIndex >= 0 || !changeRecordingOn || !undo_changes.list || builder_undo::redo_mode) return;
  joined_ = undo_changes;
  StartRememberingChanges(joined_);
}

JoinCurrentStep::~JoinCurrentStep() {
  // A constructor that declined to join leaves joined_ null, and stopping then would be unmatched
  // by any start.
  if (joined_.list) StopRememberingChanges(joined_);
}
