// The picture attribute editor ("Picture").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// picture chooser's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 PictureMain(SInt32, SInt16, void*, SInt32) { return 0; }
