// The run-time clock: milliseconds of the experiment's time line, derived
// from the platform's 64-bit microsecond counter and safe to read on any
// thread (the audio render thread stamps sound onsets with it).
//
// Least form: the built-in clock only. The timer manager's work completes
// it (connected timers, 'Tget' and 'Tset' through the connected timer).
#pragma once

#include "platform/base/Types.h"

// The run-time time in milliseconds: the low 32 bits of the microseconds
// since the clock's start, divided by 1000.
UInt32 GetMillisecs();

// Moves the clock's start so that GetMillisecs reads `ms` now.
void SetMillisecs(UInt32 ms);
