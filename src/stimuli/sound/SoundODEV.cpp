// The sound output and input devices ("SoundLabel", "Sound").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// sound device's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 SoundODEVmain(SInt32, SInt16, void*, SInt32) { return 0; }
