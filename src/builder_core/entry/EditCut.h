// The Edit menu's Cut in the builder's windows: the selection is copied to
// the builder's scrap, then removed as one undoable "Clear", so Undo after
// a Cut names what it puts back the way it does after a Clear.
#pragma once

#include "builder_core/entry/BuilderUndo.h"

template <typename Copy, typename Remove>
void CutSelection(DialogPtr dial, Copy copy, Remove remove) {
  copy();
  StartScriptUndoable(dial, "Clear");
  remove();
  EndScriptUndoable();
}
