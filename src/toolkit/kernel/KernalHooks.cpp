// The dialog kernel's hooks into the shell, set by the shell's start-up.
#include "toolkit/kernel/KernalHooks.h"

KernalHooks kernalHooks;
