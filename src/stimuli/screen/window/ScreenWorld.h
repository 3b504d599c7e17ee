// The screen device's system-environment record `theWorld`.
//
// The record is the one in `VelmarEnv`, not a copy: every module that
// refreshes it with `SysEnvirons` (the devices, as they connect)
// keeps the shell's view of the machine current too.
#pragma once

#include "foundations/environment/RunEnvironment.h"


extern SysEnvRec& theWorld;
