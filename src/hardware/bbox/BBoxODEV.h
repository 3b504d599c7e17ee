// The serial Button Box as output device: an event's stimulus names lights
// and lines to switch on and off when it is shown, and the reverse happens
// when it is cleared. A stimulus is one 16-bit word, which is the stimulus
// reference the run-time keeps (low byte: lines to set on showing; high
// byte: lines to clear); the device keeps no records of its own. Its
// events last what the script gives them, 500 ms when nothing is given.
//
// Start and stop ('Oini', 'Ocls') are the box's shared ones (BboxIDEV.h).
#pragma once

#include "platform/base/Types.h"
#include "runtime/devices/ODEVManager.h"

// Reached as blocks (dataSpecifier, params, ID).
SInt16 BBoxODEVConnect(SInt16 status, void* params, SInt32 ID);
SInt16 BBoxODEVDisconnect(SInt16 status, void* params, SInt32 ID);
SInt16 BBoxODEVAlloc(SInt16 status, void* params, SInt32 ID);
SInt16 BBoxMakeStimRefNum(SInt16 status, void* params, SInt32 ID);
SInt16 BBoxNewStimOldAttribs(SInt16 status, void* params, SInt32 ID);
SInt16 BBoxSplitStimRefNum(SInt16 status, void* params, SInt32 ID);

// Called directly by the output-device manager.
void BBoxPlayStim(OPlayParams* params);
void BBoxClearStim(OClearParams* params);

// The text of a stimulus word into `out` (at least kStimStringSize bytes):
// the names of the lights it sets and clears joined by "+", and the bits
// left as one decimal number.
void BBoxStimText(SInt32 refNum, char* out);
