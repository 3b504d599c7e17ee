// What a dialog's text-undo snapshot asks of the subsystems above the
// toolkit: taking it forgets the script editor's undo and the builder's, so
// that the Edit menu offers one undo at a time. Registered at the program's
// start (app/main.cpp; tests/StartupHooks.cpp in every test program); until
// then each stops the program naming itself.
#pragma once

struct UndoHooks {
  void (*FreeUndo)();         // editor/keys/EditorUndo.h
  void (*ClearScriptUndo)();  // builder_core/entry/BuilderUndo.h
};

extern UndoHooks undoHooks;

void RegisterUndoHooks(const UndoHooks& hooks);
