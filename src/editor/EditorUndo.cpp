// The script editor's undo, least form: forgetting it.
#include "editor/EditorUndo.h"

#include "platform/memory/Memory.h"

EditorUndoRecord* editorUndo = nullptr;

void FreeUndo() {
  if (!editorUndo) return;
  editorUndo->on = 0;
  editorUndo->type = 0;
  if (editorUndo->text) DisposeHandle(editorUndo->text);
  editorUndo->text = nullptr;
}
