// What the script engine asks of the shell's extension calls
// (shell/services/ExtensionCalls.h): running the dialog attached to an
// entry and letting an extension compute an entry's values. The shell
// registers them at start-up (`RegisterSubsystemHooks`,
// shell/startup/SubsystemHooks.h); until then each stops the program naming
// itself, since a script's call would otherwise come back with no values.
#pragma once

#include "platform/base/Types.h"

struct EntryRef;
struct TokenValue;

struct ExtensionHooks {
  // The dialog of `entry`, by the module its `protocal` names (or the
  // standard one); 0 when the entry is invalid.
  SInt16 (*RunDialog)(EntryRef* entry, const char* protocal);
  // Module `name`'s values from and into `*toks`/`*count`/`*free`; 0 on a
  // reported failure, the values left as they were.
  SInt16 (*CallExtResult)(const char* name, const char* msg, SInt32 defaultMsgCode, TokenValue** toks,
                          SInt16* count, SInt16* free, EntryRef* source);
};

extern ExtensionHooks extensionHooks;

void RegisterExtensionHooks(const ExtensionHooks& hooks);
