// What the run-time, the trials builders and the stimuli ask of the shell:
// the current experiment's entry, the memory check after a compile, the
// random seed, an entry's dialog list, the run window's default trial
// counts and its monitor option. The shell sets them at start-up
// (`InstallShellHooks`, shell/startup/ShellRegistration.h); a call before
// that stops the program naming the hook, since a run without them would
// find no experiment or run with the wrong counts.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"

struct EntryRef;

struct ShellHooks {
  // The current experiment's entry, or null (shell/services/ShellServices.h).
  Hook<EntryRef*(SInt16 checkValid)> GetCurExpEntry{"GetCurExpEntry"};
  // The free-memory check after a compile (shell/events/MemoryCheck.h).
  Hook<void(SInt16 nonmodal)> CheckMemoryUsage{"CheckMemoryUsage"};
  // Seeds the random generator as the run window asks
  // (shell/run/StartingRuns.h).
  Hook<void()> CheckForRandomSeed{"CheckForRandomSeed"};
  // Runs the dialog list of the entry `name`: 0 when the user cancelled.
  Hook<SInt16(const char* name)> DoDlogList{"DoDlogList"};
  // The monitors were closed: the run window's option follows.
  Hook<void()> MonitorWasClosed{"MonitorWasClosed"};
  // The run window's default trial count for `mode` (shell/run/RunWindowState.h).
  Hook<SInt16(SInt16 mode)> GetDefTrials{"GetDefTrials"};
};

extern ShellHooks shellHooks;
