// The USB Button Box as output device: an event's stimulus names lights
// and lines to switch on; they are switched on at its onset (port 2,
// active low) and all off when it is cleared. The stimulus word
// (parseUSBBBoxStim) is the stimulus reference; the device keeps no
// records of its own.
#pragma once

#include "platform/base/Types.h"
#include "runtime/devices/ODEVManager.h"

SInt16 USBBBoxODEVConnect(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxODEVDisconnect(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxODEVInit(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxODEVClose(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxODEVAlloc(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxSplitStimRefNum(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxMakeStimRefNum(SInt16 status, void* params, SInt32 ID);
SInt16 USBBBoxNewStimOldAttribs(SInt16 status, void* params, SInt32 ID);

// Called directly by the output-device manager.
void BBoxPlayStimForUSB(OPlayParams* params);
void BBoxClearStimForUSB(OClearParams* params);
