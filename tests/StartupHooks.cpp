// Every test program starts as the program does: the hooks through which
// the lower subsystems reach the higher ones are set before the first test
// runs, by the program's own entry point for them.
#include "app/ProgramHooks.h"

namespace {
const bool startupHooksRegistered = (InstallProgramHooks(), true);
}  // namespace
