// SuspendTrials / ResumeTrials: early form (no devices, no run-time clock
// yet); the suspension flag, the saved clock and ticks behave as they will.
#include "runtime/TrialSuspension.h"

#include "platform/events/Events.h"
#include "platform/time/Clock.h"
#include "shell/ShellGlobals.h"

namespace {

SInt32 suspendedMillisecs = 0;  // 0: no clock was running
UInt32 suspendedTicks = 0;

// The run-time's millisecond clock; none runs until the run-time exists.
SInt32 GetRunClock() { return 0; }
void SetRunClock(SInt32) {}

}  // namespace

short SuspendTrials() {
  if (VelmarEnv.suspendSys != 0) return 1;
  VelmarEnv.suspendSys = 1;
  suspendedMillisecs = GetRunClock();
  suspendedTicks = TickCount();
  // The connected input and output devices are suspended here.
  FlushEvents(everyEvent, 0);
  return 1;
}

short ResumeTrials() {
  if (VelmarEnv.suspendSys != 1) return 1;
  VelmarEnv.suspendSys = 0;
  // The input and output devices are resumed here.
  if (suspendedMillisecs != 0) {
    // 50/3 milliseconds a tick.
    const UInt32 elapsed = TickCount() - suspendedTicks;
    SetRunClock(suspendedMillisecs + static_cast<SInt32>(elapsed * 50 / 3));
  }
  suspendedMillisecs = 0;
  return 1;
}
