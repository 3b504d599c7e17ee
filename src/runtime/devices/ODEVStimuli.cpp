// The output-device manager's stimulus operations, which reach a device by
// its index (-1: none, and nothing is sent), and the actions of devices.
#include "foundations/messages/Messages.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"

using odev_internal::At;
using odev_internal::Checked;

namespace {

// Each operation packs its arguments into a parameter record on the stack, passes it to the
// device, and takes the result back out of that same record. Allocation, loading, unloading and
// the text operations go through SendODEV by list index, while playing and clearing call the
// device's own procedures from its list entry. The two action functions at the end work with
// device IDs instead, so the index check does not apply to them.
constexpr SInt32 kNoDevice = -1;

// False for no device, and after the report for an index out of the list:
// the operation then sends nothing and gives 0 or null.
bool Reaches(SInt32 type) { return type != kNoDevice && Checked(type); }

}  // namespace

SInt32 AllocODEVitem(Ptr values, Ptr attribs, SInt16 count, SInt32 type) {
  if (!Reaches(type)) return 0;
  OAllocParams params{values, attribs, count, 0};
  // refNum starts at 0 and the device fills it in, so it counts only when the message succeeded.
  if (!SendODEV(type, kODEVAlloc, 0, &params, USE_TYPE)) return 0;
  return params.refNum;
}

SInt32 LoadODEVitem(SInt32 refNum, SInt32 type, SInt32* dur, SInt32) {
  if (!Reaches(type)) return 0;
  OLoadParams params{refNum, dur};
  SendODEV(type, kODEVLoad, 0, &params, USE_TYPE);
  // The send's result is not looked at: a device that leaves the record alone gives the caller's
  // own refNum back.
  return params.refNum;
}

SInt32 UnloadODEVitem(SInt32 refNum, SInt32 type) {
  if (!Reaches(type)) return 0;
  OUnloadParams params{refNum};
  SendODEV(type, kODEVUnload, 0, &params, USE_TYPE);
  return params.refNum;
}

char* SplitStimRefNum(SInt32 type, SInt32 refNum, ZYMList attrib_refs, char* buf) {
  if (!Reaches(type)) return nullptr;
  // Emptied before the send, so a device that writes nothing leaves an empty string and not old
  // text. When no device is reached, buf stays untouched.
  if (buf) buf[0] = 0;
  OSplitStimRefNumParams params{refNum, buf, attrib_refs};
  SendODEV(type, kODEVSplitStimRefNum, 0, &params, USE_TYPE);
  return params.string;
}

char* StimRef2String(SInt32 type, SInt32 refNum, char* buf) { return SplitStimRefNum(type, refNum, nullptr, buf); }

SInt32 NewStimOldAttribs(SInt32 type, SInt32 refNum, ZYMList stimStrings) {
  if (!Reaches(type)) return 0;
  ONewStimOldAttribsParams params{refNum, stimStrings};
  SendODEV(type, kODEVNewStimOldAttribs, 0, &params, USE_TYPE);
  return params.refNum;
}

void PlayItem(SInt32 type, SInt32 refNum, SInt32* atTime, SInt32 duration, SInt32* actualDuration) {
  if (!Reaches(type)) return;
  const ODEVPlayProc play = At(type)->msgs.play;
  OPlayParams params{refNum, atTime, duration, actualDuration};
  play(&params);
}

void ClearItem(SInt32 type, SInt32 refNum, SInt32* atTime) {
  if (!Reaches(type)) return;
  const ODEVClearProc clear = At(type)->msgs.clear;
  OClearParams params{refNum, atTime};
  clear(&params);
}

Ptr* GetODEVprocParams(SInt32 ID, SInt32 procCode, SInt16* num_params, SInt16* param_string_indices, SInt16 trial,
                       SInt16 event) {
  // ID is a device ID and not a list index, so it is compared with -1 only and sent with USE_ID.
  if (ID == kNoDevice) return nullptr;
  GetQORXActionParamParams params{procCode, num_params, param_string_indices, nullptr, trial, event};
  SendODEV(ID, kQORXParseParams, 0, &params, USE_ID);
  return params.return_params;
}

SInt16 FindODEVproc(const char* procName, SInt32* ID, SInt32* msgCode, SInt16*) {
  *ID = GetQORXInGroupMessageCode(kQORXFirstTaker, 'ODEV', procName, msgCode);
  if (!*ID) return 0;
  ODEV key{};
  key.ID = *ID;
  // A device already in the list is found by a key that carries only its ID; otherwise the ID is
  // turned into a name and looked up by that. *ID and *msgCode may be set even when the result is
  // 0.
  if (odevs && IsInList(odevs, &key) >= 0) return 1;
  char name[kQORXNameSize];
  if (!QORXIDToName(*ID, name)) return 0;
  return ODEVNameToRef(name) >= 0 ? 1 : 0;
}
