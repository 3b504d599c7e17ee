// The watch-cursor extension result ("WatchCursor").
//
// Early form: answers no message, so loading it fails with `pe_init_fail`; the
// watch cursor's own work completes it.
#include "runtime/extensions/ResidentModules.h"

SInt16 StandardWatchCursorMain(SInt32, SInt16, void*, SInt32) { return 0; }
