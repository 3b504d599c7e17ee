// The entry-list attribute editor ("EntryList").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// entry-list dialog's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 ValListMain(SInt32, SInt16, void*, SInt32) { return 0; }
