// The undo states that a new text snapshot forgets besides its own: the
// script editor's and the builder's, which stand above the toolkit. The
// editor (`InstallEditorHooks`) and the builder core
// (`InstallBuilderCoreHooks`) set them before start-up.
#pragma once

#include "foundations/hooks/Hook.h"

struct UndoHooks {
  Hook<void()> FreeEditorUndo{"FreeEditorUndo"};
  Hook<void()> ClearScriptUndo{"ClearScriptUndo"};
};

extern UndoHooks undoHooks;
