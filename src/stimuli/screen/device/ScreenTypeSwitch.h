// The one switch the screen stimulus types (text, picture, document and
// paste board) answer the output-device messages with. Each type gives a
// table of its procedures; the switch serves the messages they share the
// same way, and hands anything else to the type's own procedure.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/QORX.h"
#include "stimuli/screen/device/ScreenTypes.h"

struct ScreenTypeProcs {
  // The rows the manager calls directly for `id`.
  CodeFuncPair* (*jumpTable)(SInt32 id);
  void (*setConnected)(bool on);
  const char* defaultDuration;
  bool logsInit;  // writes the device's line to the log on 'Oini'
  void (*makeLists)();
  void (*freeLists)();
  // The steps that may fail answer 0 for a failure.
  SInt16 (*alloc)(SInt32 id, ODEVparams* odev);
  SInt16 (*splitRefNum)(ODEVparams* odev);
  SInt16 (*makeRefNum)(SInt32 id, ODEVparams* odev);
  SInt16 (*newStimOldAttribs)(SInt32 id, ODEVparams* odev);
  void (*load)(SInt32 refNum);
  void (*unload)(SInt32 refNum);
  SInt16 (*stringToProc)(GetMsgCodeStruct* params);
  SInt16 (*procParams)(GetQORXActionParamParams* params);
  // Null for a type with nothing to do at a trial's start and end.
  void (*trialStart)();
  void (*trialEnd)();
  // A part of a paste board: marked, its port drawn, itself drawn.
  void (*markSubstim)(SInt32 refNum);
  bool (*portOf)(SInt32 refNum, SInt16* port);
  void (*draw)(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* time, SInt16 flags);
  // The type's own messages; false for one it does not know. May be null.
  bool (*own)(SInt32 procRef, void* params, SInt32 id);
};

// The part procedures of the types whose pairs name an attribute set.
template <auto PairOf>
void MarkPart(SInt32 refNum) {
  if (auto* pair = PairOf(refNum)) pair->is_substim = 1;
}
template <auto PairOf, auto SetOf>
bool PortOfSet(SInt32 refNum, SInt16* port) {
  const auto* set = SetOf(PairOf(refNum));
  if (set) *port = set->port;
  return set != nullptr;
}

// Answers `procRef` for the type `procs` describes; the answer is left in
// `retVal`.
void ScreenTypeSwitch(const ScreenTypeProcs& procs, SInt32 procRef, void* params, SInt32 id);
