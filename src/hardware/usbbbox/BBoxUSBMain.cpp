// The USB Button Box module: its main entry and message table, the string
// list, the experiment attributes and the "USBBBoxComm" action.
#include "hardware/usbbbox/BBoxUSBMain.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "hardware/bbox/BBoxMain.h"
#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBODEV.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/TrialAccess.h"
#include "shell/startup/ShellGlobals.h"

// Answers the host's messages for the USB Button Box and runs its script action. BBoxUSBMain
// builds the message table and loads the string list at initialisation, hands the table out on
// request, releases both at shutdown and passes other messages to the setup dialog. An action
// takes two steps: getProcParamsProc turns the script's parameters into a kept name and data text,
// and bboxOutActionProcUSB later gives these to USBBBoxAction, which decodes the text, fills the
// packets and sends them with USBBBoxComm. The initial output value and port are globals, set
// afresh from the experiment's attributes.
char** USBbboxStringList = nullptr;
SInt32 USBBBoxInitValue = 7;
char usbbboxPort = 'A';
CodeFuncPair* usbMsgTable = nullptr;

namespace {

constexpr SInt32 kBcom = 'Bcom';
constexpr SInt16 kAttribBufferSize = 1024;
constexpr SInt32 kDataTextSize = 1024;

// A compiled action: its command name and data text, each with its byte
// count (a data text may hold NUL bytes).
struct CompiledText {
  SInt32 length;
  char text[1];
};

// The buffer must hold kAttribBufferSize bytes: all of it is cleared first and its last byte is
// forced to zero, so the caller gets a terminated string whether or not the attribute was found.
bool ReadExpAttrib(Ptr attribRef, const char* name, char* buffer) {
  std::memset(buffer, 0, kAttribBufferSize);
  char lookFor[64];
  std::snprintf(lookFor, sizeof lookFor, "%s", name);
  const SInt16 found = get_attribs(attribRef, 0, lookFor, buffer);
  buffer[kAttribBufferSize - 1] = 0;
  return found != 0;
}

SInt16 USBBBoxGetProcRef(SInt16, void*, SInt32) { return 0; }
SInt16 USBBBoxNullProc(SInt16, void*, SInt32) { return 1; }

SInt16 getMsgCodeProc(SInt16, void* data, SInt32) {
  auto* param = static_cast<GetMsgCodeStruct*>(data);
  if (param->string && stricmp_2(param->string, "USBBBoxComm") == 0) {
    param->msgCode = kBcom;
    return 1;
  }
  param->msgCode = 0;
  return 0;
}

// One block holds the count, the characters and a closing NUL, so a text of 5 characters takes 4 +
// 5 + 1 = 10 bytes. The text member is declared with one element but runs on to the end of the
// block.
CompiledText* Keep(const char* text, SInt32 length) {
  auto* kept = reinterpret_cast<CompiledText*>(IMSMalloc(static_cast<SInt32>(sizeof(SInt32)) + length + 1));
  if (!kept) return nullptr;
  kept->length = length;
  std::memcpy(kept->text, text, static_cast<size_t>(length));
  kept->text[length] = 0;
  return kept;
}

SInt16 getProcParamsProc(SInt16, void* data, SInt32) {
  auto* actn = static_cast<GetQORXActionParamParams*>(data);
  if (actn->proc != kBcom) {
    AssertFailure("actn->proc == 'Bcom'", __LINE__, "Sources/BBox USB Extension/BBoxUSBMain");
    return 0;
  }
  actn->return_params = nullptr;
  const SInt16 count = actn->paramc ? *actn->paramc : 0;
  if (count <= 0) {
    MsgPrint("USB Button Box Warning", 2, "USBBBoxComm: Too few parameters", kUSBBBoxReportFlags, LogFP);
    return 0;
  }
  if (count < 2) return 0;
  // The script gives the data text first and the command name second. The compiled pair is stored
  // the other way round, name in slot 0 and data in slot 1, which is the order
  // bboxOutActionProcUSB reads; change both together.
  const char* dataText = GetParamString(actn->params[0]);
  const char* name = GetParamString(actn->params[1]);
  auto** compiled = reinterpret_cast<Ptr*>(IMSMalloc(2 * sizeof(Ptr)));
  CompiledText* keptName = Keep(name ? name : "", static_cast<SInt32>(std::strlen(name ? name : "")));
  CompiledText* keptData = Keep(dataText ? dataText : "", static_cast<SInt32>(std::strlen(dataText ? dataText : "")));
  if (!compiled || !keptName || !keptData) return 0;
  compiled[0] = reinterpret_cast<Ptr>(keptName);
  compiled[1] = reinterpret_cast<Ptr>(keptData);
  actn->return_params = compiled;
  return 1;
}

// Without an action the message shows trial 0 and an empty event name. The event index is checked
// against the trial's event count before the lookup, and only the first ten characters of the text
// are quoted.
void ParseFailed(const QORXActionParams* actn, const char* text) {
  char message[512];
  TrialType* t = actn ? trial_access::CurrentTrial() : nullptr;
  const SInt16 e = actn ? actn->putUpByEvent : -1;
  const char* event = t && e >= 0 && e < trial_access::NumEvents(t) ? EventName(t, e) : nullptr;
  std::snprintf(message, sizeof message, "[Trial %d, Event '%s']\nParsing failed or bad data format: '%.10s'(...)",
                static_cast<int>(actn ? actn->trial : 0), event ? event : "", text);
  MsgPrint("USB BBox Serial Port error", 2, message, kUSBBBoxReportFlags, LogFP);
}

SInt16 bboxOutActionProcUSB(SInt16, void* data, SInt32) {
  auto* actn = static_cast<QORXActionParams*>(data);
  // The slots are cast to CompiledText below, so a short list or a null slot is refused before
  // either is read.
  if (actn->paramc < 2 || !actn->params || !actn->params[0] || !actn->params[1]) return 0;
  const auto* name = reinterpret_cast<const CompiledText*>(actn->params[0]);
  const auto* dataText = reinterpret_cast<const CompiledText*>(actn->params[1]);
  return USBBBoxAction(name->text, dataText->text, actn);
}

}  // namespace

// Callers can ask at any time: a missing list, an index out of range and an empty slot all give
// the fallback.
const char* USBBBoxString(short which, const char* fallback) {
  if (!USBbboxStringList || which < 0 || which >= kUSBBBoxStringCount || !USBbboxStringList[which]) return fallback;
  return USBbboxStringList[which];
}

namespace {

// The arguments are pairs of message code and procedure, ended by the 0. A new pair must go before
// that 0, and codes that need no work are bound to USBBBoxNullProc, which just answers 1.
void makeUSBMessageTable() {
  usbMsgTable = CreateFunctionTable(
      nullptr, 'Icnn', USBBBoxIDEVConnect, 'Iini', BBoxInitAndStartUSBTimer, 'Isus', USBBBoxIDEVNullProc, 'Ires',
      USBBBoxIDEVNullProc, 'Imak', MakeBBoxUSBMask, 'Iadd', AddUSBBBoxMaskAction, 'ldel', DelUSBBBoxMaskAction, 'Ipol',
      USBBBoxPoll, 'Iflb', USBBBoxFlush, 'Icls', BBoxCloseAndStopUSBTimer, 'Idis', USBBBoxIDEVDisconnect, 'Igds',
      GetUSBBBoxDataString, 'Tcon', ConnectUSBBBoxTimer, 'Tdis', DisconnectUSBBBoxTimer, 'Tstt', USBBBoxTimerStart,
      'Tstp', USBBBoxTimerStop, 'Tget', USBBBoxGetTim, 'Tset', USBBBoxSetTim, 'Ocon', USBBBoxODEVConnect, 'Odcn',
      USBBBoxODEVDisconnect, 'Oini', USBBBoxODEVInit, 'Ocls', USBBBoxODEVClose, 'Ots ', USBBBoxNullProc, 'Ote ',
      USBBBoxNullProc, 'Osus', USBBBoxNullProc, 'Ores', USBBBoxNullProc, 'Oall', USBBBoxODEVAlloc, 'Ofre',
      USBBBoxNullProc, 'Olod', USBBBoxNullProc, 'Ould', USBBBoxNullProc, 'Ospl', USBBBoxSplitStimRefNum, 'Omks',
      USBBBoxMakeStimRefNum, 'Onsa', USBBBoxNewStimOldAttribs, 'Oply', BBoxPlayStimForUSB, 'Oclr',
      BBoxClearStimForUSB, 'SMSG', USBBBoxGetProcRef, 'SMSG', getMsgCodeProc, 'PGPP', getProcParamsProc, 'Bcom',
      bboxOutActionProcUSB, 0);
}

}  // namespace

SInt16 BBoxUSBMain(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    // The caller receives the module's own table, not a copy, so the pointer is good only until
    // the deinit message frees it. Before initialisation it is null.
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = usbMsgTable;
      return 1;
    case kQORXInit:
      InitAllTables(params);
      // The table and the string list are created only when absent, so a repeated init message
      // keeps the existing ones. The status flags below are reset each time.
      if (!usbMsgTable) makeUSBMessageTable();
      if (!USBbboxStringList) USBbboxStringList = LoadStringConstantList("USB BBoxIDEV Strings", 0);
      USBBBoxStatusRec.inited.store(false);
      USBBBoxStatusRec.timrConnected.store(false);
      g_USBBBoxIsTimer.store(false);
      return 1;
    case kQORXDeinit:
      if (USBbboxStringList) FreeStringConstantList(USBbboxStringList);
      USBbboxStringList = nullptr;
      Free(usbMsgTable);
      usbMsgTable = nullptr;
      return 1;
    default:
      return BBoxDCODMainUSB(msg, vers, params);
  }
}

// ---- Experiment attributes and stimulus texts --------------------------------------------------

void GetUSBBBoxExpAttribs(Ptr attribRef) {
  char buffer[kAttribBufferSize];
  // Both settings return to their defaults before the lookup, so an experiment that leaves an
  // attribute out does not inherit the value of the one before. A port text without "Port_B" also
  // leaves 'A'.
  USBBBoxInitValue = 7;
  if (ReadExpAttrib(attribRef, "USBBBoxInitialOutput", buffer)) USBBBoxInitValue = parseUSBBBoxStim(buffer);
  usbbboxPort = 'A';
  if (ReadExpAttrib(attribRef, "USBBBoxPort", buffer) && stristr(buffer, "Port_B")) usbbboxPort = 'B';
}

// The serial box's parser reads the same names and numbers.
SInt32 parseUSBBBoxStim(const char* string) { return parseBBoxStim(string); }

// ---- The action ---------------------------------------------------------------------------

SInt16 USBBBoxAction(const char* commandName, const char* text, const QORXActionParams* actn) {
  SCmdStructure row;
  if (!SearchForUSBBBoxCommandString(commandName, &row)) return 0;
  char decoded[kDataTextSize];
  // The count is at most sizeof decoded - 1, which leaves room for the NUL written at decoded[n].
  // An empty result counts as a failure just like a bad text.
  const SInt32 n = DecodeUSBBBoxData(text, decoded, sizeof decoded);
  if (n <= 0) {
    // The action's own text: the decoded one may be nothing.
    ParseFailed(actn, text);
    return 0;
  }
  decoded[n] = 0;
  const bool serial = std::strcmp(commandName, "SEROUT") == 0;
  const char* rest = decoded;
  const char* end = decoded + n;
  // The body runs at least once. Only "SEROUT" repeats, and it takes up to 6 bytes a turn: 14
  // decoded bytes go out as three commands of 6, 6 and 2 bytes.
  do {
    char bytes[kBBoxUSBPacketSize] = {};
    SDeviceData io{};
    io.f_Data = bytes;
    io.f_Length = row.f_CmdLength;
    // A letter from GetUSBBBoxCommand takes precedence over the value in the command's row, which
    // is used when the letter is zero.
    const char letter = GetUSBBBoxCommand(commandName);
    const UInt32 value = letter ? static_cast<UInt8>(letter) : row.f_Value;
    const char* next;
    if (value == 'S') {
      // By the decoded byte count: the data may hold NUL bytes.
      const size_t count = std::min<size_t>(static_cast<size_t>(end - rest), 6);
      // The first byte tells how many serial bytes follow, so a full command fills 7 bytes of the
      // packet.
      bytes[0] = static_cast<char>(count);
      std::memcpy(bytes + 1, rest, count);
      next = rest + count;
    } else {
      next = SetData(value, rest, &io);
      if (!next) return 0;
    }
    // A failed send ends the action at once; with "SEROUT", the pieces sent before it have already
    // gone out.
    if (USBBBoxComm(commandName, &io) != 0) {
      AssertFailure("!the_Result", __LINE__, "Sources/BBox USB Extension/BBoxUSBMain");
      return 0;
    }
    rest = next;
  } while (serial && rest < end);
  return 1;
}

// ---- The action's data -------------------------------------------------------------------------

void ReverseCString(char* in_Data, SInt32 in_MaxLength) {
  if (!in_Data) return;
  SInt32 n = 0;
  while (n < in_MaxLength && in_Data[n]) ++n;
  for (SInt32 i = 0, j = n - 1; i < j; ++i, --j) std::swap(in_Data[i], in_Data[j]);
}

// Serial data is copied behind its count; for other commands the text is a row of binary digits,
// eight to a data byte with the leftmost as the high bit, except that 'M' reverses each group.
// Digits beyond the command's byte count are ignored, yet the whole text is reported as used.
const char* SetData(UInt32 in_Command, const char* in_Data, SDeviceData* in_BBoxData) {
  auto* out = reinterpret_cast<UInt8*>(in_BBoxData->f_Data);
  const char* text = in_Data ? in_Data : "";
  if (in_Command == 'S') {
    const size_t count = std::min<size_t>(std::strlen(text), 6);
    out[0] = static_cast<UInt8>(count);
    std::memcpy(out + 1, text, count);
    return text + count;
  }
  // The whole text is checked before a data byte is built, so a stray character anywhere, even a
  // blank, refuses the command and leaves 255 in the first byte.
  for (const char* c = text; *c; ++c)
    if (*c != '0' && *c != '1') {
      out[0] = 255;
      return nullptr;
    }
  const SInt32 bytes = in_BBoxData->f_Length < 0 ? 0 : std::min<SInt32>(in_BBoxData->f_Length, 7);
  const size_t length = std::strlen(text);
  // For these four commands a '1' sets its bit; for the others a '0' does. With the text "1",
  // padded to "10000000", 'X' gives 0x80, 'M' gives 0x01 after its reversal, and a command outside
  // this list gives 0x7F.
  const bool setsOnOne = in_Command == 'M' || in_Command == 'X' || in_Command == '^' || in_Command == 'x';
  for (SInt32 b = 0; b < bytes; ++b) {
    // Missing digits count as '0', so a short or empty text still fills each byte: an empty one
    // gives 0x00 for the commands that set on '1' and 0xFF for the rest.
    char group[9] = "00000000";
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = static_cast<size_t>(b) * 8 + i;
      if (at < length) group[i] = text[at];
    }
    if (in_Command == 'M') ReverseCString(group, 8);
    UInt8 value = 0;
    // The box's lines are active low: a '1' asks for a line on.
    for (int i = 0; i < 8; ++i)
      if ((group[i] == '1') == setsOnOne) value = static_cast<UInt8>(value | 0x80 >> i);
    out[b] = value;
  }
  return text + length;
}

// The scan switches between plain characters and hexadecimal sections at each single backslash.
// The text A\0D0A\B gives four bytes: 'A', 0x0D, 0x0A and 'B'. The output is not terminated here;
// the caller does that from the count.
SInt32 DecodeUSBBBoxData(const char* text, char* out, SInt32 size) {
  if (!text || !out || size <= 0) return -1;
  SInt32 n = 0;
  bool inSection = false;
  for (const char* c = text; *c; ++c) {
    // One byte stays free for the caller's NUL, and a text that would need it is refused rather
    // than cut.
    if (n >= size - 1) return -1;
    if (!inSection) {
      if (*c != '\\') {
        out[n++] = *c;
      } else if (c[1] == '\\') {
        out[n++] = '\\';
        ++c;
      } else {
        inSection = true;
      }
      continue;
    }
    if (*c == '\\') {
      inSection = false;
      continue;
    }
    // The second digit is looked at only if the first is one, so the test never reads past the
    // terminator. An odd digit at the end of a section is refused, since the backslash or NUL
    // after it is no digit.
    if (!std::isxdigit(static_cast<unsigned char>(c[0])) || !std::isxdigit(static_cast<unsigned char>(c[1])))
      return -1;
    const char pair[3] = {c[0], c[1], 0};
    out[n++] = static_cast<char>(std::strtol(pair, nullptr, 16));
    ++c;
  }
  return n;
}
