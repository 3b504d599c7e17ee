// The experiment's variables editor ("Variables").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// variables editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 VarDCODMain(SInt32, SInt16, void*, SInt32) { return 0; }
