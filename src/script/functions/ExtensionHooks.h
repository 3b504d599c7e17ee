// What the script engine asks of the shell's extension calls
// (shell/services/ExtensionCalls.h): running the dialog attached to an
// entry and letting an extension compute an entry's values. The shell sets
// them at start-up (`InstallShellHooks`, shell/startup/ShellRegistration.h);
// a call before that stops the program naming the hook, since a script's
// call would otherwise come back with no values.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"

struct EntryRef;
struct TokenValue;

struct ExtensionHooks {
  // The dialog of `entry`, by the module its `protocal` names (or the
  // standard one); 0 when the entry is invalid.
  Hook<SInt16(EntryRef* entry, const char* protocal)> RunDialog{"RunDialog"};
  // Module `name`'s values from and into `*toks`/`*count`/`*free`; 0 on a
  // reported failure, the values left as they were.
  Hook<SInt16(const char* name, const char* msg, SInt32 defaultMsgCode, TokenValue** toks, SInt16* count,
              SInt16* free, EntryRef* source)>
      CallExtResult{"CallExtResult"};
};

extern ExtensionHooks extensionHooks;
