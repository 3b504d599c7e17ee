// The standard data file ("StandardData").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// data file's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 StdDFILMain(SInt32, SInt16, void*, SInt32) { return 0; }
