// The input-device manager: every source of responses is an extension of
// group 'IDEV' that the experiment names. The manager connects them (the
// variable-condition device "When" always first, as entry 0), keeps each
// one in the state the run asks for, turns condition texts into device
// masks, attaches and detaches the actions waiting on them, polls every
// device once per turn of the trial loop, hands each match to the trial
// loop's handler, and exposes each device's data record to expressions
// and to the data filters.
//
// Devices are named by their extension ID; a record in `idevs` is reached
// by index and fetched again after every call into a device, since a
// device may connect another one and so move the list.
//
// Files: IDEVManager.cpp (connecting, states, disconnecting), IDEVMasks.cpp
// (masks, actions, polling, finding actions), IDEVData.cpp (data output).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"

// ---- The input-device protocol -------------------------------------------------

// The twelve codes every input device's message table holds, in slot
// order; the seventh begins with a lower-case L.
constexpr char kIDEVMessageCodes[] = "IcnnIiniIsusIresImakIaddldelIpolIflbIclsIdisIgds";
constexpr SInt16 NUM_IDEV_MSGS = 12;
static_assert(sizeof kIDEVMessageCodes == 4 * NUM_IDEV_MSGS + 1);

enum : SInt32 {
  kIDEVConnect = 'Icnn',
  kIDEVInit = 'Iini',
  kIDEVSuspend = 'Isus',
  kIDEVResume = 'Ires',
  kIDEVMakeMask = 'Imak',
  kIDEVAddMaskAction = 'Iadd',
  kIDEVDelMaskAction = 'ldel',
  kIDEVPoll = 'Ipol',
  kIDEVFlush = 'Iflb',
  kIDEVClose = 'Icls',
  kIDEVDisconnect = 'Idis',
  kIDEVGetDataString = 'Igds',
  kIDEVEvalMask = 'Vevl',  // the variable-condition device only
};

// A device defines each table procedure with exactly this type; the
// manager calls them directly.
//
// 'Icnn': `defaults` is an attribute source for reading defaults, valid
// during the call. `*dataTemplate` and `*dataBuffer` come preset to null;
// a device with a data record sets both (a 'dfld' template and the record)
// and the number of leading fields that data output prints. Nonzero:
// connected.
using IDEVConnectProc = SInt16 (*)(Ptr defaults, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
// 'Iini', 'Isus', 'Ires', 'Icls', 'Idis' (results ignored) and 'Ipol'
// (nonzero when it reported a match).
using IDEVProc = SInt16 (*)();
// 'Imak': the device's own mask number; equal conditions get one number.
using IDEVMakeMaskProc = SInt32 (*)(const char* condition, Ptr attribRef);
// 'Iadd', 'ldel': `actionRef` is opaque to the device and handed back on
// every match of the mask until it is removed.
using IDEVAddMaskActionProc = void (*)(SInt32 mask, Ptr actionRef, SInt16 event);
using IDEVDelMaskActionProc = void (*)(SInt32 mask, Ptr actionRef);
// 'Iflb': discards buffered input.
using IDEVFlushProc = void (*)();
// 'Igds': one saved copy of the device's data record as text, fields
// separated by `delimiter`; may live in the device's storage until the
// next call; null for none.
using IDEVDataStringProc = char* (*)(Ptr data, const char* delimiter);
// 'Vevl': nonzero when the mask's condition holds now.
using IDEVEvalMaskProc = SInt16 (*)(SInt32 mask);

// The installed mask-action handler: `time` is the device's sample time in
// milliseconds of the connected timer.
using IDEVMaskActionProc = void (*)(Ptr actionRef, SInt32 time);

struct IDEVmessages {
  IDEVConnectProc connect;
  IDEVProc init;
  IDEVProc suspend;
  IDEVProc resume;
  IDEVMakeMaskProc makeMask;
  IDEVAddMaskActionProc addMaskAction;
  IDEVDelMaskActionProc delMaskAction;
  IDEVProc poll;
  IDEVFlushProc flush;
  IDEVProc close;
  IDEVProc disconnect;
  IDEVDataStringProc getDataString;
};

// Device states.
enum : SInt16 {
  IDEV_connected = 0,
  IDEV_initialized = 1,
  IDEV_suspended = 2,
};

// `warningLevel` of `ConnectIDEV`.
enum : SInt16 {
  DONT_WARN = 0,
  WARN = 1,
};

// One connected device.
struct IDEV {
  SInt32 ID;
  SInt16 state;
  SInt16 state_changing;  // while a step is under way: the distance that started it
  char* name;             // the name it was connected under, owned here
  Ptr dataBuffer;         // the device's data record, or null
  SInt16 dataType;        // the record type made for it, 0 when none
  SInt16 dataSize;
  SInt16 numFieldsToPrint;
  IDEVmessages msg;
};

// ---- Manager state ----------------------------------------------------------------

// The connected devices in connection order, compared by ID; null while
// no experiment is open.
extern ZYMList idevs;
// The state every device is to be in.
extern SInt16 IDEVsCorrectState;
extern IDEVMaskActionProc IDEVsDoMaskActionPtr;
// 'Vevl' of the variable-condition device; null until it is bound.
extern IDEVEvalMaskProc evalVarMaskFunc;

// ---- Connecting and states -----------------------------------------------------------

// Connects the named device (the first call brings in "When" first) and
// answers its ID, or '????'. With `WARN` a name no extension bears is
// reported; a device lacking a protocol code always is.
SInt32 ConnectIDEV(const char* name, SInt16 warningLevel);
// The ID of the named device when it is connected, else '????'. Loads
// nothing.
SInt32 IDEVNameToRef(const char* name);

// Bring device `index`, or every device in list order, one step at a time
// to `IDEVsCorrectState`.
void CorrectIDEVState(SInt16 index);
void CorrectAllIDEVStates();

// Target states 1, 2, 1 and 0. Each hides or shows the cursor once (hide
// on init and resume, show on suspend and close) unless the experiment
// keeps it visible (flag 0x400).
void InitIDEVs();
void SuspendIDEVs();
void ResumeIDEVs();
void CloseIDEVs();
// Brings every device to state 0, disconnects and releases each, and
// destroys the list. The data-record variables stay in the variable table.
void DisconnectIDEVs();

// ---- Masks, actions and polling -------------------------------------------------------

// The mask of connected device `type` for the condition. A type that is
// not connected is reported and answers 0, calling nothing.
SInt32 MakeIDEVMask(const char* condition, Ptr attribRef, SInt32 type);
void AddIDEVMaskAction(SInt32 mask, Ptr actionRef, SInt16 event, SInt32 type);
void DelIDEVMaskAction(SInt32 mask, Ptr actionRef, SInt32 type);
// Polls every device in list order; the sum of their answers, nonzero when
// some device reported a match.
SInt16 PollIDEVs();
// A mask of the variable-condition device (a null condition always holds).
SInt32 VarMask(const char* condition, Ptr attribRef);
// Nonzero when the variable condition of `mask` holds now.
SInt16 EvalVarMask(SInt32 mask);
void SetIDEVMaskAction(IDEVMaskActionProc proc);
// Devices report each match here; nothing happens while no handler is
// installed.
void DoIDEVMaskAction(Ptr actionRef, SInt32 time);
// The first connected device (in list order) that maps `procName` to a
// message code: 1 with its ID in `*type`; else 0 with '????' in `*msgCode`.
SInt16 FindIDEVproc(const char* procName, SInt32* type, SInt32* msgCode);

// ---- Data output ------------------------------------------------------------------------

// Each fills `str` (emptied first) and answers its text, valid until `str`
// next grows. Only the devices after "When" take part.
// The names, each followed by a blank.
char* GetIDEVNames(infstr str);
// The first `numFieldsToPrint` field names of each device with a data
// record, each followed by `delimiter` except the very last name when its
// device is the last in the list.
char* GetIDEVDataFieldNames(const char* delimiter, infstr str);
// Each data device's text of its part of `data` (a copy made by
// `GetIDEVsData`), `delimiter` between devices.
char* GetIDEVsDataString(Ptr data, const char* delimiter, infstr str);
// Bytes `GetIDEVsData` copies: the sum of the data devices' record sizes.
SInt32 GetIDEVsTotalDataSize();
void GetIDEVsData(Ptr buf);

// ---- Shared by the manager's files ----------------------------------------------------

namespace idev_internal {
// Record `index` of `idevs`, or null when there is none; valid until the
// next call into a device.
IDEV* At(SInt16 index);
// The index of the connected device `ID`, or -1.
SInt16 IndexOf(SInt32 ID);
// The first index the data services read: 1 when entry 0 is the
// variable-condition device, else 0.
SInt16 FirstDataDevice();
// The ID the variable-condition device was connected under, or '????'.
SInt32 VarDeviceID();
}  // namespace idev_internal
