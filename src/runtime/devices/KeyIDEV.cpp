// The keyboard input device ("Key").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// input devices' work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 KeyIDEVmain(SInt32, SInt16, void*, SInt32) { return 0; }
