// The script editor's one-level undo: one record for all editor windows,
// holding a copy of the whole text and its selection as they were before
// the change; undoing swaps it with the present text, so undo and redo
// alternate until the next change. Also the call that forgets it, which
// the dialogs' text undo uses.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Undo actions; `redo_inc` added names the redo of each.
enum : short {
  undo_type = 0,
  undo_cut = 1,
  undo_paste = 2,
  undo_clear = 3,
  undo_shift = 4,
  undo_comment = 5,
  undo_function = 6,
  redo_inc = 7,
};

struct EditorUndoRecord {
  short on;        // an undo is offered
  short type;      // what it undoes (undo_... or its redo)
  WindowPtr wind;  // the editor window it belongs to
  Handle text;     // the whole text as it was, or null
  int32_t start = 0;  // the selection then
  int32_t end = 0;
  int32_t length = 0;  // the text length then
};

// The editor's undo record; null until the editor makes one.
extern EditorUndoRecord* editorUndo;
// The Edit menu's undo texts ("Editor Undos"), items 0-13.
constexpr short kUndoNames = 14;

// Forgets the editor's undo: clears `on` and `type` and frees the text.
void FreeUndo();
// Forgets all undo state, then records the window's text and selection.
void SetUpUndo(short type, WindowPtr wind);
void DoUndo();
// The Edit menu's undo text of the present record.
const char* UndoName();
// Loads the undo names (start-up).
void LoadUndoNames();
