// The factor-table deletion procedures ("LatinSquare", "Direct", ...).
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// factor-table work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 StandardDeletionMain(SInt32, SInt16, void*, SInt32) { return 0; }
