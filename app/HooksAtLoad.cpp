// For the programs without the program's entry point (tests, benchmarks,
// fuzz targets): sets the program's hooks as the program is loaded, as the
// entry point does before start-up.
#include "app/ProgramHooks.h"

namespace {

const bool programHooksInstalled = (InstallProgramHooks(), true);

}  // namespace
