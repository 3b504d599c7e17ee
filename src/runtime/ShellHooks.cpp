// The shell's services for the run-time, unregistered until its start-up.
#include "runtime/ShellHooks.h"

#include "foundations/messages/UpperHooks.h"

ShellHooks shellHooks = {
    [](SInt16) -> EntryRef* { HookNotSet("GetCurExpEntry"); },
    [](SInt16) { HookNotSet("CheckMemoryUsage"); },
    []() { HookNotSet("CheckForRandomSeed"); },
    [](const char*) -> SInt16 { HookNotSet("DoDlogList"); },
    []() { HookNotSet("MonitorWasClosed"); },
    [](SInt16) -> SInt16 { HookNotSet("GetDefTrials"); },
};

void RegisterShellHooks(const ShellHooks& hooks) { shellHooks = hooks; }
