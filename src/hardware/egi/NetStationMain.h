// The Net Station module "NetStation": an output device without stimuli
// whose connect opens the link to the EEG host, whose trial start sends the
// host the experiment's clock and whose disconnect sends it the closing
// command; a data filter that sends every recorded response and every event
// tagged "EGI"; and the script action "Netstation" ('Eact') with START or
// STOP.
#pragma once

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

constexpr SInt32 eActionCode = 'Eact';

// The flags the attributes switch on, named from the most significant bit
// down.
enum MentovaDataFlags : UInt32 {
  rTrial = 1u << 31,
  rPutUpBy = 1u << 30,
  rDuring = 1u << 29,
  rRemovedBy = 1u << 28,
  rRelativeTo = 1u << 27,
  rLabel = 1u << 26,
  rTime = 1u << 25,
  rBBoxState = 1u << 24,
  rKey = 1u << 23,
  rKeySequence = 1u << 22,
  rMouseButton = 1u << 21,
  rMouseX = 1u << 20,
  rMouseY = 1u << 19,
  eNumber = 1u << 18,
  eName = 1u << 17,
  eOnset = 1u << 16,
  eDur = 1u << 15,
  eTag = 1u << 14,
  eStim = 1u << 13,
};
extern UInt32 dataFlags;

SInt16 NetStationMain(SInt32 msg, SInt16 vers, void* params, SInt32 ID);
// In a namespace of its own: the Button Box's module has a table maker
// of the same name.
namespace netstation {
CodeFuncPair* makeMessageTable();
}
// Reads the data flags, the variable list and the separators.
void readDataOutFlags(Ptr attribs);
// 0 when the attribute is absent; 1 when present; 2 when its text of 1
// to 3 characters set the separators (pairs, value, the value's
// replacement on the line).
int SetSeparators(Ptr attribs, const char* ExpAttrib, char* FVPSep, char* FVSep, char* FVSepToNS);
