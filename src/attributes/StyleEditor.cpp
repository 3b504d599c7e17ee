// The text-style attribute editor ("Style").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// style editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 StyleMain(SInt32, SInt16, void*, SInt32) { return 0; }
