// Suspending and resuming the trials of a running experiment around
// anything that takes the screen from it (a message, a system dialog).
//
// Early form: the run-time's devices and millisecond clock come with the
// run-time's own issue; the places where they join are marked.
#pragma once

#include "platform/base/Types.h"

// Suspends once (VelmarEnv.suspendSys 0 -> 1): saves the clock and the
// tick count, suspends the devices, flushes pending events. Returns 1.
short SuspendTrials();
// Undoes a suspension: resumes the devices and moves the millisecond clock
// on by the time spent suspended. Returns 1.
short ResumeTrials();
