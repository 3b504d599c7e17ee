// The dialogs described by script entries ("Standard", "Custom", ...).
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// dialog kernel's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 StandardDialogSetMain(SInt32, SInt16, void*, SInt32) { return 0; }
