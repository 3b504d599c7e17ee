// The one-line stand-ins for removed system calls.
#include "foundations/memory/LowMemStandIns.h"

namespace {
// Answers old system queries from constants and three file-local variables. Only the two window
// pointers can change: each getter returns what its setter last stored, or null before the first
// set.
SInt32 g_curDirStore = 0;
WindowPtr g_curActivate = nullptr;
WindowPtr g_curDeactive = nullptr;
}  // namespace

SInt16 LMGetSFSaveDisk() { return 0; }
SInt32 LMGetCurDirStore() { return g_curDirStore; }
WindowPtr LMGetCurActivate() { return g_curActivate; }
void LMSetCurActivate(WindowPtr window) { g_curActivate = window; }
WindowPtr LMGetCurDeactive() { return g_curDeactive; }
void LMSetCurDeactive(WindowPtr window) { g_curDeactive = window; }
void OpenWD(SInt16, SInt32, SInt32, SInt16*) {}
OSErr PBOpenWDSync_OSX(WDPBRec*) { return noErr; }
