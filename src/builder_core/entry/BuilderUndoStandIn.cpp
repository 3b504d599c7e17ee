// Stand-in until the builder core's undo lands: a step is one change
// record kept with its name; tests undo and redo the last one.
#include <string>

#include "builder_core/entry/BuilderUndo.h"

#include "script/edit/ChangeRecords.h"
#include "script/read/ChangeRecording.h"

namespace {
short depth = 0;
ChangesRecord open{};
ChangesRecord last{};
std::string openName, lastName;
}  // namespace

void StartScriptUndoable(DialogPtr dial, const char* action) {
  if (depth++ > 0) return;
  undo_dial = dial;
  openName = action ? action : "";
  open = NewChangesRecord();
  StartRememberingChanges(open);
}

void EndScriptUndoable() {
  if (depth == 0 || --depth > 0) return;
  StopRememberingChanges(open);
  if (!open.list || open.list->count == 0) {
    DisposeChanges(open);
    return;
  }
  if (last.list) DisposeChanges(last);
  last = open;
  lastName = openName;
}

namespace builder_test {
// The name of the last kept step ("" for none).
std::string LastUndoStepName() { return last.list ? lastName : ""; }
// Undoes the last step, keeping its redo as the new last step.
void UndoLastStep() {
  if (!last.list) return;
  ChangesRecord redo = UndoChangesWithRedo(last);
  last = redo;
}
// Forgets the last step (before its script closes).
void ForgetUndoSteps() {
  if (last.list) DisposeChanges(last);
  last = ChangesRecord{};
}
}  // namespace builder_test
