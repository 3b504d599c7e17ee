// The output-device manager: sending, connecting, names and durations,
// bringing devices to the run's state, and the run-level messages.
#include "runtime/devices/ODEVManager.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"

// Keeps the list of connected output devices and moves each one between connected (0), initialised
// (1) and suspended (2). ODEVNameToRef loads a device, connects it, binds its two direct
// procedures and adds a record, whose index the other calls take as the device's type. The
// run-level calls set ODEVsCorrectState, and CorrectODEVState then takes a device there one step
// at a time, so one connected in the middle of a run catches up too. Messages go out through
// SendODEV, which reports those left unanswered. DisconnectODEVs corrects the devices to state 0
// before it releases them and destroys the list.
ZYMList odevs = nullptr;
SInt16 ODEVsCorrectState = ODEV_connected;
SInt16 odevs_connect_with_defaults = 1;

namespace {

constexpr SInt16 kListGrowth = 1;
constexpr const char* kDefaultDuration = "500";
constexpr unsigned short kErrorFlags = ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT;

const char* Text(short slot, const char* fallback) { return ConstantString(ODEV_MGR_MESSAGES, slot, fallback); }

void StateError(short slot) {
  MsgPrint(Text(ODSE, "Output Device State Error"), 11, Text(slot, ""), kErrorFlags, LogFP);
}

// Looks at the ID alone, so IndexOf can search with a record that has nothing else filled in.
SInt16 CompareODEVs(const void* item, const void* stored) {
  return static_cast<const ODEV*>(item)->ID == static_cast<const ODEV*>(stored)->ID ? 0 : 1;
}

// Serves both as the cancel procedure and as the normal release; null when no defaults were asked
// for.
void DoneWithDefaults(LogicalAddress defaults) {
  if (defaults) DoneWithInfoList(reinterpret_cast<ZYMList>(defaults));
}

char CodeChar(SInt32 code, int shift) { return static_cast<char>((static_cast<UInt32>(code) >> shift) & 0xFF); }

// Builds the code with its first letter in the highest byte, whatever the machine's byte order.
// For kODEVDirectCodes, index 1 starts at byte 4 and gives 'Oclr'.
SInt32 CodeAt(const char* codes, SInt16 i) {
  const auto* c = reinterpret_cast<const unsigned char*>(codes + 4 * i);
  return static_cast<SInt32>((UInt32{c[0]} << 24) | (UInt32{c[1]} << 16) | (UInt32{c[2]} << 8) | UInt32{c[3]});
}

SInt16 IndexOf(SInt32 ID) {
  if (!odevs) return -1;
  ODEV key{};
  key.ID = ID;
  return IsInList(odevs, &key);
}

// The step procedures: each checks the state it starts from, sends its
// message and takes the new state whatever the device answered.
void Step(SInt16 index, SInt16 from, SInt16 to, SInt32 code, void* data, short wrongState) {
  ODEV* d = odev_internal::At(index);
  if (!d) return;
  // A refused step sends nothing and leaves the state alone, which is how CorrectODEVState notices
  // it.
  if (d->state != from) {
    StateError(wrongState);
    return;
  }
  SendODEV(d->ID, code, 0, data, USE_ID);
  // Looked up again because the message may have connected another device and so moved the
  // records, or emptied the list.
  if ((d = odev_internal::At(index))) d->state = to;
}

void InitODEV(SInt16 index) {
  OInitParams params{Experiment.Flags};
  Step(index, ODEV_connected, ODEV_initialized, kODEVInit, &params, ODWSFI);
}
void SuspendODEV(SInt16 index) { Step(index, ODEV_initialized, ODEV_suspended, kODEVSuspend, nullptr, ODWSFS); }
void CloseODEV(SInt16 index) { Step(index, ODEV_initialized, ODEV_connected, kODEVClose, nullptr, ODWSFC); }
void ResumeODEV(SInt16 index) { Step(index, ODEV_suspended, ODEV_initialized, kODEVResume, nullptr, ODWSFR); }

// Sends `code` by ID to every device in state 1.
void SendToInitialized(SInt32 code) {
  for (SInt16 i = 0; odevs && i < odevs->count; ++i) {
    const ODEV* d = odev_internal::At(i);
    if (d->state == ODEV_initialized) SendODEV(d->ID, code, 0, nullptr, USE_ID);
  }
}

// The target is set first, as the correction reads it. It also stays in force for devices that
// connect later.
void SetTargetAndCorrect(SInt16 target) {
  ODEVsCorrectState = target;
  CorrectAllODEVStates();
}

}  // namespace

namespace odev_internal {

// Checks the range before the index is cut to 16 bits. The pointer holds only until the list
// changes, so don't keep it across a message.
ODEV* At(SInt32 index) {
  if (!odevs || index < 0 || index >= odevs->count) return nullptr;
  return static_cast<ODEV*>(GetFromList(odevs, static_cast<SInt16>(index)));
}

ODEV* Checked(SInt32 index) {
  ODEV* d = At(index);
  if (!d) AssertFailure("ref<ListSize(odevs)", __LINE__, __FILE__);
  return d;
}

}  // namespace odev_internal

using odev_internal::At;
using odev_internal::Checked;

SInt16 SendODEV(SInt32 ref, SInt32 code, SInt16 dataCount, void* data, SInt16 ref_type) {
  SInt32 id = ref;
  if (ref_type == USE_TYPE) {
    const ODEV* d = Checked(ref);
    if (!d) return 0;
    id = d->ID;
  }
  // Nonzero for any answer: an ID's low 16 bits alone could be 0.
  if (SendQORXInGroup(id, 0, 1, code, dataCount, data)) return 1;
  char text[sizeof err_msg];
  // Spells the ID and the code as four letters each, so kODEVInit shows as Oini. A format taken
  // from the string list must use the same eight characters.
  std::snprintf(text, sizeof text, Text(ODMFE, "%c%c%c%c %c%c%c%c"), CodeChar(id, 24), CodeChar(id, 16),
                CodeChar(id, 8), CodeChar(id, 0), CodeChar(code, 24), CodeChar(code, 16), CodeChar(code, 8),
                CodeChar(code, 0));
  MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11, text, kErrorFlags, LogFP);
  return 0;
}

SInt32 ODEVNameToRef(const char* name) {
  if (!odevs) {
    odevs = InitZYMList(sizeof(ODEV), structure, kListGrowth);
    if (!odevs) return -1;
    odevs->compare = CompareODEVs;
  }
  if (!name) return -1;
  const SInt32 id = LoadQORX(name, 0);
  if (!id) return -1;
  // The search is by ID, so a device already in the list is neither connected nor added again.
  if (const SInt16 known = IndexOf(id); known >= 0) return known;

  ODEV rec{};
  rec.ID = id;
  rec.state = ODEV_connected;
  OConnectParams connect{nullptr, nullptr, 0};
  if (odevs_connect_with_defaults) connect.exp_attribs = GetSourceForDefaults();
  // Registered while the device connects, so that a cancel can release the defaults. The
  // registration is taken back before the release below, which keeps them from being released
  // twice.
  PushCancelProc(DoneWithDefaults, connect.exp_attribs);
  SendODEV(id, kODEVConnect, 0, &connect, USE_ID);
  // Kept as a copy, cut to 59 characters and a zero; a device that sets no text gets "500".
  std::snprintf(rec.duration, sizeof rec.duration, "%s", connect.default_dur ? connect.default_dur : kDefaultDuration);
  rec.handles_own_duration = static_cast<UInt16>(connect.handles_own_dur);
  PopCancelProc();
  DoneWithDefaults(connect.exp_attribs);

  QORXArg direct[NUM_ODEV_DIRECT_MSGS];
  // The array carries the codes in and the procedures out. Its order is that of kODEVDirectCodes,
  // so entry 0 is play and entry 1 is clear.
  for (SInt16 i = 0; i < NUM_ODEV_DIRECT_MSGS; ++i) direct[i] = CodeAt(kODEVDirectCodes, i);
  if (!FillInFunctionList(id, direct, NUM_ODEV_DIRECT_MSGS)) return -1;
  rec.msgs.play = reinterpret_cast<ODEVPlayProc>(direct[0]);
  rec.msgs.clear = reinterpret_cast<ODEVClearProc>(direct[1]);

  const SInt16 index = AddToZYMList(odevs, &rec, 1);
  if (index < 0) return -1;
  // The record enters the list as connected and is then brought to the run's state: with target 1
  // the device gets kODEVInit here. It must be in the list first, because the correction works by
  // index.
  CorrectODEVState(index);
  SecureQORX(id);
  return index;
}

// Affects only connections made afterwards.
void ODEVsGetDefaults(SInt16 flag) { odevs_connect_with_defaults = flag; }

SInt32 ODEVtypeToQORX(SInt16 type) {
  const ODEV* d = Checked(type);
  return d ? d->ID : 0;
}

// The buffer must hold kQORXNameSize bytes. An index out of the list leaves an empty name and
// answers 0.
SInt16 ODEVRefToName(SInt32 type, char* buffer) {
  if (type == -1) {
    std::snprintf(buffer, kQORXNameSize, "%s", Text(ODUOS, "NULL"));
    return 1;
  }
  const ODEV* d = Checked(type);
  if (!d) {
    buffer[0] = 0;
    return 0;
  }
  return QORXIDToName(d->ID, buffer);
}

char* GetODEVDuration(SInt32 type) {
  // A copy: the record moves when another device connects.
  static char duration[kODEVDurationSize];
  const ODEV* d = Checked(type);
  std::snprintf(duration, sizeof duration, "%s", d ? d->duration : "");
  return duration;
}

SInt16 ODEVHandlesOwnDuration(SInt16 type) {
  const ODEV* d = Checked(type);
  return d ? static_cast<SInt16>(d->handles_own_duration) : 0;
}

// State 2 and target 0 are joined only through 1: the difference -2 picks ResumeODEV, then -1
// picks CloseODEV. State and target are read afresh each round, as a device's message may change
// either.
void CorrectODEVState(SInt16 index) {
  for (;;) {
    ODEV* d = At(index);
    if (!d || d->state == ODEVsCorrectState) return;
    const SInt16 delta = static_cast<SInt16>(ODEVsCorrectState - d->state);
    // A device's own message started this correction; its step finishes it.
    if (delta * d->state_changing > 0) return;
    void (*step)(SInt16) = nullptr;
    if (delta > 0 && d->state == ODEV_connected)
      step = InitODEV;
    else if (delta > 0 && d->state == ODEV_initialized)
      step = SuspendODEV;
    else if (delta < 0 && d->state == ODEV_initialized)
      step = CloseODEV;
    else if (delta < 0 && d->state == ODEV_suspended)
      step = ResumeODEV;
    if (!step) {
      // Nothing changes, so trying again would never end.
      StateError(delta > 0 ? ODCTFU : ODCTFD);
      return;
    }
    // Kept and put back because a device's message can lead here again for the same device. With 1
    // under way, an inner difference of 1 gives a product above 0 and returns, while -1 goes
    // ahead.
    const SInt16 saved = d->state_changing;
    const SInt16 before = d->state;
    d->state_changing = delta;
    step(index);
    d = At(index);
    if (!d) return;
    d->state_changing = saved;
    // A step refused for its state changed nothing; going on would repeat it.
    if (d->state == before) return;
  }
}

void CorrectAllODEVStates() {
  // Without a list the index starts at -1 and nothing runs. A device added during the pass lands
  // behind the index, but ODEVNameToRef corrects it itself.
  for (SInt16 i = odevs ? static_cast<SInt16>(odevs->count - 1) : -1; i >= 0; --i) CorrectODEVState(i);
}

// Shares target 1 with ResumeODEVs; the device's own state decides the message, kODEVInit from 0
// and kODEVResume from 2.
void InitODEVs() { SetTargetAndCorrect(ODEV_initialized); }
void SuspendODEVs() { SetTargetAndCorrect(ODEV_suspended); }
void ResumeODEVs() { SetTargetAndCorrect(ODEV_initialized); }
void CloseODEVs() { SetTargetAndCorrect(ODEV_connected); }

void DisconnectODEVs() {
  if (!odevs) return;
  SetTargetAndCorrect(ODEV_connected);
  for (SInt16 i = 0; odevs && i < odevs->count; ++i) {
    const ODEV* d = At(i);
    // Taken before the send, since the record may move while the device answers and the release
    // still needs the ID.
    const SInt32 id = d->ID;
    // A device that could not be brought back to 0 is reported and gets no kODEVDisconnect, but
    // its module is still released.
    if (d->state != ODEV_connected) {
      StateError(ODWSFD);
    } else {
      ODisconnectParams params{Experiment.Flags};
      SendODEV(id, kODEVDisconnect, 0, &params, USE_ID);
    }
    ReleaseQORX(id);
  }
  if (odevs) KillList(odevs);
  // Null makes the next ODEVNameToRef start a new list. The target is still 0, so devices
  // connected then wait for InitODEVs.
  odevs = nullptr;
}

void FreeODEVs() {
  for (SInt16 i = 0; odevs && i < odevs->count; ++i) SendODEV(i, kODEVFree, 0, nullptr, USE_TYPE);
}

void TrialStartODEVs() { SendToInitialized(kODEVTrialStart); }

void TrialEndODEVs() { SendToInitialized(kODEVTrialEnd); }

void ODEVsBinFromDisk(FILE* f) {
  // The devices share one file position and read in list order, so that order has to match the
  // order of the sections in the file.
  for (SInt16 i = 0; odevs && i < odevs->count; ++i) {
    ODiskParams params{f};
    SendODEV(i, kODEVQuickFromDisk, 0, &params, USE_TYPE);
  }
}
