// The input-device manager: connecting devices, their data-record
// variables, bringing them to the run's state, and disconnecting them.
#include "runtime/devices/IDEVManager.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/icons/Cursor.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"

ZYMList idevs = nullptr;
SInt16 IDEVsCorrectState = IDEV_connected;
IDEVMaskActionProc IDEVsDoMaskActionPtr = nullptr;
IDEVEvalMaskProc evalVarMaskFunc = nullptr;

namespace {

// The experiment flag that keeps the cursor visible during trials.
constexpr SInt16 kKeepCursorVisible = 0x400;
constexpr SInt16 kListGrowth = 1;

// What "When" was connected under; '????' while it is not.
SInt32 varDeviceID = kQORXFirstTaker;

const char* Text(short slot, const char* fallback) { return ConstantString(IDEV_MGR_MESSAGES, slot, fallback); }

// Device errors: OK goes on, Cancel unwinds.
void DeviceError(short slot, const char* fallback, const char* name) {
  char text[sizeof err_msg];
  std::snprintf(text, sizeof text, Text(slot, fallback), name ? name : "");
  MsgPrint(Text(IDE, "Input Device Error"), 7, text, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
}

void StateError(short slot, const char* fallback) {
  MsgPrint(Text(IDSE, "Input Device State Error"), 11, Text(slot, fallback),
           ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
}

SInt16 CompareIDEVs(const void* item, const void* stored) {
  return static_cast<const IDEV*>(item)->ID == static_cast<const IDEV*>(stored)->ID ? 0 : 1;
}

void DoneWithDefaults(LogicalAddress defaults) {
  if (defaults) DoneWithInfoList(reinterpret_cast<ZYMList>(defaults));
}

// The four characters of code `i` of a code string, as a code.
SInt32 CodeAt(const char* codes, SInt16 i) {
  const auto* c = reinterpret_cast<const unsigned char*>(codes + 4 * i);
  return static_cast<SInt32>((UInt32{c[0]} << 24) | (UInt32{c[1]} << 16) | (UInt32{c[2]} << 8) | UInt32{c[3]});
}

// The twelve procedures of device `ID`; false when one is missing.
bool BindProtocol(SInt32 ID, IDEVmessages* msg) {
  QORXArg procs[NUM_IDEV_MSGS];
  for (SInt16 i = 0; i < NUM_IDEV_MSGS; ++i) procs[i] = CodeAt(kIDEVMessageCodes, i);
  if (!FillInFunctionList(ID, procs, NUM_IDEV_MSGS)) return false;
  msg->connect = reinterpret_cast<IDEVConnectProc>(procs[0]);
  msg->init = reinterpret_cast<IDEVProc>(procs[1]);
  msg->suspend = reinterpret_cast<IDEVProc>(procs[2]);
  msg->resume = reinterpret_cast<IDEVProc>(procs[3]);
  msg->makeMask = reinterpret_cast<IDEVMakeMaskProc>(procs[4]);
  msg->addMaskAction = reinterpret_cast<IDEVAddMaskActionProc>(procs[5]);
  msg->delMaskAction = reinterpret_cast<IDEVDelMaskActionProc>(procs[6]);
  msg->poll = reinterpret_cast<IDEVProc>(procs[7]);
  msg->flush = reinterpret_cast<IDEVFlushProc>(procs[8]);
  msg->close = reinterpret_cast<IDEVProc>(procs[9]);
  msg->disconnect = reinterpret_cast<IDEVProc>(procs[10]);
  msg->getDataString = reinterpret_cast<IDEVDataStringProc>(procs[11]);
  return true;
}

// The first connection: "When" as entry 0 and its 'Vevl'.
void ConnectVarDevice() {
  const char* varName = Text(IDVIDN, "When");
  const SInt32 id = ConnectIDEV(varName, WARN);
  varDeviceID = idev_internal::IndexOf(id) == 0 ? id : kQORXFirstTaker;
  QORXArg eval = kIDEVEvalMask;
  if (varDeviceID != kQORXFirstTaker && FillInFunctionList(varDeviceID, &eval, 1)) {
    evalVarMaskFunc = reinterpret_cast<IDEVEvalMaskProc>(eval);
  } else {
    // Conditions then never hold, rather than calling through a code.
    evalVarMaskFunc = nullptr;
    AssertFailure("FillInFunctionList('VAR ',(long*)&evalVarMaskFunc,1)", __LINE__, __FILE__);
  }
}

// The device's data record becomes a read-only variable under its name,
// of a record type made from its template. False when that could not be
// made (already reported): the device then has no data record.
bool AddDataVariable(IDEV* rec, const char* name, Handle dataTemplate, Ptr dataBuffer) {
  if (!EM_Variables) return false;
  char typeName[256];
  std::snprintf(typeName, sizeof typeName, Text(IDDHT, "%s Data"), name);
  const SInt16 type = AddRecordTypeFromResource(typeName, dataTemplate);
  if (type == NULLTYPE || !vartable_has_room(EM_Variables)) return false;
  VarTableInfoRec* info = VarTableInfo(EM_Variables);
  set_variable(EM_Variables, info->first_free, dataBuffer, type, name, 0, 1, 0);
  ++info->first_free;
  rec->dataBuffer = dataBuffer;
  rec->dataType = type;
  rec->dataSize = static_cast<SInt16>(get_type_size(type));
  return true;
}

// One step toward the target from `state`: the procedure and the state it
// leads to; null for a step that cannot be taken.
IDEVProc StepFor(const IDEV& d, SInt16 delta, SInt16* next) {
  if (delta > 0 && d.state == IDEV_connected) {
    *next = IDEV_initialized;
    return d.msg.init;
  }
  if (delta > 0 && d.state == IDEV_initialized) {
    *next = IDEV_suspended;
    return d.msg.suspend;
  }
  if (delta < 0 && d.state == IDEV_initialized) {
    *next = IDEV_connected;
    return d.msg.close;
  }
  if (delta < 0 && d.state == IDEV_suspended) {
    *next = IDEV_initialized;
    return d.msg.resume;
  }
  return nullptr;
}

bool KeepsCursorVisible() { return (Experiment.Flags & kKeepCursorVisible) != 0; }

}  // namespace

namespace idev_internal {

IDEV* At(SInt16 index) {
  if (!idevs || index < 0 || index >= idevs->count) return nullptr;
  return static_cast<IDEV*>(GetFromList(idevs, index));
}

SInt16 IndexOf(SInt32 ID) {
  if (!idevs) return -1;
  IDEV key{};
  key.ID = ID;
  return IsInList(idevs, &key);
}

SInt16 FirstDataDevice() {
  const IDEV* first = At(0);
  return first && varDeviceID != kQORXFirstTaker && first->ID == varDeviceID ? 1 : 0;
}

SInt32 VarDeviceID() { return varDeviceID; }

}  // namespace idev_internal

using idev_internal::At;
using idev_internal::IndexOf;

SInt32 ConnectIDEV(const char* name, SInt16 warningLevel) {
  if (!idevs) {
    idevs = InitZYMList(sizeof(IDEV), structure, kListGrowth);
    if (!idevs) return kQORXFirstTaker;
    idevs->compare = CompareIDEVs;
    ConnectVarDevice();
  }
  if (!name) {
    AssertFailure("name", __LINE__, __FILE__);
    return kQORXFirstTaker;
  }

  SInt32 id = QORXNameToID(name);
  if (!id) id = LoadQORX(name, 0);
  if (!id) {
    if (warningLevel == WARN) DeviceError(IDUTFI, "%s", name);
    return kQORXFirstTaker;
  }
  if (IndexOf(id) >= 0) return id;

  IDEV rec{};
  rec.ID = id;
  rec.state = IDEV_connected;
  if (!BindProtocol(id, &rec.msg)) {
    DeviceError(IDNAI, "%s", name);
    return kQORXFirstTaker;
  }

  Ptr defaults = GetSourceForDefaults();
  PushCancelProc(DoneWithDefaults, defaults);
  Handle dataTemplate = nullptr;
  Ptr dataBuffer = nullptr;
  SInt16 numFields = 0;
  const SInt16 connected = rec.msg.connect(defaults, &dataTemplate, &dataBuffer, &numFields);
  if (!connected) {
    char text[sizeof err_msg];
    std::snprintf(text, sizeof text, Text(IDUTCI, "%s"), name);
    MsgPrint(Text(IDE, "Input Device Error"), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
  }
  PopCancelProc();
  DoneWithDefaults(defaults);
  // Not connected, even where the message could not cancel.
  if (!connected) return kQORXFirstTaker;

  rec.numFieldsToPrint = numFields;
  if (dataTemplate && dataBuffer) AddDataVariable(&rec, name, dataTemplate, dataBuffer);

  const size_t length = std::strlen(name) + 1;
  rec.name = Malloc(static_cast<SInt32>(length));
  if (rec.name) std::memcpy(rec.name, name, length);
  const SInt16 index = AddToZYMList(idevs, &rec, 1);
  if (index < 0) {
    Free(rec.name);
    return kQORXFirstTaker;
  }
  CorrectIDEVState(index);
  SecureQORX(id);
  return id;
}

SInt32 IDEVNameToRef(const char* name) {
  if (!idevs || !name) return kQORXFirstTaker;
  const SInt32 id = QORXNameToID(name);
  return id && IndexOf(id) >= 0 ? id : kQORXFirstTaker;
}

void CorrectIDEVState(SInt16 index) {
  for (;;) {
    IDEV* d = At(index);
    if (!d || d->state == IDEVsCorrectState) return;
    const SInt16 delta = static_cast<SInt16>(IDEVsCorrectState - d->state);
    // A device procedure started this correction; the step under way finishes it.
    if (delta * d->state_changing > 0) return;
    SInt16 next = d->state;
    const IDEVProc step = StepFor(*d, delta, &next);
    if (!step) {
      // Nothing changes, so trying again would never end.
      if (delta > 0)
        StateError(IDCTFU, "");
      else
        StateError(IDCTFD, "");
      return;
    }
    const SInt16 saved = d->state_changing;
    d->state_changing = delta;
    step();
    d = At(index);
    if (!d) return;
    d->state = next;
    d->state_changing = saved;
  }
}

void CorrectAllIDEVStates() {
  for (SInt16 i = 0; idevs && i < idevs->count; ++i) CorrectIDEVState(i);
}

void InitIDEVs() {
  if (IDEVsCorrectState > IDEV_initialized) AssertFailure("IDEVsCorrectState<=IDEV_initialized", __LINE__, __FILE__);
  IDEVsCorrectState = IDEV_initialized;
  CorrectAllIDEVStates();
  if (!KeepsCursorVisible()) HideCursor();
}

void SuspendIDEVs() {
  IDEVsCorrectState = IDEV_suspended;
  CorrectAllIDEVStates();
  if (!KeepsCursorVisible()) ShowCursor();
}

void ResumeIDEVs() {
  IDEVsCorrectState = IDEV_initialized;
  CorrectAllIDEVStates();
  if (!KeepsCursorVisible()) HideCursor();
}

void CloseIDEVs() {
  IDEVsCorrectState = IDEV_connected;
  CorrectAllIDEVStates();
  if (!KeepsCursorVisible()) ShowCursor();
}

void DisconnectIDEVs() {
  if (!idevs) return;
  IDEVsCorrectState = IDEV_connected;
  CorrectAllIDEVStates();
  for (SInt16 i = 0; idevs && i < idevs->count; ++i) {
    IDEV* d = At(i);
    const SInt32 id = d->ID;
    if (d->state != IDEV_connected) {
      StateError(IDWSD, "");
    } else {
      const IDEVProc disconnect = d->msg.disconnect;
      disconnect();
    }
    ReleaseQORX(id);
    d = At(i);
    if (d) {
      Free(d->name);
      d->name = nullptr;
    }
  }
  if (idevs) KillList(idevs);
  idevs = nullptr;
  evalVarMaskFunc = nullptr;
  varDeviceID = kQORXFirstTaker;
}
