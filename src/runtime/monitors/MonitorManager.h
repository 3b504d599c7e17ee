// The event and variable monitor windows, reached through one call.
//
// Minimal form until the monitors' work: `MonitorManager` counts the
// messages it gets and shows nothing; the monitors complete it.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Monitor messages.
enum : SInt16 {
  initMonitor = 0,
  resetMonitor = 1,
  updateMonitor = 2,
  closeMonitor = 3,
};

// Sends `msg` to the event monitor, then to the variable monitor; `t` is
// the running trial or null.
void MonitorManager(TrialType* t, SInt16 msg);
// How many `updateMonitor` messages arrived since the program started.
UInt32 MonitorUpdateCount();
