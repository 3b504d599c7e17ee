// The monitor windows (minimal form, see the header).
#include "runtime/monitors/MonitorManager.h"

namespace {
UInt32 updates = 0;
}  // namespace

void MonitorManager(TrialType*, SInt16 msg) {
  if (msg == updateMonitor) ++updates;
}

UInt32 MonitorUpdateCount() { return updates; }
