// The time reference of the device modules: milliseconds of local
// wall-clock time within the current second, minute, hour or day.
#pragma once

#include "platform/base/Types.h"

// Milliseconds since the start of the current second (what < 0), minute
// (0), hour (1) or day (2 or more), with the fraction of the millisecond.
// Reads the platform's wall clock, so tests set the time with its virtual
// clock.
double GetTimeReference(SInt16 what);
