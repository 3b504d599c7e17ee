// The dialog kernel's calls of the shell, unregistered until its start-up.
#include "toolkit/kernel/KernalHooks.h"

#include "foundations/messages/UpperHooks.h"

KernalHooks kernalHooks = {
    [](MenuHandle, ConstStr255Param) -> SInt16 { MissingHook("FindInMenu"); },
    [](EntryRef*) -> SInt16 { MissingHook("DlogList"); },
    [](WindowPtr) { MissingHook("AddWindowToMenu"); },
    [](WindowPtr) { MissingHook("RemoveWindowFromMenu"); },
    [](WindowPtr) { MissingHook("RemoveWindowFromAsyncList"); },
};

void RegisterKernalHooks(const KernalHooks& hooks) { kernalHooks = hooks; }
