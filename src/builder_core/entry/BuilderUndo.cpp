// The builder's undo, least form: forgetting the current step.
#include "builder_core/entry/BuilderUndo.h"

DialogPtr undo_dial = nullptr;
short undo_action_set = 0;

void ClearScriptUndo() {
  undo_dial = nullptr;
  undo_action_set = 0;
}
