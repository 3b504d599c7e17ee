// The time reference of the device modules: milliseconds of local
// wall-clock time within the current second, minute, hour or day.
#pragma once

#include <sys/time.h>

#include "platform/base/Types.h"

// Milliseconds since the start of the current second (what < 0), minute
// (0), hour (1) or day (2 or more), with the fraction of the millisecond.
double GetTimeReference(SInt16 what);

// The wall clock read, as gettimeofday gives it.
using TimeOfDayProc = void (*)(timeval* now);

namespace time_reference_test {
// Replaces the wall clock (tests set a fixed time of day); null restores it.
void SetTimeOfDaySource(TimeOfDayProc source);
}  // namespace time_reference_test
