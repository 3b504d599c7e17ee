// The classic system-environment query, answered from the platform's
// capability table. Devices call it when they connect to refresh
// `VelmarEnv.theWorld`, which is the screen's `theWorld`.
#pragma once

#include "foundations/environment/RunEnvironment.h"
#include "platform/base/Types.h"

// Fills the colour, machine, system, keyboard, network-driver and FPU
// fields of `the_Rec`; leaves `environsVersion`, `processor` and
// `sysVRefNum` as they were. `x` (the record version asked for) is not
// used. Always 0: a selector the table lacks reads as 0.
OSErr SysEnvirons(SInt16 x, SysEnvRec* the_Rec);
