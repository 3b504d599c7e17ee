// The graphical builder's editors reached as one module ("Stimuli", "Actions",
// ...).
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// builder dispatcher's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 DoBuilderExtPatch(SInt32, SInt16, void*, SInt32) { return 0; }
