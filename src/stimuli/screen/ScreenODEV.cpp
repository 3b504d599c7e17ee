// The screen output device ("Text", "Document", "Pict", ...).
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// screen device's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 ScreenODEVmain(SInt32, SInt16, void*, SInt32) { return 0; }
