// The serial Button Box module: its main entry and message table, the
// string list, the experiment attributes, the "BBoxOut" action and the
// serial-error report.
#include "hardware/bbox/BBoxMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "hardware/bbox/BBoxDCOD.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxODEV.h"
#include "hardware/bbox/BboxIDEV.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/services/ShellServices.h"

// Binds the serial Button Box to the run and turns the texts that describe its output into bit
// words. BBoxMain gives out the table that makeMessageTable builds and holds the module's strings
// from 'INIT' until they are released. For the script action, getMsgCodeProc gives the name its
// code, getProcParamsProc turns the parameters into numbers, and bboxOutActionProc sends those to
// the box. GetBBoxExpAttribs resets and fills the settings globals with the help of parseBBoxStim,
// which relies on search_exclusive to tell a name from its _OFF form.
char** bboxStringList = nullptr;
SInt32 BBoxInitValue = 7;
SInt16 noSecondTest = 0;
char bboxPort = 'A';
CodeFuncPair* msgTable = nullptr;
ZYMList SerialErrorList = nullptr;

namespace {

constexpr SInt32 kBBoxOut = 'Bout';
// ReadExpAttrib is told no size and clears and ends this many bytes, so each buffer handed to it
// must be declared with this constant.
constexpr SInt16 kAttribBufferSize = 1024;

// The action's parameters are read once, at the compile.
struct OutModeName {
  const char* name;
  SInt16 mode;
};
constexpr OutModeName kOutModes[] = {
    {"COPY_MODE", COPY_MODE}, {"ASSERT_MODE", ASSERT_MODE}, {"DEASSERT_MODE", DEASSERT_MODE}, {"XOR_MODE", XOR_MODE}};

// One attribute of the experiment's source into `buffer`, always ended
// inside it; false when the attribute is not given.
bool ReadExpAttrib(Ptr attribRef, const char* name, char* buffer) {
  std::memset(buffer, 0, kAttribBufferSize);
  char lookFor[64];
  std::snprintf(lookFor, sizeof lookFor, "%s", name);
  const SInt16 found = get_attribs(attribRef, 0, lookFor, buffer);
  buffer[kAttribBufferSize - 1] = 0;
  return found != 0;
}

// 'SMSG' reaches this row first; it answers nothing.
SInt16 BBoxGetProcRef(SInt16, void*, SInt32) { return 0; }

SInt16 getMsgCodeProc(SInt16, void* data, SInt32) {
  auto* param = static_cast<GetMsgCodeStruct*>(data);
  if (param->string && stricmp_2(param->string, "BBoxOut") == 0) param->msgCode = kBBoxOut;
  return 0;
}

// Builds a block of two pointers in the layout bboxOutActionProc reads: the first to the value,
// the second to the mode, or null when no mode was written. For the parameters 5 and XOR_MODE the
// block points to 5 and to the value of XOR_MODE.
SInt16 getProcParamsProc(SInt16, void* data, SInt32) {
  auto* actn = static_cast<GetQORXActionParamParams*>(data);
  if (actn->proc != kBBoxOut) {
    AssertFailure("actn->proc == 'Bout'", __LINE__, __FILE__);
    return 0;
  }
  actn->return_params = nullptr;
  if (!actn->paramc || *actn->paramc <= 0) return 0;
  auto* value = reinterpret_cast<SInt16*>(IMSMalloc(sizeof(SInt16)));
  auto* compiled = reinterpret_cast<Ptr*>(IMSMalloc(2 * sizeof(Ptr)));
  if (!value || !compiled) return 0;
  const char* text = GetParamString(actn->params[0]);
  *value = static_cast<SInt16>(std::atoi(text ? text : ""));
  compiled[0] = reinterpret_cast<Ptr>(value);
  compiled[1] = nullptr;
  if (*actn->paramc > 1) {
    auto* mode = reinterpret_cast<SInt16*>(IMSMalloc(sizeof(SInt16)));
    if (!mode) return 0;
    const char* name = GetParamString(actn->params[1]);
    *mode = -1;
    for (const OutModeName& m : kOutModes)
      if (name && stricmp_2(name, m.name) == 0) *mode = m.mode;
    // The -1 set above survives only when no row matched, so a mode in kOutModes must not be
    // negative or it would be replaced by COPY_MODE.
    if (*mode < 0) {
      char text2[256];
      std::snprintf(text2, sizeof text2, "Unknown BBox Output Mode: %.180s. COPY_MODE will be used instead.",
                    name ? name : "");
      MsgPrint("Button Box Warning", 2, text2, ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
      *mode = COPY_MODE;
    }
    compiled[1] = reinterpret_cast<Ptr>(mode);
  }
  actn->return_params = compiled;
  return 1;
}

// Without a value nothing is sent and the answer is 0; a null or absent mode means COPY_MODE. The
// pointers are read as SInt16, the type getProcParamsProc allocates.
SInt16 bboxOutActionProc(SInt16, void* data, SInt32) {
  auto* actn = static_cast<QORXActionParams*>(data);
  if (actn->paramc <= 0 || !actn->params || !actn->params[0]) return 0;
  const SInt16 value = *reinterpret_cast<SInt16*>(actn->params[0]);
  const SInt16 mode = actn->paramc > 1 && actn->params[1] ? *reinterpret_cast<SInt16*>(actn->params[1])
                                                          : static_cast<SInt16>(COPY_MODE);
  return ExOutput(value, mode);
}

// The input device's null rows answer the manager's direct calls; the
// output device's are reached as blocks.
SInt16 BBoxODEVNullProc(SInt16, void*, SInt32) { return 1; }
SInt16 BBoxODEVInit(SInt16, void*, SInt32) { return BBoxInitAndStartTimer(); }
SInt16 BBoxODEVClose(SInt16, void*, SInt32) { return BBoxCloseAndStopTimer(); }

}  // namespace

const char* BBoxString(short which, const char* fallback) {
  if (!bboxStringList || which < 0 || which >= kBBoxStringCount || !bboxStringList[which]) return fallback;
  return bboxStringList[which];
}

// After the leading null the arguments run in pairs of code and procedure up to the final 0, so a
// row must be added or removed as a pair or the later ones shift.
void makeMessageTable() {
  // The input device's rows, the timer's, the output device's, its stimulus
  // rows and the action's; 'SMSG' reaches the empty row first.
  msgTable = CreateFunctionTable(
      nullptr, 'Icnn', BBoxIDEVConnect, 'Iini', BBoxInitAndStartTimer, 'Isus', BBoxIDEVNullProc, 'Ires',
      BBoxIDEVNullProc, 'Imak', MakeBBoxMask, 'Iadd', AddBBoxMaskAction, 'ldel', DelBBoxMaskAction, 'Ipol', BBoxPoll,
      'Iflb', BBoxFlush, 'Icls', BBoxCloseAndStopTimer, 'Idis', BBoxIDEVDisconnect, 'Igds', GetBBoxDataString, 'Tcon',
      ConnectBBoxTimer, 'Tdis', DisconnectBBoxTimer, 'Tstt', BBoxTimerStart, 'Tstp', BBoxTimerStop, 'Tget', GetTim,
      'Tset', SetTim, 'Ocon', BBoxODEVConnect, 'Odcn', BBoxODEVDisconnect, 'Oini', BBoxODEVInit, 'Ocls', BBoxODEVClose,
      'Ots ', BBoxODEVNullProc, 'Ote ', BBoxODEVNullProc, 'Osus', BBoxODEVNullProc, 'Ores', BBoxODEVNullProc, 'Oall',
      BBoxODEVAlloc, 'Ofre', BBoxODEVNullProc, 'Olod', BBoxODEVNullProc, 'Ould', BBoxODEVNullProc, 'Ospl',
      BBoxSplitStimRefNum, 'Omks', BBoxMakeStimRefNum, 'Onsa', BBoxNewStimOldAttribs, 'Oply', BBoxPlayStim, 'Oclr',
      BBoxClearStim, 'SMSG', BBoxGetProcRef, 'SMSG', getMsgCodeProc, 'PGPP', getProcParamsProc, 'Bout',
      bboxOutActionProc, 0);
}

SInt16 BBoxMain(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = msgTable;
      return 1;
    case kQORXInit:
      InitAllTables(params);
      // Table and strings are made only when missing, so a second 'INIT' does not lose the first
      // ones; the two status marks are cleared every time.
      if (!msgTable) makeMessageTable();
      if (!bboxStringList) bboxStringList = LoadStringConstantList("BBoxIDEV Strings", 0);
      BBoxStatusRec.inited.store(false);
      BBoxStatusRec.timrConnected.store(false);
      return 1;
    case kQORXDeinit:
      // Both pointers go back to null: BBoxString then answers with its fallbacks, and a later
      // 'INIT' builds table and list anew instead of keeping freed memory.
      if (bboxStringList) FreeStringConstantList(bboxStringList);
      bboxStringList = nullptr;
      Free(msgTable);
      msgTable = nullptr;
      return 1;
    default:
      return BBoxDCODMain(msg, vers, params);
  }
}

void ExEndWithA4(LogicalAddress) { ExEnd(); }

// ---- Experiment attributes ---------------------------------------------------------------

void GetBBoxExpAttribs(Ptr attribRef) {
  char buffer[kAttribBufferSize];
  BBoxInitValue = 7;
  if (ReadExpAttrib(attribRef, "BBoxInitialOutput", buffer)) BBoxInitValue = parseBBoxStim(buffer);
  noSecondTest = 0;
  if (ReadExpAttrib(attribRef, "Flags", buffer) && stristr(buffer, "BBOX_NO_SECOND_TEST")) noSecondTest = 1;
  bboxPort = 'A';
  if (ReadExpAttrib(attribRef, "BBoxPort", buffer)) {
    // The words printer and modem contain neither letter and need tests of their own. A is tried
    // before B, so a text with both selects 'A', and one that matches nothing keeps the default
    // 'A'.
    if (stristr(buffer, "printer"))
      bboxPort = 'B';
    else if (stristr(buffer, "modem") || stristr(buffer, "A"))
      bboxPort = 'A';
    else if (stristr(buffer, "B"))
      bboxPort = 'B';
  }
}

char* GetBBoxSerialDev(char* buffer, SInt32 size) {
  if (!buffer || size <= 0) return nullptr;
  // Emptied first, so a missing experiment, a missing attribute and an unsuitable token all give
  // the same empty text.
  buffer[0] = 0;
  EntryRef* exp = GetCurExpEntry(1);
  EntryRef* attrib = exp ? LocateAttrib(exp, "BBOXSerialDev") : nullptr;
  if (!attrib) return buffer;
  SInt16 count = 0;
  TokenValue* toks = GetToksWithVersions(attrib, &count, nullptr);
  // Two tokens name no one device: the box is searched for instead.
  if (toks && count == 1 && toks[0].flags != reference_tok_info && toks[0].result.string)
    nstrcpy(buffer, toks[0].result.string, size);
  if (toks) FreeToks(toks, count);
  return buffer;
}

// ---- Texts of lights, lines and buttons -------------------------------------------------------

SInt16 search_exclusive(const char* one, SInt16 one_val, const char* two, SInt16 two_val, const char* in_str) {
  // For LINE4_OFF+LINE4 with the values 0x0008 and 0x0800, the first match starts LINE4_OFF and is
  // passed over, the second stands alone and gives 0x0008; the last search adds 0x0800, so the
  // result is 0x0808.
  SInt16 result = 0;
  const size_t twoLength = std::strlen(two);
  // `one` counts only where it is not the start of `two`, at every place:
  // a second "LINE4_OFF" is no "LINE4".
  for (const char* at = std::strstr(in_str, one); at; at = std::strstr(at + 1, one)) {
    if (std::strncmp(at, two, twoLength) != 0) {
      result = static_cast<SInt16>(result | one_val);
      break;
    }
  }
  if (std::strstr(in_str, two)) result = static_cast<SInt16>(result | two_val);
  return result;
}

// LIGHT1+LINE4_OFF gives 0x0001 and, for n = 4, 1 << 11 = 0x0800, together 0x0801; LIGHT1+2048
// gives the same word. A null string gives 0.
SInt32 parseBBoxStim(const char* string) {
  char text[256];
  nstrcpy(text, string ? string : "", sizeof text);
  // The names searched for are upper case and strstr heeds case, so light1 is found only after
  // this step.
  strupr(text);
  SInt32 word = 0;
  word |= static_cast<UInt16>(search_exclusive("ALL", 0x00FF, "ALL_OFF", static_cast<SInt16>(0xFF00), text));
  word |= static_cast<UInt16>(search_exclusive("LIGHT1", 0x0001, "LIGHT1_OFF", 0x0100, text));
  word |= static_cast<UInt16>(search_exclusive("LIGHT2", 0x0002, "LIGHT2_OFF", 0x0200, text));
  word |= static_cast<UInt16>(search_exclusive("LIGHT3", 0x0004, "LIGHT3_OFF", 0x0400, text));
  for (int n = 1; n <= 8; ++n) {
    char on[8], off[12];
    std::snprintf(on, sizeof on, "LINE%d", n);
    std::snprintf(off, sizeof off, "LINE%d_OFF", n);
    word |= static_cast<UInt16>(
        search_exclusive(on, static_cast<SInt16>(1 << (n - 1)), off, static_cast<SInt16>(1 << (n + 7)), text));
  }
  // Numbers stand alone or follow a name after "+", as the split text
  // writes them.
  for (char* token = std::strtok(text, " \t+"); token; token = std::strtok(nullptr, " \t+"))
    if (isint(token)) word |= std::atoi(token);
  // By now strtok has cut the text into pieces, so a search for names must come before that loop.
  // The mask keeps 16 bits: the number 65537 counts as 1.
  return word & 0xFFFF;
}

// ---- The serial-error report ----------------------------------------------------------------------

void write_serial_errors() {
  // A list that was not made counts as empty: no warning is shown, yet an open log still gets its
  // line with 0 errors.
  const SInt16 count = SerialErrorList ? SerialErrorList->count : 0;
  if (count > 0)
    MsgPrint("Button Box Warning", 7, "There were serial line errors.\r See the log file for details.",
             ALLOW_OK + OK_DEFAULT, LogFP);
  if (!LogFP) return;
  std::fprintf(LogFP, "\t\t\tBBox: There were %d serial errors.\n", count);
  for (SInt16 i = 0; i < count; ++i) {
    const SerErrRec e = *static_cast<SerErrRec*>(GetFromList(SerialErrorList, i));
    std::fprintf(LogFP,
                 "\t\t\t\tError Number:%d\n\t\t\t\t\tError: %s\n\t\t\t\t\tType: %s\n\t\t\t\t\tTrial: %d\n"
                 "\t\t\t\t\tTime (approx.): %ld\n",
                 i + 1, "", e.type == CHECK_INPUT ? "input" : "output", e.trial, static_cast<long>(e.time));
  }
  std::fflush(LogFP);
}
