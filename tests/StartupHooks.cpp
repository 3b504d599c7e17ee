// Every test program starts as the program does: the hooks through which
// the lower subsystems reach the higher ones are registered before the
// first test runs.
#include "builder_core/entry/BuilderUndo.h"
#include "editor/keys/EditorUndo.h"
#include "editor/live/ScriptEditorHooks.h"
#include "shell/startup/SubsystemHooks.h"
#include "toolkit/dialogs/UndoHooks.h"

namespace {
const bool startupHooksRegistered = (RegisterSubsystemHooks(), RegisterScriptEditorHooks(),
                                     RegisterUndoHooks({FreeUndo, ClearScriptUndo}), true);
}  // namespace
