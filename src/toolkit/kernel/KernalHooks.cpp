// The dialog kernel's calls of the shell, unregistered until its start-up.
#include "toolkit/kernel/KernalHooks.h"

#include "foundations/messages/UpperHooks.h"

KernalHooks kernalHooks = {
    [](MenuHandle, ConstStr255Param) -> SInt16 { HookNotSet("FindInMenu"); },
    [](EntryRef*) -> SInt16 { HookNotSet("DlogList"); },
    [](WindowPtr) { HookNotSet("AddWindowToMenu"); },
    [](WindowPtr) { HookNotSet("RemoveWindowFromMenu"); },
    [](WindowPtr) { HookNotSet("RemoveWindowFromAsyncList"); },
};

void RegisterKernalHooks(const KernalHooks& hooks) { kernalHooks = hooks; }
