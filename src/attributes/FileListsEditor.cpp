// The file-list attribute editor ("FileLists").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// file-list editor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 FilesMain(SInt32, SInt16, void*, SInt32) { return 0; }
