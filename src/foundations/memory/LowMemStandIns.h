// Stand-ins for system calls this platform does not have, so the call
// sites written for them keep working: each is one line.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"

// The save disk of the old file dialogs: none.
SInt16 LMGetSFSaveDisk();
// The folder number the old file dialogs kept: a stored 0.
SInt32 LMGetCurDirStore();
// The window being activated and the one being deactivated; the message
// dialog saves and restores them around a system dialog.
WindowPtr LMGetCurActivate();
void LMSetCurActivate(WindowPtr window);
WindowPtr LMGetCurDeactive();
void LMSetCurDeactive(WindowPtr window);

// Working directories do not exist here: opening one does nothing, and the
// reference it would give is not written.
struct WDPBRec;
void OpenWD(SInt16 vRefNum, SInt32 dirID, SInt32 procID, SInt16* wdRefNum);
OSErr PBOpenWDSync_OSX(WDPBRec* paramBlock);
