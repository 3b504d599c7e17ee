// The screen device's system-environment record `theWorld`.
//
// Least form until the screen device's own work: the record is the one in
// `VelmarEnv`, so every module that refreshes it with `SysEnvirons` keeps
// the shell's view of the machine current too.
#pragma once

#include "shell/startup/ShellGlobals.h"

extern SysEnvRec& theWorld;
