// The "Original" trials builder.
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// builder's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 OriginalMain(SInt32, SInt16, void*, SInt32) { return 0; }
