// The text undo's calls upward, unregistered until the start-up.
#include "toolkit/dialogs/UndoHooks.h"

#include "foundations/messages/UpperHooks.h"

UndoHooks undoHooks = {
    []() { MissingHook("FreeUndo"); },
    []() { MissingHook("ClearScriptUndo"); },
};

void RegisterUndoHooks(const UndoHooks& hooks) { undoHooks = hooks; }
