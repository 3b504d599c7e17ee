// Suspending and resuming the trials of a running experiment around
// anything that takes the screen from it (a document, a rest, a message).
#pragma once

#include "platform/base/Types.h"

// The clock when the trials were suspended (0: no clock was running, as
// before the first suspension of a run) and the tick count then.
extern UInt32 savedMillisecs;
extern UInt32 trialsSuspendTime;

// Suspends once (VelmarEnv.suspendSys 0 -> 1): saves the clock and the
// tick count, suspends the input and then the output devices, flushes
// pending events. Returns 1.
short SuspendTrials();
// Undoes a suspension: resumes the input and then the output devices and
// moves the clock on by the ticks spent suspended. Returns 1.
short ResumeTrials();
// The milliseconds of `ticks` ticks: 16 2/3 a tick, rounded down.
inline SInt32 TicksToMillisecs(UInt32 ticks) { return static_cast<SInt32>(16 * ticks + (2 * ticks) / 3); }
