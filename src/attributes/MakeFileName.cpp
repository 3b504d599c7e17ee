// The data-file name attribute editor ("MakeFileName").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// file-name work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 MakeFileNameMain(SInt32, SInt16, void*, SInt32) { return 0; }
