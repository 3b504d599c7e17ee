// The output-device manager: every stimulus presenter is an extension of
// group 'ODEV'. The manager connects a device the first time the open
// experiment uses it, names it by its index in `odevs` (an event's "type",
// -1 for none), keeps it in the run's state, carries each stimulus's life
// (allocate, load, play, clear, unload, free) between the run-time and the
// device, and announces the start and end of every trial.
//
// 'Oply' and 'Oclr' are bound at connection and called directly; every
// other message is sent through the registry with a parameter block, so a
// device may answer it in its table or in its main. Life-cycle messages go
// by ID, stimulus messages by index.
//
// Files: ODEVManager.cpp (connecting, states, disconnecting, names),
// ODEVStimuli.cpp (the stimulus operations, actions of devices).
#pragma once

#include <cstdio>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// ---- Parameter blocks --------------------------------------------------------------

// 'Ocon': the device may set its default duration text and whether it
// reports its stimuli's durations itself.
struct OConnectParams {
  char* default_dur;  // out: null for the default "500"
  Ptr exp_attribs;    // in: attribute source for defaults, or null
  SInt16 handles_own_dur;
};
// 'Odcn' and 'Oini': the experiment's flags.
struct ODisconnectParams {
  SInt32 flags;
};
struct OInitParams {
  SInt32 flags;
};
// 'Oall': the builder's stimulus texts and attribute sources, one per text.
struct OAllocParams {
  Ptr values;
  Ptr attribs;
  SInt16 count;
  SInt32 refNum;  // out
};
// 'Olod': the device may replace the event's duration by the stimulus's own.
struct OLoadParams {
  SInt32 refNum;  // in and out
  SInt32* dur;
};
struct OUnloadParams {
  SInt32 refNum;  // in and out
};
// 'Ospl': `string` is a buffer of at least kStimStringSize bytes; the
// device leaves the stimulus text there (or points it elsewhere).
struct OSplitStimRefNumParams {
  SInt32 refNum;
  char* string;
  ZYMList attrib_refs;  // in: receives the stimulus's attribute references, or null
};
struct OMakeStimRefNumParams {
  ZYMList attrib_refs;
  SInt32 refNum;
  char* string;
};
// 'Onsa': a new stimulus with the texts `content` and the attributes of `refNum`.
struct ONewStimOldAttribsParams {
  SInt32 refNum;  // in: an existing stimulus; out: the new one
  ZYMList content;
};
// 'Oply': the device stores the time the stimulus appeared in `*onset`,
// and, when it handles its own durations, how long it showed.
struct OPlayParams {
  SInt32 refNum;
  SInt32* onset;
  SInt32 duration;  // milliseconds, or a negative duration code
  SInt32* actual_duration;
};
// 'Oclr': the time the stimulus was removed.
struct OClearParams {
  SInt32 refNum;
  SInt32* time;
};
// 'Owtt', 'Ordt', 'Owtb', 'Ordb'.
struct ODiskParams {
  FILE* file;
};

union ODEVparams {
  OConnectParams connect;
  ODisconnectParams disconnect;
  OInitParams init;
  OAllocParams alloc;
  OLoadParams load;
  OUnloadParams unload;
  OSplitStimRefNumParams splitStimRefNum;
  OMakeStimRefNumParams makeStimRefNum;
  ONewStimOldAttribsParams newStimOldAttribs;
  OPlayParams play;
  OClearParams clear;
  ODiskParams readableToDisk;
  ODiskParams readableFromDisk;
  ODiskParams quickToDisk;
  ODiskParams quickFromDisk;
};

// Room of the buffer that 'Ospl' fills.
constexpr SInt16 kStimStringSize = 256;

// ---- The output-device protocol -------------------------------------------------------

enum : SInt32 {
  kODEVConnect = 'Ocon',
  kODEVDisconnect = 'Odcn',
  kODEVInit = 'Oini',
  kODEVSuspend = 'Osus',
  kODEVResume = 'Ores',
  kODEVClose = 'Ocls',
  kODEVTrialStart = 'Ots ',
  kODEVTrialEnd = 'Ote ',
  kODEVAlloc = 'Oall',
  kODEVLoad = 'Olod',
  kODEVUnload = 'Ould',
  kODEVSplitStimRefNum = 'Ospl',
  kODEVMakeStimRefNum = 'Omks',
  kODEVNewStimOldAttribs = 'Onsa',
  kODEVFree = 'Ofre',
  kODEVReadableToDisk = 'Owtt',
  kODEVReadableFromDisk = 'Ordt',
  kODEVQuickToDisk = 'Owtb',
  kODEVQuickFromDisk = 'Ordb',
  kODEVPlay = 'Oply',
  kODEVClear = 'Oclr',
};

// The two codes bound at connection.
constexpr char kODEVDirectCodes[] = "OplyOclr";
constexpr SInt16 NUM_ODEV_DIRECT_MSGS = 2;
static_assert(sizeof kODEVDirectCodes == 4 * NUM_ODEV_DIRECT_MSGS + 1);

// A device defines its 'Oply' and 'Oclr' table procedures with exactly
// these types.
using ODEVPlayProc = void (*)(OPlayParams* params);
using ODEVClearProc = void (*)(OClearParams* params);

struct ODEVdirectMsgs {
  ODEVPlayProc play;
  ODEVClearProc clear;
};

enum : SInt16 {
  ODEV_connected = 0,
  ODEV_initialized = 1,
  ODEV_suspended = 2,
};

// How `SendODEV` reads its `ref`.
enum : SInt16 {
  USE_TYPE = 0,  // an index in `odevs`
  USE_ID = 1,    // an extension ID
};

constexpr SInt16 kODEVDurationSize = 60;

// One connected device.
struct ODEV {
  SInt32 ID;
  SInt16 state;
  SInt16 state_changing;             // while a step is under way: the distance that started it
  char duration[kODEVDurationSize];  // the default duration text
  UInt16 handles_own_duration;
  ODEVdirectMsgs msgs;
};

// ---- Manager state ----------------------------------------------------------------

// The connected devices in connection order, compared by ID; null while
// no experiment uses one.
extern ZYMList odevs;
extern SInt16 ODEVsCorrectState;
// Whether a connecting device gets an attribute source for defaults.
extern SInt16 odevs_connect_with_defaults;

// ---- Operations -----------------------------------------------------------------------

// Sends `code` with `data` to the device `ref` (read by `ref_type`).
// Nonzero when it answered; otherwise reported, and 0. An index out of the
// list is a consistency failure and sends nothing.
SInt16 SendODEV(SInt32 ref, SInt32 code, SInt16 dataCount, void* data, SInt16 ref_type);

// Connects the named device when needed and answers its index; -1 for a
// name that loads nothing or a module without 'Oply' and 'Oclr'.
SInt32 ODEVNameToRef(const char* name);
void ODEVsGetDefaults(SInt16 flag);
// The device's ID; 0 for a type that is not connected (reported).
SInt32 ODEVtypeToQORX(SInt16 type);
// The device's registration name into `buffer` (at least 32 bytes); for
// -1 the name of no device, and 1.
SInt16 ODEVRefToName(SInt32 type, char* buffer);
// The device's default duration text, valid until the next call.
char* GetODEVDuration(SInt32 type);
SInt16 ODEVHandlesOwnDuration(SInt16 type);

// Target states 1, 2, 1 and 0, each device corrected from the last to the
// first.
void InitODEVs();
void SuspendODEVs();
void ResumeODEVs();
void CloseODEVs();
void CorrectODEVState(SInt16 index);
void CorrectAllODEVStates();
// Brings every device to state 0, sends 'Odcn' to each, releases them and
// destroys the list.
void DisconnectODEVs();
// 'Ofre' to every device, whatever its state.
void FreeODEVs();
// 'Ots ' and 'Ote ' to every initialised device.
void TrialStartODEVs();
void TrialEndODEVs();
// Each device reads its own section of a compiled experiment file.
void ODEVsBinFromDisk(FILE* f);

// Stimulus operations on the device `type`; with -1 they send nothing and
// answer 0 or null.
SInt32 AllocODEVitem(Ptr values, Ptr attribs, SInt16 count, SInt32 type);
SInt32 LoadODEVitem(SInt32 refNum, SInt32 type, SInt32* dur, SInt32 status);
SInt32 UnloadODEVitem(SInt32 refNum, SInt32 type);
// The stimulus text as the device leaves it (normally in `buf`, at least
// kStimStringSize bytes).
char* SplitStimRefNum(SInt32 type, SInt32 refNum, ZYMList attrib_refs, char* buf);
char* StimRef2String(SInt32 type, SInt32 refNum, char* buf);
SInt32 NewStimOldAttribs(SInt32 type, SInt32 refNum, ZYMList stimStrings);
void PlayItem(SInt32 type, SInt32 refNum, SInt32* atTime, SInt32 duration, SInt32* actualDuration);
void ClearItem(SInt32 type, SInt32 refNum, SInt32* atTime);

// The parsed parameters of action `procCode` of device `ID` ('PGPP'); null
// for -1.
Ptr* GetODEVprocParams(SInt32 ID, SInt32 procCode, SInt16* num_params, SInt16* param_string_indices, SInt16 trial,
                       SInt16 event);
// The first output device that maps `procName` to a code, connected now
// when it is not yet: 1 with its ID and code; 0 when none does or it
// cannot be connected. `scriptEnable` is not used.
SInt16 FindODEVproc(const char* procName, SInt32* ID, SInt32* msgCode, SInt16* scriptEnable);

// ---- Shared by the manager's files ----------------------------------------------------

namespace odev_internal {
// Record `index` of `odevs`, or null.
ODEV* At(SInt32 index);
// `At`, with a consistency failure for an index out of the list.
ODEV* Checked(SInt32 index);
}  // namespace odev_internal
