// Every test program starts as the program does: the hooks through which
// the lower subsystems reach the higher ones are registered before the
// first test runs.
#include "app/ProgramHooks.h"
#include "editor/live/ScriptEditorHooks.h"
#include "shell/startup/SubsystemHooks.h"

namespace {
const bool startupHooksRegistered =
    (RegisterSubsystemHooks(), RegisterScriptEditorHooks(), InstallProgramHooks(), true);
}  // namespace
