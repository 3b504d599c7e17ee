// The eye-tracker module's main, its message table, the experiment
// attributes, connecting and disconnecting, and the "TobiiEyeTracker"
// action compiled and run.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/lists/TagValue.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/Ping.h"
#include "hardware/common/NoStimulusODEV.h"
#include "hardware/tobii/ClearViewMsg.h"
#include "hardware/tobii/TobiiEyeTracker.h"
#include "platform/dialogs/StandardAlert.h"
#include "platform/text/PascalStrings.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"
#include "script/model/TokenValue.h"
#include "shell/startup/ShellGlobals.h"

// Links a running experiment to the ClearView host and turns script actions into messages for it.
// TobiiMain hands the runtime a message table; through it connecting reads the attributes, opens
// the socket and starts the reader, and disconnecting undoes this and reports the errors counted.
// An action is first compiled into a command with optional text, then run, which lists the command
// for the reader and sends it. The switch, socket and transaction number below are shared by these
// steps; the number outlives a run, while the socket is -1 whenever there is no connection.
int g_TobiiSwitchedOn = 1;
int g_TobiiSocket = -1;
uint32_t CVTransactionId = 0;

namespace {

constexpr const char* kHeader = "Tobii Eye Tracker error";
constexpr unsigned short kFlags = ALLOW_CANCEL | CANCEL_DEFAULT;
constexpr unsigned short kReportFlags = ALLOW_OK | OK_DEFAULT;
// The builder copies attribute texts from the token getters' buffer, so
// none is longer.
constexpr size_t kAttribTextSize = kATokStrSize;

CodeFuncPair* TobiiMessageTable = nullptr;
// A writable array with static storage, because connecting hands out a pointer to it that must
// stay valid after the call returns.
char kSelfTerminate[] = "SELF_TERMINATE";

// Script command words and their ClearView codes. "ERRORS" has code 0 because it is answered
// locally from the error count and nothing is sent; the null tag ends the table.
const tTagValuePair CV_CMD_Values[] = {{"ERRORS", 0},
                                       {"START", static_cast<int32_t>(CV_CMD_START)},
                                       {"STARTNAME", static_cast<int32_t>(CV_CMD_START_USING_NAME)},
                                       {"STOP", static_cast<int32_t>(CV_CMD_STOP)},
                                       {"LOG", static_cast<int32_t>(CV_CMD_LOG)},
                                       {"EVENT", static_cast<int32_t>(CV_CMD_GENERIC_EVENT)},
                                       {nullptr, 0}};

// Goes through SInt32 so that printed times match the `creationTime` kept in a command, then
// widens to long for the %ld formats.
long Now() { return static_cast<long>(static_cast<SInt32>(GetMillisecs())); }

// "ERRORS" needs the name of the variable to fill, and STARTNAME and LOG need the text they send.
// START, STOP and EVENT compile without a second parameter.
bool NeedsData(int cmd) { return cmd == 0 || cmd == static_cast<int>(CV_CMD_START_USING_NAME) || cmd == CV_CMD_LOG; }

__attribute__((format(printf, 4, 5))) void ActionError(short icon, SInt16 trial, SInt16 event, const char* format,
                                                       ...) {
  char text[256];
  std::snprintf(text, sizeof text, "[Trial %d, Event '%s']\n", trial, DataFindEventName(trial, event));
  // Measured with strlen rather than taken from snprintf's result, which would be the uncut
  // length. `used` is thus at most 255, and the size left for the message never falls below 1.
  const size_t used = std::strlen(text);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text + used, sizeof text - used, format, ap);
  va_end(ap);
  MsgPrint(kHeader, icon, text, kFlags, LogFP);
}

void ShowSetUpFailure(int err) { MsgPrint(kHeader, 0, _GetTobiiErrDescription(err), kFlags, LogFP); }

void NoteAlert(const char* title, const char* text) {
  Str255 t, e;
  c2pstrcpy(t, title);
  c2pstrcpy(e, text);
  SInt16 hit = 0;
  StandardAlert(kAlertNoteAlert, t, e, nullptr, &hit);
}

// The optional ping comes first, so a host that does not reply is reported before the notice and
// the slower connect. The notice is shown before connecting because the program may then seem to
// hang for some seconds.
int _SetupTobiiConnection(const tExpAttributesData& attrs) {
  if (attrs.TobiiPingEnabled && SimplePingToHostName(attrs.TobiiHostName, 5000) != 0) return TOBII_NO_PING_REPLY;
  char text[256];
  std::snprintf(text, sizeof text,
                "Going to lookup service @%s:%d\nPress the button and WAIT PLEASE: this may take several seconds...",
                attrs.TobiiHostName, kTobiiServicePort);
  NoteAlert("Tobii Eye Tracker info", text);
  g_TobiiSocket = _BindTobiiService(attrs.TobiiHostName);
  return g_TobiiSocket < 0 ? TOBII_NO_TCP_SERVICE : TOBII_NO_ERR;
}

// Resetting to -1 makes a second call do nothing, so a descriptor number since reused elsewhere is
// not closed by mistake.
void CloseSocket() {
  if (g_TobiiSocket >= 0) close(g_TobiiSocket);
  g_TobiiSocket = -1;
}

int _SetupTobiiStuff(const tExpAttributesData& attrs) {
  // A link a run left open goes first: one reader, one socket.
  _CloseTobiiResponseProcessor();
  CloseSocket();
  // Cleared only after the old reader is closed: closing counts its unanswered commands as lost,
  // and those would otherwise show up in the new run's total.
  g_TobiiResponseErrs.store(0);
  int err = _SetupTobiiConnection(attrs);
  if (err == TOBII_NO_ERR) {
    // Set before the reader starts, since the reader writes its lines to this file.
    g_TobiiLog = LogFP;
    err = _SetupTobiiResponseProcessor();
  }
  if (err != TOBII_NO_ERR) {
    _CloseTobiiResponseProcessor();
    CloseSocket();
  }
  return err;
}

// Answers 1 even when the set-up fails, so the failure is told by message only. Bad attributes
// also switch the module off. A failed connection leaves the switch on, so later send actions
// still run and report their own failure, for want of either a command list or a socket.
SInt16 Tobii_OConnect(SInt16, void* data, SInt32) {
  auto* params = static_cast<OConnectParams*>(data);
  params->handles_own_dur = 0;
  params->default_dur = kSelfTerminate;
  g_TobiiSwitchedOn = 1;
  tExpAttributesData attrs{};
  const int err = _GetExpAttributes(params->exp_attribs, &attrs);
  if (err != TOBII_NO_ERR) {
    // Nothing to free on this path: _GetExpAttributes leaves the host name null when it fails.
    g_TobiiSwitchedOn = 0;
    ShowSetUpFailure(err);
    return 1;
  }
  if (!attrs.TobiiSwitchedOn) {
    g_TobiiSwitchedOn = 0;
  } else {
    const int failed = _SetupTobiiStuff(attrs);
    if (failed != TOBII_NO_ERR) ShowSetUpFailure(failed);
  }
  std::free(attrs.TobiiHostName);
  return 1;
}

// The order matters. The reader is stopped before its socket is closed, and the log pointer is
// cleared only once the reader can no longer write. The error count is read last because closing
// adds the commands still unanswered: one bad answer and two waiting commands are reported as 3.
void Tobii_ODisconnect() {
  _CloseTobiiResponseProcessor();
  CloseSocket();
  g_TobiiLog = nullptr;
  const SInt32 errors = g_TobiiResponseErrs.load();
  if (errors != 0) {
    char text[128];
    std::snprintf(text, sizeof text, "Tobii manager detect %d errors on responses! See log file...",
                  static_cast<int>(errors));
    MsgPrint(kHeader, 2, text, kReportFlags, LogFP);
  }
}

SInt16 Tobii_ODisconnect_Switch(SInt16, void*, SInt32) {
  if (g_TobiiSwitchedOn) Tobii_ODisconnect();
  return 1;
}

// The code given here for the action's name is the one under which the message table lists
// Tobii_ActDo_Switch, and the one Tobii_ActGetProcParams expects in `proc`. A missing or different
// name gives 0.
SInt16 Tobii_ActGetMsgCode(SInt16, void* data, SInt32) {
  auto* ask = static_cast<GetMsgCodeStruct*>(data);
  ask->msgCode = ask->string && stricmp_2(ask->string, "TobiiEyeTracker") == 0 ? TOBII_ACT_CODE : 0;
  return 1;
}

// Compiles one action from one or two script parameters: the command word, then its text. On
// success `return_params` holds two pointers, the tCVAction and its text copy or null. On failure
// it stays null and the answer is still 1.
SInt16 Tobii_ActGetProcParams(SInt16, void* data, SInt32) {
  auto* params = static_cast<GetQORXActionParamParams*>(data);
  params->return_params = nullptr;
  if (params->proc != TOBII_ACT_CODE) {
    AssertFailure("params->proc == TOBII_ACT_CODE", __LINE__, __FILE__);
    return 1;
  }
  // A null `paramc` counts as no parameters and ends at the missing-command error below, so the
  // unguarded write at the end is reached only with a valid pointer.
  const SInt16 given = params->paramc ? *params->paramc : 0;
  if (params->paramc) *params->paramc = 0;  // until the action is made
  const SInt16 trial = params->trial;
  const SInt16 event = params->event;
  if (given >= 3) {
    ActionError(2, trial, event, "Bad data parameters");
    return 1;
  }
  const char* command = given >= 1 && params->params ? GetParamString(params->params[0]) : nullptr;
  if (!command) {
    ActionError(2, trial, event, "NULL action command param ");
    return 1;
  }
  int32_t cmd = 0;
  if (TagValuePair_GetValueFromTag(CV_CMD_Values, command, &cmd) < 0) {
    ActionError(2, trial, event, "%s unknown action command", command);
    return 1;
  }
  const char* text = given >= 2 ? GetParamString(params->params[1]) : nullptr;
  if (NeedsData(cmd) && (!text || !*text)) {
    ActionError(2, trial, event, "%s action command need not empty data field", command);
    return 1;
  }
  auto* action = reinterpret_cast<pCVAction>(IMSMalloc(sizeof(tCVAction)));
  // Two slots are allocated even when there is no text; the second is then null and `paramc` says
  // 1.
  auto* compiled = action ? reinterpret_cast<Ptr*>(IMSMalloc(2 * sizeof(Ptr))) : nullptr;
  char* copy = nullptr;
  // The text is copied so that the compiled action does not depend on the script's parameter
  // strings at run time.
  if (compiled && text) {
    copy = IMSMalloc(static_cast<SInt32>(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
  }
  if (!compiled || (text && !copy)) {
    if (compiled) IMSFree(compiled);
    if (action) IMSFree(action);
    ActionError(2, trial, event, "Failed to create action");
    return 1;
  }
  *action = tCVAction{cmd, copy};
  // The text copy is reachable twice, as `action->data` and as the second slot, but it is one
  // block and must be freed once.
  compiled[0] = reinterpret_cast<Ptr>(action);
  compiled[1] = copy;
  params->return_params = compiled;
  *params->paramc = copy ? 2 : 1;
  return 1;
}

// Fails the command: out of the list again, the line on standard error and
// the message.
void SendFailed(pTobiiCmdId cmd, const QORXActionParams& a, const char* text) {
  // `cmd` is null when the failure came before the command was listed; then only the message is
  // shown.
  if (cmd) {
    // Taken out so that the reader does not later count as lost a command that never reached the
    // host whole. It also frees the transaction number, which the next command uses again.
    pTobiiCmdId taken = _GetTobiiCmdByResp(cmd->transId);
    std::fprintf(stderr, "TOBII CMD REMOVED @(Time %ld ms, Trial %d, Event '%s'). Cmd id = %d,  in list now: %ld\n",
                 Now(), a.trial, cmd->eventName, static_cast<int>(cmd->transId),
                 static_cast<long>(_TobiiCommandCount()));
    std::free(taken);
  }
  ActionError(2, a.trial, a.putUpByEvent, "%s", text);
}

// Runs one send: builds the message, lists the command, makes the bytes, sends them, and moves the
// transaction number on only when the whole message has gone. Failures after listing pass `cmd` to
// SendFailed so that it leaves the list again.
void Tobii_ActDo_SendMsg(const tCVAction& action, const QORXActionParams& a) {
  pCV_MsgHeader header = CV_MsgHeader_New();
  pCV_Msg msg = header ? CV_Msg_New() : nullptr;
  if (!msg) {
    CV_MsgHeader_Delete(header);
    SendFailed(nullptr, a, "Failed to create msg");
    return;
  }
  // From here the message owns the header, so deleting the message is enough; `header` stays
  // usable until then.
  CV_Msg_SetHeader(msg, header);
  auto* cmd = static_cast<pTobiiCmdId>(std::calloc(1, sizeof(tTobiiCmdId)));
  if (cmd) {
    cmd->trial = a.trial;
    cmd->putUpByEvent = a.putUpByEvent;
    cmd->transId = CVTransactionId;
    cmd->creationTime = static_cast<SInt32>(GetMillisecs());
    std::snprintf(cmd->eventName, sizeof cmd->eventName, "%s", DataFindEventName(a.trial, a.putUpByEvent));
  }
  // Listed before it is sent, so an answer that comes at once finds it.
  if (!cmd || !g_TobiiCommandsList || _AddTobiiCommandToList(cmd) != 0) {
    // Without a list the add was never tried and the command is still ours to free. A failed add
    // has freed it already.
    if (!g_TobiiCommandsList) std::free(cmd);
    CV_Msg_Delete(msg);
    SendFailed(nullptr, a, "Failed to create stuff for response");
    return;
  }
  std::fprintf(stderr, "TOBII CMD ADDED @(Time %ld ms, Trial %d, Event '%s'). Cmd id = %d, in list now: %ld\n", Now(),
               a.trial, cmd->eventName, static_cast<int>(cmd->transId), static_cast<long>(_TobiiCommandCount()));

  // Only STARTNAME and LOG pass this test, as "ERRORS" never gets here. Text that a script gives
  // with START, STOP or EVENT is compiled but not sent.
  const bool withText = action.data && action.cmd != CV_CMD_START && action.cmd != CV_CMD_STOP &&
                        action.cmd != CV_CMD_GENERIC_EVENT;
  CV_MsgHeader_SetType(header, CV_TRANSACTION_TYPE_QUESTION);
  CV_MsgHeader_SetTransactionId(header, CVTransactionId);
  CV_MsgHeader_SetCommand(header, static_cast<uint32_t>(action.cmd));
  // The terminating NUL is counted: the text "abc" gives a length of 4 and a message of 28 bytes.
  CV_MsgHeader_SetDataLen(header, withText ? static_cast<uint32_t>(std::strlen(action.data) + 1) : 0);
  CV_Msg_SetData(msg, withText ? reinterpret_cast<uint8_t*>(action.data) : nullptr);
  uint8_t* stream = nullptr;
  uint32_t size = 0;
  const int err = CV_Msg_ToNetworkStream(msg, &stream, &size);
  // Detached before the delete, which would otherwise free the text that the compiled action needs
  // when it runs again.
  CV_Msg_SetData(msg, nullptr);  // the text is the action's
  CV_Msg_Delete(msg);
  if (err != CV_E_NO_ERR) {
    SendFailed(cmd, a, "Failed to get network stream from msg");
    return;
  }
  // MSG_NOSIGNAL: a host that has gone is a failed send, not the end of the
  // program; the socket's send time-out keeps a stalled host from holding
  // the trial.
  ssize_t sent = -1;
  // The error reported when there is no socket and no send is tried.
  int sendErr = ENOTCONN;
  if (g_TobiiSocket >= 0) {
    do {
      sent = send(g_TobiiSocket, stream, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // Saved at once, before later calls can change errno. It has meaning only when the send
    // failed.
    sendErr = errno;
  }
  std::free(stream);
  if (sent == static_cast<ssize_t>(size)) {
    ++CVTransactionId;
    return;
  }
  // Part of a message on the line leaves the host out of step with every
  // later one: the link ends here. The send ran out of its time.
  if (sent > 0) {
    // Shut down but not closed: the reader may still be using the descriptor, which CloseSocket
    // releases once the reader has stopped.
    shutdown(g_TobiiSocket, SHUT_RDWR);
    sendErr = ETIMEDOUT;
  }
  char text[160];
  std::snprintf(text, sizeof text, "Failed to send msg (%s)", std::strerror(sendErr));
  SendFailed(cmd, a, text);
}

void Tobii_ActDo(const QORXActionParams& a) {
  const auto* action = reinterpret_cast<const tCVAction*>(a.params[0]);
  // "ERRORS" stores the count so far into the variable named by the action's text. Commands still
  // waiting for an answer are not in it yet. Without a variable list nothing is stored.
  if (action->cmd == 0) {
    const SInt32 errors = g_TobiiResponseErrs.load();
    if (EM_Variables && action->data) SetVarValue(EM_Variables, action->data, &errors, LONGINT);
    return;
  }
  Tobii_ActDo_SendMsg(*action, a);
}

SInt16 Tobii_ActDo_Switch(SInt16, void* data, SInt32) {
  const auto* a = static_cast<QORXActionParams*>(data);
  // One or two parameters is what a successful compile leaves. A failed one leaves 0, so such an
  // action does nothing here. With the module switched off even "ERRORS" is skipped and its
  // variable keeps its value.
  if (!g_TobiiSwitchedOn || !a || a->paramc < 1 || a->paramc > 2 || !a->params || !a->params[0]) return 1;
  Tobii_ActDo(*a);
  return 1;
}

// Starts from the table of a device without stimuli and adds the three action messages: name to
// code, compiling, and running. The final 0 ends the list of pairs.
CodeFuncPair* MakeTobiiMessageTable() {
  CodeFuncPair* table = NewNoStimulusTable(Tobii_OConnect, Tobii_ODisconnect_Switch);
  if (!table) return nullptr;
  return CreateFunctionTable(table, 'SMSG', Tobii_ActGetMsgCode, 'PGPP', Tobii_ActGetProcParams, TOBII_ACT_CODE,
                             Tobii_ActDo_Switch, 0);
}

// An attribute's text, cut at the buffer; false when it is absent.
bool ReadAttrib(Ptr attribs, const char* name, char* text) {
  text[0] = 0;
  if (!get_attribs(attribs, 0, const_cast<char*>(name), text)) return false;
  // Ends the text inside the buffer even if it filled it. `text` must therefore have
  // kAttribTextSize bytes.
  text[kAttribTextSize - 1] = 0;
  return true;
}

}  // namespace

// The texts are literals, so the result stays valid and must not be freed. An unknown value still
// gives a printable text.
const char* _GetTobiiErrDescription(int err) {
  switch (err) {
    case TOBII_NO_ERR:
      return "";
    case TOBII_EXPATTR_NO_HOSTNAME:
      return "'TobiiHost' attribute undefined: no host name specified for connection";
    case TOBII_EXPATTR_BAD_PINGOPT:
      return "Bad 'TobiiPing' attribute value: must be 'enabled' or 'disabled'";
    case TOBII_EXPATTR_BAD_SWICTHOPT:
      return "Bad 'TobiiSwitch' attribute value: must be 'on' or 'off'";
    case TOBII_NO_PING_REPLY:
      return "Unable to reach host: no ping reply";
    case TOBII_NO_TCP_SERVICE:
      return "Unable to bind service: connection failed";
    case TOBII_NO_RESPONSE_PROCESSOR:
      return "Failed to start response manager";
    default:
      return "? Unknown error";
  }
}

// Starts from no host, ping off and switch on, which are the values kept when the optional
// attributes are absent. Values are matched exactly, so "Off" is an error and not "off". On
// success the caller frees the host name.
int _GetExpAttributes(Ptr attribs, tExpAttributesData* data) {
  *data = tExpAttributesData{nullptr, 0, 1};
  char text[kAttribTextSize];
  if (ReadAttrib(attribs, "TobiiSwitch", text)) {
    if (std::strcmp(text, "off") == 0)
      data->TobiiSwitchedOn = 0;
    else if (std::strcmp(text, "on") != 0)
      return TOBII_EXPATTR_BAD_SWICTHOPT;
  }
  if (!ReadAttrib(attribs, "TobiiHost", text)) return TOBII_EXPATTR_NO_HOSTNAME;
  // Copied because `text` is used again for the ping attribute.
  data->TobiiHostName = strdup(text);
  if (ReadAttrib(attribs, "TobiiPing", text)) {
    if (std::strcmp(text, "enabled") == 0) {
      data->TobiiPingEnabled = 1;
    } else if (std::strcmp(text, "disabled") != 0) {
      std::free(data->TobiiHostName);
      data->TobiiHostName = nullptr;
      return TOBII_EXPATTR_BAD_PINGOPT;
    }
  }
  return TOBII_NO_ERR;
}

// The table must exist before it is asked for: kQORXFunc stores whatever pointer is current, null
// before a successful init.
SInt16 TobiiMain(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = TobiiMessageTable;
      return 1;
    case kQORXInit:
      if (vers != 1) return 0;
      InitAllTables(params);
      // Built once and kept over repeated inits. Deinit sets the pointer to null, so a later init
      // builds a new table.
      if (!TobiiMessageTable) TobiiMessageTable = MakeTobiiMessageTable();
      return TobiiMessageTable ? 1 : 0;
    case kQORXDeinit:
      Free(reinterpret_cast<Ptr>(TobiiMessageTable));
      TobiiMessageTable = nullptr;
      return 1;
    default:
      return 1;
  }
}
