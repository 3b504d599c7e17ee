// The shell's services for the run-time, set by the shell's start-up.
#include "runtime/ShellHooks.h"

ShellHooks shellHooks;
