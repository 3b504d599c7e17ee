// The log-information attribute editor ("LogInfo").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// log-information work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 LogInfoMain(SInt32, SInt16, void*, SInt32) { return 0; }
