// The extension calls' hooks, set by the shell's start-up.
#include "script/functions/ExtensionHooks.h"

ExtensionHooks extensionHooks;
