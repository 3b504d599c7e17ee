// The key-mask attribute editor ("KeyState").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// key-mask editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 KeyboardMain(SInt32, SInt16, void*, SInt32) { return 0; }
