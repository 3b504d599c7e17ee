// The screen ports and points attribute editor ("Positions").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// positions editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 PositionsMain(SInt32, SInt16, void*, SInt32) { return 0; }
