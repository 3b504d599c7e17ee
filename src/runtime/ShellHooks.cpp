// The shell's services for the run-time, unregistered until its start-up.
#include "runtime/ShellHooks.h"

#include "foundations/messages/UpperHooks.h"

ShellHooks shellHooks = {
    [](SInt16) -> EntryRef* { MissingHook("GetCurExpEntry"); },
    [](SInt16) { MissingHook("CheckMemoryUsage"); },
    []() { MissingHook("CheckForRandomSeed"); },
    [](const char*) -> SInt16 { MissingHook("DoDlogList"); },
    []() { MissingHook("MonitorWasClosed"); },
    [](SInt16) -> SInt16 { MissingHook("GetDefTrials"); },
};

void RegisterShellHooks(const ShellHooks& hooks) { shellHooks = hooks; }
