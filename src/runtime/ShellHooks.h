// What the run-time, the trials builders and the stimuli ask of the shell:
// the current experiment's entry, the memory check after a compile, the
// random seed, an entry's dialog list, the run window's default trial
// counts and its monitor option. The shell registers them at start-up
// (`RegisterSubsystemHooks`, shell/startup/SubsystemHooks.h); until then
// each stops the program naming itself, since a run without them would
// find no experiment or run with the wrong counts.
#pragma once

#include "platform/base/Types.h"

struct EntryRef;

struct ShellHooks {
  // The current experiment's entry, or null (shell/services/ShellServices.h).
  EntryRef* (*GetCurExpEntry)(SInt16 checkValid);
  // The free-memory check after a compile (shell/events/MemoryCheck.h).
  void (*CheckMemoryUsage)(SInt16 nonmodal);
  // Seeds the random generator as the run window asks
  // (shell/run/StartingRuns.h).
  void (*CheckForRandomSeed)();
  // Runs the dialog list of the entry `name`: 0 when the user cancelled.
  SInt16 (*DoDlogList)(const char* name);
  // The monitors were closed: the run window's option follows.
  void (*MonitorWasClosed)();
  // The run window's default trial count for `mode` (shell/run/RunWindowState.h).
  SInt16 (*GetDefTrials)(SInt16 mode);
};

extern ShellHooks shellHooks;

void RegisterShellHooks(const ShellHooks& hooks);
