// The built-in millisecond timer "Macintosh" ('mSec', group 'TIMR'): its
// clock is the platform's 64-bit monotonic microsecond counter, read from
// an origin `start_microsecs` at which the clock read 0.
//
// The clock is read from any thread (device threads, the audio engine);
// only `setMillisecs` on the main thread moves the origin, atomically.
#pragma once

#include "platform/base/Types.h"

extern SInt16 timerConnected;
extern SInt16 timerStarted;

// The timer's table procedures.
void connectTimer(Ptr attribRef, SInt32* resolution, UInt32** millisecs);
void disconnectTimer();
void startTimer();  // the clock restarts at 0
void stopTimer();   // the clock keeps counting
// The low 32 bits of the milliseconds since the origin: one counter read,
// one subtraction, one division, no allocation.
UInt32 getMillisecs();
// Moves the origin so that the clock reads `ms` now.
void setMillisecs(UInt32 ms);

// The counter reading at which the clock first reads `ms`, taking the
// 32-bit value at its nearest occurrence: a time within 2^31 ms before
// the clock's reading gives a past deadline.
UInt64 MillisecsToMicroseconds(UInt32 ms);
// The clock at a counter reading (an input event's stamp): the low 32 bits
// of the milliseconds from the origin, so a reading before the origin
// gives a time before 0.
UInt32 millisecsAtMicroseconds(UInt64 micros);
