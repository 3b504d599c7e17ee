// The serial output module's main, its message table and the "SerialOut"
// action: compiling its two parameters (a port and a data text) while
// trials are built, and writing the bytes when it runs.
#include "hardware/serialcomm/SerialCommExtension.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/files/FieldScan.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "hardware/common/NoStimulusODEV.h"
#include "hardware/serial/SerialCommModule.h"
#include "hardware/serialcomm/SerialOutData.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr const char* kHeader = "Serial Port error";
constexpr short kActionIcon = 2;
constexpr unsigned short kFlags = ALLOW_CANCEL | CANCEL_DEFAULT;

// Null outside the span from a successful kQORXInit to kQORXDeinit; SerialCommMain hands this
// pointer out as it stands.
CodeFuncPair* SerialCommMessageTable = nullptr;
// A writable array with static storage, because Serial_OConnect stores its address in default_dur
// and the pointer must outlive that call.
char kSelfTerminate[] = "SELF_TERMINATE";

// "[Trial %d, Event '%s']\n" and the rest, shown under the module's header.
__attribute__((format(printf, 3, 4))) void ActionError(SInt16 trial, SInt16 event, const char* format, ...) {
  char text[256];
  std::snprintf(text, sizeof text, "[Trial %d, Event '%s']\n", trial, DataFindEventName(trial, event));
  // Measured with strlen rather than taken from snprintf's result, which counts the untruncated
  // length: with a very long event name that could pass 256 and make `sizeof text - used` wrap
  // around. As it is, at least one byte is left for the message's terminator.
  const size_t used = std::strlen(text);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text + used, sizeof text - used, format, ap);
  va_end(ap);
  MsgPrint(kHeader, kActionIcon, text, kFlags, LogFP);
}

// Closes the ports of an earlier connect before opening the listed ones, since GetSerialDevList
// overwrites the list pointer without freeing it. Both -1 (a port failed, list null) and 0 (no
// port named) bring up the message. The answer is 1 even then, and SerialOut actions compiled
// afterwards report their port as undefined.
SInt16 Serial_OConnect(SInt16, void* data, SInt32) {
  auto* params = static_cast<OConnectParams*>(data);
  params->handles_own_dur = 1;
  params->default_dur = kSelfTerminate;
  DisposeSerialDevList(&SerialDevList);
  if (GetSerialDevList(&SerialDevList, params->exp_attribs) <= 0)
    MsgPrint(kHeader, 0, "Unable to initialize any serial device!\nSee error console for details...", kFlags,
             LogFP);
  return 1;
}

// Compiled actions keep the tSerialDev pointers they got from this list, so they may run only
// while the list stands.
SInt16 Serial_ODisconnect(SInt16, void*, SInt32) {
  DisposeSerialDevList(&SerialDevList);
  return 1;
}

SInt16 SerialOut_ActGetMsgCode(SInt16, void* data, SInt32) {
  auto* ask = static_cast<GetMsgCodeStruct*>(data);
  ask->msgCode = ask->string && stricmp_2(ask->string, "SerialOut") == 0 ? SERIAL_OUT_ACT_CODE : 0;
  return 1;
}

// The port the first token of `text` names, or null; its name (or "?")
// in `name`.
tSerialDev* PortNamed(const char* text, std::string* name) {
  // TokenParse takes a writable buffer, so the text is parsed in a copy. `*name` gets its own
  // string, which the caller can still print after this copy is gone.
  std::string copy = text ? text : "";
  char* token = nullptr;
  if (!TokenParse(copy.data(), "S", &token) || !token || !*token) {
    *name = "?";
    return nullptr;
  }
  *name = token;
  // Also null when the name is well formed but no open port carries it; `*name` is set by then, so
  // the error can quote it.
  return GetSerialDevByName(SerialDevList, token, nullptr);
}

// Compiles one action. `*paramc` comes in as the number of script parameters and goes out as the
// number of compiled ones. The answer is always 1, so a failure shows only in the null
// return_params and, once the procedure code has matched, in a count of 0, which makes
// SerialOut_ActDo skip the action.
SInt16 SerialOut_ActGetProcParams(SInt16, void* data, SInt32) {
  auto* params = static_cast<GetQORXActionParamParams*>(data);
  params->return_params = nullptr;
  if (params->proc != SERIAL_OUT_ACT_CODE) {
    AssertFailure("params->proc == SERIAL_OUT_ACT_CODE", __LINE__, __FILE__);
    return 1;
  }
  const SInt16 trial = params->trial;
  const SInt16 event = params->event;
  if (!params->paramc || *params->paramc != 2 || !params->params) {
    // Without its port and data the action could only do nothing.
    ActionError(trial, event, "SerialOut needs two parameters: a port and the data to write");
    if (params->paramc) *params->paramc = 0;
    return 1;
  }
  *params->paramc = 0;  // until the action is made
  std::string portName;
  tSerialDev* dev = PortNamed(GetParamString(params->params[0]), &portName);
  if (!dev) {
    ActionError(trial, event, "Undefined serial port (%s)", portName.c_str());
    return 1;
  }
  const char* text = GetParamString(params->params[1]);
  if (!text || !*text) {
    ActionError(trial, event, "Need data to write out...");
    return 1;
  }
  int n = 0;
  Ptr bytes = ParseOutDataString(text, &n);
  // Each allocation is tried only if the step before it worked, so the single test of `compiled`
  // below covers a failure of the data, the action or the parameter array.
  auto* act = n > 0 ? reinterpret_cast<tSerialOutAct*>(IMSMalloc(sizeof(tSerialOutAct))) : nullptr;
  auto* compiled = act ? reinterpret_cast<Ptr*>(IMSMalloc(2 * sizeof(Ptr))) : nullptr;
  // Tested before `compiled`, which is null here too, so that a text without bytes is reported as
  // bad data and not as a memory failure.
  if (n == 0) {
    IMSFree(bytes);
    ActionError(trial, event, "Parsing failed or bad data format: '%.10s'(...)", text);
    return 1;
  }
  if (!compiled) {
    if (bytes) IMSFree(bytes);
    if (act) IMSFree(act);
    ActionError(trial, event, "Failed to create action %s", text);
    return 1;
  }
  *act = tSerialOutAct{dev, n, reinterpret_cast<UInt8*>(bytes)};
  // The data block is reachable twice, through act->data, which SerialOut_ActDo reads, and as the
  // second parameter. It is one allocation and must be freed once.
  compiled[0] = reinterpret_cast<Ptr>(act);
  compiled[1] = bytes;
  params->return_params = compiled;
  *params->paramc = 2;
  return 1;
}

// Runs during a trial. An action that failed to compile has a count of 0 and is passed over
// without a message, as it was reported when it was compiled.
SInt16 SerialOut_ActDo(SInt16, void* data, SInt32) {
  auto* action = static_cast<QORXActionParams*>(data);
  if (!action || action->paramc < 1 || !action->params || !action->params[0]) return 1;
  const auto* act = reinterpret_cast<const tSerialOutAct*>(action->params[0]);
  if (!act->pDev || act->size <= 0) return 1;
  // InitializeSerialPort sets the write bound to 0, so a held line gives a short count at once. If
  // 4 of 10 bytes are taken, the message is shown and the other 6 are not retried; an error's -1
  // is below the size too and ends the same way.
  if (SerialComm_WriteData(act->pDev->port.handle, act->data, act->size) < act->size)
    ActionError(action->trial, action->eventRef, "Failed to write on serial port '%s'",
                act->pDev->portAttrs.deviceName);
  return 1;
}

}  // namespace

// Extends the no-stimulus device table with code and handler pairs, closed by the 0.
// SerialOut_ActGetMsgCode must answer the same SERIAL_OUT_ACT_CODE that is paired with
// SerialOut_ActDo here, or the action would not reach its handler.
CodeFuncPair* MakeSerialCommMessageTable() {
  CodeFuncPair* table = NewNoStimulusTable(Serial_OConnect, Serial_ODisconnect);
  if (!table) return nullptr;
  return CreateFunctionTable(table, 'SMSG', SerialOut_ActGetMsgCode, 'PGPP', SerialOut_ActGetProcParams,
                             SERIAL_OUT_ACT_CODE, SerialOut_ActDo, 0);
}

SInt16 SerialCommMain(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = SerialCommMessageTable;
      return 1;
    case kQORXInit:
      if (vers != 1) return 0;
      InitAllTables(params);
      // A repeated init keeps the existing table, so pointers already handed out by kQORXFunc stay
      // valid.
      if (!SerialCommMessageTable) SerialCommMessageTable = MakeSerialCommMessageTable();
      return SerialCommMessageTable ? 1 : 0;
    case kQORXDeinit:
      Free(reinterpret_cast<Ptr>(SerialCommMessageTable));
      // Cleared so that a later init builds a new table instead of reusing the freed one.
      SerialCommMessageTable = nullptr;
      return 1;
    default:
      return 1;
  }
}
