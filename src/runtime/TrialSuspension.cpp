// SuspendTrials / ResumeTrials: the suspension flag, the saved clock and
// the devices' suspension.
#include "runtime/TrialSuspension.h"

#include "foundations/environment/RunEnvironment.h"
#include "platform/events/Events.h"
#include "platform/time/Clock.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"

// Keeps suspended time on the clock by measuring it in ticks: resuming sets the clock to its saved
// value plus the elapsed ticks, so 60 ticks add 1000 ms.
UInt32 savedMillisecs = 0;
UInt32 trialsSuspendTime = 0;

short SuspendTrials() {
  // A repeated call must not overwrite the clock and ticks saved by the first.
  if (VelmarEnv.suspendSys != 0) return 1;
  VelmarEnv.suspendSys = 1;
  savedMillisecs = GetMillisecs();
  trialsSuspendTime = TickCount();
  SuspendIDEVs();
  SuspendODEVs();
  FlushEvents(everyEvent, 0);
  return 1;
}

short ResumeTrials() {
  if (VelmarEnv.suspendSys != 1) return 1;
  VelmarEnv.suspendSys = 0;
  ResumeIDEVs();
  ResumeODEVs();
  // Zero means no clock was saved, so none is set.
  if (savedMillisecs != 0) SetMillisecs(savedMillisecs + static_cast<UInt32>(TicksToMillisecs(TickCount() - trialsSuspendTime)));
  savedMillisecs = 0;
  return 1;
}
