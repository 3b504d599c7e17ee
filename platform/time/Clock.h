// The clock service: ticks (1/60 s) and microseconds from the monotonic
// clock, the wall clock, and the virtual clock of the tests.
//
// Ticks and microseconds count from the start of the process. The wall
// clock gives dates as seconds since 1904-01-01 local time (see DateTime.h).
// Every reading is safe from any thread.
//
// Under the virtual clock nothing moves by itself: time advances only when a
// test advances it or when the event loop sleeps (WaitNextEvent with a sleep
// and no event to give). The wall clock then moves with it, from a date the
// test may set.
#pragma once

#include <sys/time.h>

#include "platform/base/Types.h"

// Ticks since the process started, 60 a second; wraps after about 2 years.
UInt32 TickCount();

// Microseconds since the process started, as the 64-bit counter.
void Microseconds(UnsignedWide* microTickCount);
UInt64 MicrosecondsNow();
// The tick count at a reading of the microsecond counter (its first unit
// under the virtual clock), for records stamped in both.
UInt32 TicksAtMicroseconds(UInt64 micros);

// Waits `numTicks` ticks (under the virtual clock: advances it) and stores
// the tick count at the end in `finalTicks` when given.
void Delay(UInt32 numTicks, UInt32* finalTicks);

// The wall clock as gettimeofday gives it (UTC), virtual or real.
void ReadWallClock(timeval* now);

namespace clock_test {
// Switches to the virtual clock; it starts from the current readings, so
// time never runs backwards for a caller that kept one.
void UseVirtualClock();
// Back to the real clocks.
void UseRealClock();
bool IsVirtual();

// Moves the virtual clock forward (nothing under the real clock).
void AdvanceTicks(UInt32 ticks);
void AdvanceMicroseconds(UInt64 micros);
// Moves the virtual clock forward to a tick count; an earlier one is ignored.
void AdvanceToTick(UInt32 tick);

// Sets the virtual wall clock to a local date and time; it advances with the
// virtual clock from there. Switches to the virtual clock when needed.
void SetVirtualLocalTime(SInt16 year, SInt16 month, SInt16 day, SInt16 hour, SInt16 minute,
                         SInt16 second, UInt32 microsecond);
}  // namespace clock_test

// Event-loop side of the virtual clock, in its own units (a tick is
// kUnitsPerTick, a microsecond kUnitsPerMicro). Internal to the platform
// layer; tests use clock_test.
namespace clock_detail {
constexpr UInt64 kUnitsPerMicro = 3;
constexpr UInt64 kUnitsPerTick = 50000;
UInt64 NowUnits();
// Moves the virtual clock forward to `units`; an earlier time is ignored.
void AdvanceVirtualTo(UInt64 units);
// Called as every Delay starts: the screen shows what was drawn, as a
// person watches through a delay (a button's flash, an animation step).
using DelayStartProc = void (*)();
void SetDelayStartProc(DelayStartProc proc);
}  // namespace clock_detail
