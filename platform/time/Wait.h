// Waiting for a deadline on the microsecond counter, never later than a
// spin's granularity and never early.
//
// A plain sleep wakes tens to hundreds of microseconds late, so the waits
// sleep only until a margin before the deadline and spin on the counter
// for the rest. They never yield to the event loop. Under the virtual clock
// they move the clock instead.
//
// The run loop's wait also returns when an input source wakes it or after a
// slice of sleep, so a loop that sleeps between its scheduled calls still
// looks at its input often; only the last margin before a deadline spins.
#pragma once

#include "platform/base/Types.h"

// How long before a deadline the sleep ends and the spin takes over: the
// shortest margin that kept the p99 lateness under 20 µs in every trial on
// a 15-core machine with the run's timer slack (bench/trial_timing's
// BM_SpinMargin, 1,000 deadlines each, load average 8 to 17 from other
// work: 200 µs gave p99 0 µs at normal priority in five of five, 100 µs
// in four, 50 µs in one).
constexpr UInt64 kWaitSpinMarginMicros = 200;

// The margin while a run holds real-time priority. There a spin takes
// nothing from the thread's turn, and a sleep on a virtual machine
// still wakes up to a millisecond late now and then, when its processor
// was idle (bench/trial_timing's BM_SpinMargin at run priority without
// load, 1,000 deadlines each, load average 8 from other work: the maximum
// 316 and 334 µs at 200 µs, 28 and 0 at 500, 0 and 0 at 1,000).
constexpr UInt64 kRunSpinMarginMicros = 1000;

// The longest a run loop's wait sleeps before it returns to look at input
// that no source signals: half the experiment clock's millisecond.
constexpr UInt64 kWaitSliceMicros = 500;

// No deadline: the run loop's wait only sleeps its slice.
constexpr UInt64 kNoDeadline = ~UInt64{0};

// The margin the waits use now: `kWaitSpinMarginMicros` unless a run has
// set another for its time (the run's priority guard).
UInt64 WaitSpinMargin();
void SetWaitSpinMargin(UInt64 margin);

// Returns once `MicrosecondsNow()` has reached `deadline`; at once when it
// already has.
void WaitUntilMicroseconds(UInt64 deadline);

// The run loop's wait: returns true once `deadline` is reached (slept to
// the margin, then spun), or false earlier when `WakeDeadlineWait` was
// called since the last such wait returned (also while it spins), or when
// `sliceMicros` of sleep have passed. Under the virtual clock it moves the clock to the deadline
// or by the slice, whichever comes first. One thread waits at a time.
bool WaitForDeadlineOrWake(UInt64 deadline, UInt64 sliceMicros = kWaitSliceMicros);

// Ends the run loop's current or next wait early: an input source calls it
// as an event arrives. Safe from any thread, allocates nothing.
void WakeDeadlineWait();

namespace wait_test {
// Called with the deadline of every run-loop wait as it begins, when set.
using WaitObserver = void (*)(UInt64 deadline);
void SetWaitObserver(WaitObserver observer);
}  // namespace wait_test
