// Early form of error recovery: a fatal error is shown with Exit only.
#include "foundations/ErrorRecovery.h"

#include "foundations/Messages.h"
#include "shell/ShellGlobals.h"

void FatalError(const char* header, const char* err) {
  MsgPrint(header, 10, err, ALLOW_EXIT + EXIT_DEFAULT + MORE_MESSAGES, LogFP, 1);
}
