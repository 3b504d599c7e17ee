// The free-text attribute editor ("Editor").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// text editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 EditorMain(SInt32, SInt16, void*, SInt32) { return 0; }
