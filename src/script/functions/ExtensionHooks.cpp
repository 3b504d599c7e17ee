// The extension calls' table, unregistered until the shell's start-up.
#include "script/functions/ExtensionHooks.h"

#include "foundations/messages/UpperHooks.h"

ExtensionHooks extensionHooks = {
    [](EntryRef*, const char*) -> SInt16 { HookNotSet("RunDialog"); },
    [](const char*, const char*, SInt32, TokenValue**, SInt16*, SInt16*, EntryRef*) -> SInt16 {
      HookNotSet("CallExtResult");
    },
};

void RegisterExtensionHooks(const ExtensionHooks& hooks) { extensionHooks = hooks; }
