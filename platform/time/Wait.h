// Waiting for a deadline on the microsecond counter, never later than a
// spin's granularity and never early.
//
// A plain sleep wakes a hundred microseconds or more late, so the wait
// sleeps only until a margin before the deadline and spins on the counter
// for the rest. It never yields to the event loop. Under the virtual clock
// it moves the clock to the deadline instead.
#pragma once

#include "platform/base/Types.h"

// How long before a deadline the sleep ends and the spin takes over. The
// timing benchmark measures how late a sleep wakes; on an idle machine it
// is well below this, under load it can reach it.
constexpr UInt64 kWaitSpinMarginMicros = 2000;

// Returns once `MicrosecondsNow()` has reached `deadline`; at once when it
// already has.
void WaitUntilMicroseconds(UInt64 deadline);
