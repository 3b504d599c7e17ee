// The mouse-condition attribute editor ("MouseState").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// mouse-condition editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 MouseMain(SInt32, SInt16, void*, SInt32) { return 0; }
