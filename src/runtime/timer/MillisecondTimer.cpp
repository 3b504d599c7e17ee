// The built-in millisecond timer ("Macintosh").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// timer manager's work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 microsecMAIN(SInt32, SInt16, void*, SInt32) { return 0; }
