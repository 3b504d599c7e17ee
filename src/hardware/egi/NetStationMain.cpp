// The Net Station module's main, message table, attributes, its data
// filter and its action.
#include "hardware/egi/NetStationMain.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "hardware/egi/EGIDataBlocks.h"
#include "hardware/egi/NetstationLink.h"
#include "runtime/data/DFILs.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/timer/Timer.h"
#include "script/model/TokenValue.h"
#include "shell/startup/ShellGlobals.h"

// Answers the extension messages that reach NetStationMain: it hands out msgTable, whose
// procedures cover the output device, the data filter and the script action. Connect turns the
// attributes into dataFlags, the separators and gVarNamesList, then opens the line. The filter's
// open adds its own flags and builds idevDataMap; it has to follow the connect, because
// readDataOutFlags zeroes the flags and lets the map go. After that, trial start, recorded data
// and the action only send through the link, which drops what they send while it is closed.
UInt32 dataFlags = 0;

namespace {

constexpr const char* kHeader = "EGIS ODEV";
constexpr unsigned short kWarnFlags = ALLOW_CANCEL | CANCEL_DEFAULT;
// The builder copies attribute texts from the token getters' buffer, so
// none is longer.
constexpr size_t kAttribTextSize = kATokStrSize;

// Owned here from kQORXInit to kQORXDeinit, and null outside that span.
CodeFuncPair* msgTable = nullptr;
// Static storage, because OConnectProc hands out its address and the pointer must outlast that
// call.
char kDefaultDuration[] = "500";

struct CodeFlag {
  SInt32 code;
  UInt32 flag;
};
const CodeFlag kRTCodes[] = {{'rTrl', rTrial}, {'rPUB', rPutUpBy},    {'rDEv', rDuring}, {'rRdB', rRemovedBy},
                             {'rRel', rRelativeTo}, {'rLab', rLabel}, {'rTim', rTime}};
const CodeFlag kInputCodes[] = {{'rBBx', rBBoxState},   {'rKey', rKey},       {'rKSq', rKeySequence},
                                {'rBut', rMouseButton}, {'rMsX', rMouseX},    {'rMsY', rMouseY}};
const CodeFlag kEventCodes[] = {{'eNum', eNumber}, {'eNam', eName}, {'eOns', eOnset},
                                {'eDur', eDur},    {'eTag', eTag},  {'eStr', eStim}};

struct FieldCode {
  const char* name;
  SInt32 code;
  UInt32 flag;
};
// Pairs the name of an input field with the code that DOpenProc stores in idevDataMap and the flag
// that must be on for it.
const FieldCode kFieldCodes[] = {{"state", 'rBBx', rBBoxState}, {"key", 'rKey', rKey},
                                 {"sequence", 'rKSq', rKeySequence}, {"button", 'rBut', rMouseButton},
                                 {"x", 'rMsX', rMouseX},          {"y", 'rMsY', rMouseY}};

// Whether the four characters of `code` appear one after the other in the
// text.
bool long_is_in(SInt32 code, const char* text) {
  // The shifts take the highest byte first, so 'rKey' becomes "rKey" whatever the machine's byte
  // order. The fifth byte ends the string for strstr.
  char c[5];
  for (int i = 0; i < 4; ++i) c[i] = static_cast<char>(static_cast<UInt32>(code) >> (24 - 8 * i));
  c[4] = 0;
  return std::strstr(text, c) != nullptr;
}

// `text` must hold kAttribTextSize bytes. It is emptied first because OConnectProc uses the text
// without looking at the result, and its last byte is zeroed after a successful read so that it is
// terminated in every case.
bool ReadAttrib(Ptr attribs, const char* name, char* text) {
  text[0] = 0;
  if (!get_attribs(attribs, 0, const_cast<char*>(name), text)) return false;
  text[kAttribTextSize - 1] = 0;
  return true;
}

// Only adds flags, so several attributes can build up one set; an absent attribute changes
// nothing. Codes are found anywhere in the text and need no separator: "rKeyrBut" switches on both
// rKey and rMouseButton.
template <size_t N>
void SetFlags(Ptr attribs, const char* name, const CodeFlag (&codes)[N]) {
  char text[kAttribTextSize];
  if (!ReadAttrib(attribs, name, text)) return;
  for (const CodeFlag& c : codes)
    if (long_is_in(c.code, text)) dataFlags |= c.flag;
}

void Log(const char* text) {
  if (LogFP) std::fputs(text, LogFP);
}

// Turns the space-separated names into a list with a colon after each one: "age  sex" becomes
// "age:sex:", stored in 9 bytes with its terminator. Runs of spaces yield no empty names.
void ReadVarNames(Ptr attribs) {
  char text[kAttribTextSize];
  if (!ReadAttrib(attribs, "EGISVarData", text)) return;
  char line[kAttribTextSize + 64];
  // Logged before strtok, which cuts the text apart in place.
  std::snprintf(line, sizeof line, "EGISVarData got [%s]\r", text);
  Log(line);
  std::string names;
  for (const char* word = std::strtok(text, " "); word; word = std::strtok(nullptr, " ")) {
    std::snprintf(line, sizeof line, "EGISVarData: found [%s]\r", word);
    Log(line);
    names += word;
    names += ':';
  }
  // A text of nothing but spaces leaves gVarNamesList null, just as an absent attribute does.
  if (names.empty()) return;
  gVarNamesList = IMSMalloc(static_cast<SInt32>(names.size() + 1));
  if (gVarNamesList) std::memcpy(gVarNamesList, names.c_str(), names.size() + 1);
}

// Both live in the compiled experiment's memory, which goes wholesale with
// the experiment, perhaps before the next connect: they are only let go.
void ForgetRunMemory() {
  gVarNamesList = nullptr;
  idevDataMap = nullptr;
  idevDataMapSize = 0;
}

void Warn(const char* text) { MsgPrint(kHeader, 0, text, kWarnFlags, LogFP); }

// Builds the length-prefixed form Send_String expects: the count 1, which is not sent, and the
// letter. It returns once the reply has come or the link has failed.
void SendCommand(char letter) {
  const UInt8 command[2] = {1, static_cast<UInt8>(letter)};
  Send_String(command);
}

SInt16 OConnectProc(SInt16, void* data, SInt32) {
  auto* params = static_cast<OConnectParams*>(data);
  params->default_dur = kDefaultDuration;
  params->handles_own_dur = 0;
  // Must come before the line is opened only in the sense that it reads the same attributes; a
  // failed connection still leaves the flags and separators set for the run.
  readDataOutFlags(params->exp_attribs);
  char path[kAttribTextSize];
  ReadAttrib(params->exp_attribs, "EGISSerialDev", path);
  // An empty path makes the link search for the host. The connect reports 1 even when this fails
  // and the user gives up, so the run goes on with every send skipped.
  if (InitSerialNetStationPort(path) != 0) Connection_Failure(-1, true);
  return 1;
}

SInt16 ODisconnectProc(SInt16, void*, SInt32) {
  // Has to go out before the line is closed. If it fails, the link is already closed and the next
  // call finds nothing left to close.
  SendCommand('X');
  CloseSerialNetStationPort();
  ForgetRunMemory();
  return 1;
}

SInt16 OTrialStartProc(SInt16, void*, SInt32) {
  SendCommand('A');
  const UInt8 t = 'T';
  // No reply is awaited here, as the letter and the four clock bytes form one record with a single
  // reply after the last byte.
  sendData(&t, 1, NO_ACK);
  // Read after the 'A' command has been answered, so the wait for that reply does not make the
  // clock stale.
  const UInt32 now = GetMillisecs();
  // Highest byte first: 0x00012345 goes out as 00 01 23 45.
  const UInt8 clock[4] = {static_cast<UInt8>(now >> 24), static_cast<UInt8>(now >> 16), static_cast<UInt8>(now >> 8),
                          static_cast<UInt8>(now)};
  sendData(clock, 4, ACK);
  return 1;
}

// The device has no stimuli; its other messages do nothing.
SInt16 ONothing(SInt16, void*, SInt32) { return 1; }

// With nothing to present, the moment of the call is reported as the onset, if the caller asked
// for one.
void OPlayProc(OPlayParams* params) {
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}

void OClearProc(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

void TossWorkingText(LogicalAddress info) { tossinfstr(static_cast<infstr>(info)); }

// Makes idevDataMap, one entry per input field in the order of the names, holding the field's code
// or -1 for a name not in kFieldCodes. "key:other" gives {'rKey', -1}. Without names or memory the
// map stays null with size 0.
SInt16 DOpenProc(SInt16, void*, SInt32) {
  // The input fields and the response time always go out.
  dataFlags |= rBBoxState | rKey | rTime | rKeySequence | rMouseButton | rMouseX | rMouseY;
  idevDataMap = nullptr;
  idevDataMapSize = 0;
  infstr names = newinfstr(64);
  if (!names) return 1;
  // Covers the working text while the names are fetched. It is popped before the text is tossed,
  // so that a later cancel cannot toss it a second time.
  PushCancelProc(TossWorkingText, names);
  std::vector<std::string> fields;
  const char* text = GetIDEVDataFieldNames(":", names);
  if (text && *text) {
    fields.emplace_back();
    // Every colon starts a new field, even an empty one, so that positions in the map match
    // positions in the list: "key::x" gives three fields, the middle one -1.
    for (const char* p = text; *p; ++p) {
      if (*p == ':')
        fields.emplace_back();
      else
        fields.back() += *p;
    }
  }
  PopCancelProc();
  tossinfstr(names);
  if (fields.empty()) return 1;
  idevDataMap = reinterpret_cast<SInt32*>(IMSMalloc(static_cast<SInt32>(fields.size() * sizeof(SInt32))));
  if (!idevDataMap) return 1;
  // Set only once the memory is there, so the size never promises entries that do not exist.
  idevDataMapSize = static_cast<SInt16>(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    idevDataMap[i] = -1;
    for (const FieldCode& f : kFieldCodes)
      if (stricmp_2(fields[i].c_str(), f.name) == 0 && (dataFlags & f.flag)) idevDataMap[i] = f.code;
  }
  return 1;
}

// Sends the `count` response records first, then the tagged events of the current trial. Event
// numbers start at 1 and stop below the number reported: with 4, events 1 to 3 are checked.
SInt16 DDataProc(SInt16 count, void* data, SInt32) {
  const auto* params = static_cast<DFILParams*>(data);
  if (params && params->data)
    for (SInt16 i = 0; i < count; ++i) sendRTDataBlock(&params->data[i]);
  const SInt16 trial = GetCurTrialNum();
  const SInt16 events = DataGetNumEvents(trial);
  for (SInt16 e = 1; e < events; ++e) {
    const char* tag = DataGetEventTag(trial, e);
    if (tag && stricmp_2(tag, "EGI") == 0) sendEventDataBlock(trial, e);
  }
  return 1;
}

// Maps the action's script name to its message code; 0 stands for a name that is not this
// module's.
SInt16 pGetMsgCodeProc(SInt16, void* data, SInt32) {
  auto* ask = static_cast<GetMsgCodeStruct*>(data);
  ask->msgCode = ask->string && stricmp_2(ask->string, "Netstation") == 0 ? eActionCode : 0;
  return 1;
}

// Compiles the action's words into what egisActionProc reads later: an array of one pointer to an
// SInt16, 1 for START and 0 otherwise. `paramc` carries the number of words in and the number of
// compiled parameters, 0 or 1, out.
SInt16 pGetProcParamsProc(SInt16, void* data, SInt32) {
  auto* params = static_cast<GetQORXActionParamParams*>(data);
  params->return_params = nullptr;
  if (params->proc != eActionCode) {
    AssertFailure("params->proc == eActionCode", __LINE__, __FILE__);
    return 1;
  }
  // A null count is taken as 0 and leaves below, so the later writes through `paramc` need no
  // check.
  const SInt16 given = params->paramc ? *params->paramc : 0;
  if (given < 1 || !params->params) {
    // With nothing to choose between START and STOP the action sends
    // nothing.
    Warn("No parameters specified for EGISAction");
    if (params->paramc) *params->paramc = 0;
    return 1;
  }
  char text[128];
  if (given > 1) {
    // Three words give "2 too many"; the first is still used.
    std::snprintf(text, sizeof text, "%d too many parameters specified for EGISAction", given - 1);
    Warn(text);
  }
  const char* word = GetParamString(params->params[0]);
  SInt16 start = 0;
  if (word && stricmp_2(word, "START") == 0) {
    start = 1;
  } else if (!word || stricmp_2(word, "STOP") != 0) {
    // The word is cut at 60 characters, which with the 42 of fixed text fits the buffer.
    std::snprintf(text, sizeof text, "Unrecognized parameter, \"%.60s\", for EGISAction", word ? word : "");
    Warn(text);
  }
  auto* flag = reinterpret_cast<SInt16*>(IMSMalloc(sizeof(SInt16)));
  // Both blocks or neither: if the second fails, the first is freed and the action is left with no
  // parameters.
  auto* compiled = flag ? reinterpret_cast<Ptr*>(IMSMalloc(sizeof(Ptr))) : nullptr;
  if (!compiled) {
    if (flag) IMSFree(flag);
    *params->paramc = 0;
    return 1;
  }
  *flag = start;
  compiled[0] = reinterpret_cast<Ptr>(flag);
  params->return_params = compiled;
  *params->paramc = 1;
  return 1;
}

SInt16 egisActionProc(SInt16, void* data, SInt32) {
  const auto* action = static_cast<QORXActionParams*>(data);
  // An action compiled without parameters ends here and sends nothing.
  if (!action || action->paramc < 1 || !action->params || !action->params[0]) return 1;
  SendCommand(*reinterpret_cast<const SInt16*>(action->params[0]) ? 'B' : 'E');
  return 1;
}

}  // namespace

// Takes the characters by position: ";=_" sets the pairs separator to ';', the value separator to
// '=' and its replacement to '_'. A shorter text leaves the later ones as they were, and an empty
// one or one over 3 characters changes none.
int SetSeparators(Ptr attribs, const char* ExpAttrib, char* FVPSep, char* FVSep, char* FVSepToNS) {
  char text[kAttribTextSize];
  if (!ReadAttrib(attribs, ExpAttrib, text)) return 0;
  char line[kAttribTextSize + 64];
  std::snprintf(line, sizeof line, "%s got [%s]\r", ExpAttrib, text);
  Log(line);
  const size_t n = std::strlen(text);
  if (n < 1 || n > 3) return 1;
  *FVPSep = text[0];
  if (n > 1) *FVSep = text[1];
  if (n > 2) *FVSepToNS = text[2];
  return 2;
}

void readDataOutFlags(Ptr attribs) {
  Log("readDataOutFlags\r");
  // Cleared before SetFlags, which only adds, and the run memory is let go before ReadVarNames
  // stores the new list.
  dataFlags = 0;
  ForgetRunMemory();
  SetFlags(attribs, "EGISRTData", kRTCodes);
  SetFlags(attribs, "EGISInputData", kInputCodes);
  SetFlags(attribs, "EGISEventData", kEventCodes);
  ReadVarNames(attribs);
  RLUseFragmentation =
      SetSeparators(attribs, "EGISResponseLabelSep", &RLFieldValuePairsSep, &RLFieldValueSep, &RLFieldValueSepToNS);
  CNDUseFragmentation =
      SetSeparators(attribs, "EGISConditionSep", &CNDFieldValuePairsSep, &CNDFieldValueSep, &CNDFieldValueSepToNS);
  char line[160];
  std::snprintf(line, sizeof line, "EGISResponseLabelSep: Field%cValue%c, [%c] becomes [%c] for EGI\r",
                RLFieldValueSep, RLFieldValuePairsSep, RLFieldValueSep, RLFieldValueSepToNS);
  Log(line);
  std::snprintf(line, sizeof line, "EGISConditionSep:     Field%cValue%c, [%c] becomes [%c] for EGI\r",
                CNDFieldValueSep, CNDFieldValuePairsSep, CNDFieldValueSep, CNDFieldValueSepToNS);
  Log(line);
}

// The arguments are pairs of a message code and its procedure, closed by the 0; a new pair belongs
// before it.
CodeFuncPair* netstation::makeMessageTable() {
  return CreateFunctionTable(nullptr, 'Ocon', OConnectProc, 'Odcn', ODisconnectProc, 'Oini', ONothing, 'Ocls',
                             ONothing, 'Ots ', OTrialStartProc, 'Ote ', ONothing, 'Osus', ONothing, 'Ores', ONothing,
                             'Oall', ONothing, 'Ofre', ONothing, 'Olod', ONothing, 'Ould', ONothing, 'Ospl', ONothing,
                             'Omks', ONothing, 'Onsa', ONothing, 'Oply', OPlayProc, 'Oclr', OClearProc, kDFILOpen,
                             DOpenProc, kDFILData, DDataProc, kDFILClose, ONothing, 'SMSG', pGetMsgCodeProc, 'PGPP',
                             pGetProcParamsProc, eActionCode, egisActionProc, 0);
}

SInt16 NetStationMain(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = msgTable;
      return 1;
    case kQORXInit:
      Clear_Globals();
      ForgetRunMemory();
      if (vers != 1) return 0;
      InitAllTables(params);
      // Made once and kept if the message comes again before kQORXDeinit.
      if (!msgTable) msgTable = netstation::makeMessageTable();
      return msgTable ? 1 : 0;
    case kQORXDeinit:
      Free(reinterpret_cast<Ptr>(msgTable));
      msgTable = nullptr;
      return 1;
    default:
      return 1;
  }
}
