// The script editor's one-level undo, least form: the record and the call
// that forgets it, which the dialogs' text undo uses. The editor's own
// work completes it (taking and performing the undo).
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

struct EditorUndoRecord {
  short on;        // an undo is offered
  short type;      // what it undoes
  WindowPtr wind;  // the editor window it belongs to
  Handle text;     // the whole text as it was, or null
};

// The editor's undo record; null until the editor makes one.
extern EditorUndoRecord* editorUndo;

// Forgets the editor's undo: clears `on` and `type` and frees the text.
void FreeUndo();
