// The standard data file ("StandardData"): its main and message table, the
// three data-filter procedures, the experiment attributes it reads, and
// the checked writing of the file. Output is appended, so successive runs
// accumulate in one file; every row (and every block of header or
// statistics lines) goes to the file descriptor whole or not at all: a
// write that fails or comes up short is cut off again at the row's start,
// so the file never ends in a torn row. The close also syncs, so a row once
// reported is on disk whatever happens to the run or the process after.
#include "runtime/data/StdDFIL.h"

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/environment/DefaultFolder.h"
#include "foundations/environment/LogFile.h"
#include "foundations/files/FieldScan.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"
#include "platform/files/VolumeSpace.h"
#include "platform/text/PascalStrings.h"
#include "runtime/data/DataQueries.h"
#include "runtime/data/DataWriteFailure.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/devices/UsbBoxHooks.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"

using namespace stddfil_strings;
using namespace stddfil_keywords;

namespace {

// StdDFILMain loads the string lists and hands out the table through which the open, data and
// close procedures are called, in that order. The open procedure lets readExpAttribs choose and
// open the file and read the attributes, turns them into switches and variable indexes, and writes
// the header; the data procedure adds a row per record; the close procedure adds the statistics.
// Output is gathered in `pending` and leaves through WritePending, while `temp` is a scratch
// buffer shared by many functions, so its text must be used before the next call that may fill it.
constexpr OSType kDataType = 'TEXT';
constexpr OSType kDefaultCreator = 'vlmr';
constexpr SInt16 kPortFieldFlag = 0x1000;  // the experiment records the button box's port lines
constexpr const char* kUSBBoxName = "USBBBox";
constexpr size_t kHeaderTextSize = 500;
constexpr size_t kAttribTextSize = 1000;
constexpr int kEqualsCount = 55;
constexpr SInt16 kTextStep = 256;

// One flag per optional column or block, set from the DataFields text by SetSwitches and read by
// the headings, the rows and the close procedure alike, so it must not change while a file is
// being written.
struct DataFieldSwitches {
  SInt16 RunLabel, Stimulus, EventTag, PutUpBy, RemovedBy, During, RelativeTo, RespLabel, Onsets,
      SummaryTimingStats, FullTimingStats, NoHeader, TrialStartTime;
};

FileRec data_file = {};
FILE* DataFP = nullptr;
OSType dataFileCreator = kDefaultCreator;
// Null pointers stand for absent attributes; the texts live here.
std::string headerText, runLabelText, fieldsText, variablesText;
// These point into the strings above and go stale when one is refilled, so readExpAttribs sets
// each again right after reading its attribute.
const char* DataHeader = nullptr;
const char* RunLabel = nullptr;
const char* DataFields = nullptr;
const char* DataVariables = nullptr;
std::string DataFieldSeparator = "\t";
std::string DataRecordSeparator = "\r";
DataFieldSwitches data_fields = {};
std::vector<SInt32> vars_to_write;
SInt16 num_conds = 0;
char temp[1024];
// The line being built: a line goes to the file in one write.
std::string pending;

// List 0 holds the messages and headings, list 1 the keywords looked for in DataFields; each count
// bounds the slots that Text and Keyword accept.
char** StdDFILStrings[2] = {nullptr, nullptr};
short stringCounts[2] = {0, 0};
CodeFuncPair* msgTable = nullptr;

int g_failWriteIn = 0;
// Bytes the file may still take before its writes fail; -1 for no limit.
long g_bytesBeforeFailure = -1;
std::string g_openInstead;

// Gives "" instead of null for a missing slot or an unloaded list, so the result can go straight
// into a format or a comparison.
const char* Text(short slot) {
  if (!StdDFILStrings[0] || slot < 0 || slot >= stringCounts[0] || !StdDFILStrings[0][slot]) return "";
  return StdDFILStrings[0][slot];
}

const char* Keyword(short slot) {
  if (!StdDFILStrings[1] || slot < 0 || slot >= stringCounts[1] || !StdDFILStrings[1][slot]) return "";
  return StdDFILStrings[1][slot];
}

// True when the injected fault is due now.
bool InjectedFault() {
  // A value of 3 lets two calls pass and fails the third; it then rests at 0, so the fault comes
  // once.
  if (g_failWriteIn <= 0) return false;
  if (--g_failWriteIn > 0) return false;
  errno = ENOSPC;
  return true;
}

OSErr HostError(int err) { return err == ENOSPC || err == EDQUOT ? dskFulErr : ioErr; }

// One write(2), held to the injected byte limit.
ssize_t WriteSome(int fd, const char* bytes, size_t count) {
  if (g_bytesBeforeFailure >= 0) {
    if (g_bytesBeforeFailure == 0) {
      g_bytesBeforeFailure = -1;  // one failure, as a disk that fills once
      errno = ENOSPC;
      return -1;
    }
    // A write is cut short to use up the limit exactly: with 10 bytes left, a 25-byte line sends
    // 10, and the next call for the other 15 fails.
    if (count > static_cast<size_t>(g_bytesBeforeFailure)) count = static_cast<size_t>(g_bytesBeforeFailure);
    const ssize_t n = ::write(fd, bytes, count);
    if (n > 0) g_bytesBeforeFailure -= n;
    return n;
  }
  return ::write(fd, bytes, count);
}

// `line` appended whole, or the file cut back to where it ended before;
// false (with errno set) when the line could not be written.
bool AppendWhole(const std::string& line) {
  if (InjectedFault()) return false;
  // Stdio's buffer must be empty first, as the line goes straight to the descriptor and would
  // otherwise land ahead of bytes written earlier.
  if (std::fflush(DataFP) != 0) return false;
  const int fd = ::fileno(DataFP);
  const off_t start = ::lseek(fd, 0, SEEK_END);
  if (start < 0) return false;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = WriteSome(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Saved before ftruncate can overwrite errno; a write that takes nothing without an error is
    // reported as a full disk.
    const int err = n < 0 ? errno : ENOSPC;
    // Taking back the part that went out needs no free space; should it
    // fail all the same, the error reported stays the write's.
    if (done > 0 && ::ftruncate(fd, start) != 0) {
    }
    errno = err;
    return false;
  }
  return true;
}

// The pending line out whole; `trial` is the trial whose record it holds,
// 0 for other lines.
void WritePending(SInt16 trial = 0) {
  if (pending.empty()) return;
  std::string line;
  // The line leaves `pending` before anything can fail, so a lost row is not sent again with the
  // next one, even if the error message unwinds.
  line.swap(pending);
  if (!DataFP) return;
  if (AppendWhole(line)) return;
  // Noted before the message, since dataFileError may not return here when the user cancels.
  NoteDataWriteFailure(HostError(errno), trial);
  dataFileError();
}

// A field's text made safe for the table: one holding the separator, a line
// end or a quote goes in double quotes with its quotes doubled, so no text
// can shift the columns; `alwaysQuote` quotes it in any case.
std::string Safe(const char* text, bool alwaysQuote = false) {
  std::string s = text ? text : "";
  // An empty separator must be skipped, because find("") matches at 0 and would quote every field.
  const bool needs = s.find_first_of("\r\n\"") != std::string::npos ||
                     (!DataFieldSeparator.empty() && s.find(DataFieldSeparator) != std::string::npos) ||
                     (!DataRecordSeparator.empty() && s.find(DataRecordSeparator) != std::string::npos);
  if (!needs && !alwaysQuote) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Appends a field as it stands (the devices' joined fields).
void RawField(const std::string& text) {
  pending += text;
  pending += DataFieldSeparator;
}

// For single texts; a field already passed through Safe or joined by the devices belongs in
// RawField, since a second pass would quote the quotes.
void Field(const char* text) { RawField(Safe(text)); }

void NumberField(SInt32 value) {
  std::snprintf(temp, sizeof temp, "%ld", static_cast<long>(value));
  RawField(temp);
}

void Put(const char* text) { pending += text; }

// "%s" with a bound on the result, as the texts come from the script.
void PutFormatted(const char* format, const char* value) {
  std::snprintf(temp, sizeof temp, format, value ? value : "");
  pending += temp;
}

void CloseFileOnCancel(LogicalAddress) { close_cleanup(); }

void TossText(LogicalAddress inf) { tossinfstr(static_cast<infstr>(inf)); }

// The first token of the experiment's attribute, or "" when it has none.
std::string FirstToken(EntryRef* exp, const char* name, bool* present) {
  EntryRef* attrib = exp ? LocateAttrib(exp, name) : nullptr;
  *present = false;
  // `present` tells an absent attribute from one whose token is empty; the separators rely on that
  // difference.
  if (!attrib || CountTokens(attrib) <= 0) return "";
  const char* token = GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr);
  *present = token != nullptr;
  return token ? token : "";
}

// The attribute's values in pretty form, cut to `limit` characters; false
// when there is no such attribute.
bool AttribText(EntryRef* exp, const char* name, size_t limit, std::string* out) {
  EntryRef* attrib = exp ? LocateAttrib(exp, name) : nullptr;
  if (!attrib) return false;
  std::vector<char> buffer(limit + 1, 0);
  EntriesToBufferWithVersions(attrib, buffer.data(), 1, static_cast<SInt32>(buffer.size()), nullptr);
  *out = buffer.data();
  return true;
}

// The entries an attribute refers to, each handed to `each`; false without
// the attribute.
template <typename F>
bool ForEachReferenced(EntryRef* exp, const char* name, F each) {
  EntryRef* attrib = exp ? LocateAttrib(exp, name) : nullptr;
  if (!attrib) return false;
  SInt16 count = 0;
  TokenValue* refs = GetToksAndRefsWithVersions(attrib, &count, nullptr);
  for (SInt16 i = 0; refs && i < count; ++i) {
    EntryRef* entry = nullptr;
    if (refs[i].flags == reference_tok_info) {
      entry = refs[i].result.ref;
    } else if (refs[i].flags == string_tok_info && refs[i].result.string) {
      // A plain name stands for the entry of that name.
      std::string name = refs[i].result.string;
      entry = LocateEntry(name.data());
    }
    // A name that matches no entry is passed over, and the attribute still counts as present.
    if (entry) each(entry);
  }
  if (refs) FreeToks(refs, count);
  return true;
}

// Each entry gives a line "name: text" with at most 500 characters of text, and an empty line ends
// the block. Without the attribute the answer is false, and readExpAttribs then leaves DataHeader
// null.
bool GetDataHeader(EntryRef* exp) {
  headerText.clear();
  const bool present = ForEachReferenced(exp, "DataHeader", [](EntryRef* entry) {
    char name[kEntryNameBufferSize];
    GetEntryName(name, entry);
    std::vector<char> text(kHeaderTextSize + 1, 0);
    EntriesToBufferWithVersions(entry, text.data(), 1, static_cast<SInt32>(text.size()), nullptr);
    headerText += name;
    headerText += ": ";
    headerText += text.data();
    headerText += "\r";
  });
  if (!present) return false;
  headerText += "\r";
  return true;
}

bool GetRunLabel(EntryRef* exp) {
  runLabelText.clear();
  return ForEachReferenced(exp, "RunLabel", [](EntryRef* entry) {
    std::vector<char> text(kHeaderTextSize + 1, 0);
    EntriesToBufferWithVersions(entry, text.data(), 1, static_cast<SInt32>(text.size()), nullptr);
    runLabelText += text.data();
    runLabelText += " ";
  });
}

// Reads a name in "DataFile" as a designation: a bare name need not exist
// yet, as the file is created when it is opened.
bool ResolveDataFile(const std::string& text, FileRec* rec) {
  FileRec found = {};
  const OSErr err = StrToFileRec(&found, text.c_str());
  if (err == noErr || (err == fnfErr && text.find('@') == std::string::npos && found.name[0])) {
    *rec = found;
    return true;
  }
  if (text.find('@') == std::string::npos) return false;
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  return CreateDataFile(rec, copy.data()) != 0;
}

void Report(short header, short icon, const char* text, unsigned short flags) {
  MsgPrint(Text(header), icon, text, flags, LogFP);
}

// The save dialog for a data file; false when the user cancelled and
// nothing unwound.
bool AskForDataFile(EntryRef* exp, DFILParams* params) {
  Str255 prompt, proposed;
  CopyCStringToPascal(Text(SDSAVE), prompt);
  std::snprintf(temp, sizeof temp, Text(SDPROP), params && params->scriptFile ? params->scriptFile : "");
  // A Pascal string holds at most 255 characters, so the C text is cut to that first.
  temp[255] = 0;
  CopyCStringToPascal(temp, proposed);
  NavReplyRecord reply;
  FSSpec chosen;
  if (!PutFile(prompt, &reply, proposed, 0, kPutFileAppends) || NavGetFileSpec(&chosen, &reply) != noErr) {
    if (DoCancelProc) DoCancelProc();
    return false;
  }
  FSSpecToFileRec(&chosen, &data_file);
  DataFP = DataFileOpen1(&data_file, "a+");
  if (!DataFP) {
    std::snprintf(temp, sizeof temp, Text(SDUNOP), data_file.name);
    Report(SDDOE, 2, temp, ALLOW_CANCEL | CANCEL_DEFAULT);
    return false;
  }
  // The choice goes back into the script, so the next run needs no dialog.
  char written[kFileStrSize];
  if (exp && FileRec2Str(written, &data_file, 1) == noErr) {
    if (EntryRef* attrib = LocateOrCreateAttrib(exp, "DataFile")) {
      QuietReads quiet(kQuietCantSetToken);
      SetOrAddATok(attrib, 0, written);
    }
  }
  return true;
}

void SetSwitches() {
  data_fields = {};
  if (!DataFields) return;
  // A plain substring search, so a keyword contained in a longer word also switches on. The test
  // of *word matters because strstr finds "" in any text; with it, a keyword missing from the list
  // stays off.
  auto has = [](const char* word) -> SInt16 { return *word && std::strstr(DataFields, word) ? 1 : 0; };
  data_fields.RunLabel = has(Keyword(RULDFK));
  data_fields.Stimulus = has(Keyword(SDFK));
  data_fields.EventTag = has(Keyword(ETDFK));
  data_fields.PutUpBy = has(Keyword(PUBDFK));
  data_fields.RemovedBy = has(Keyword(RBDFK));
  data_fields.During = has(Keyword(DDFK));
  data_fields.RelativeTo = has(Keyword(RTDFK));
  data_fields.RespLabel = has(Keyword(RLDFK));
  data_fields.Onsets = has(Keyword(ODFK));
  data_fields.SummaryTimingStats = has(Keyword(TSDFK));
  data_fields.FullTimingStats = has(Keyword(FTSDFK));
  data_fields.NoHeader = has(Keyword(NHDFK));
  // Spelled in capitals because readExpAttribs has raised the whole DataFields text to upper case.
  data_fields.TrialStartTime = has("TRIAL_START_TIME");
}

// The names of the active input devices, one blank after each.
std::string DeviceNames() {
  infstr names = newinfstr(kTextStep);
  if (!names) return "";
  // TossText frees the buffer if GetIDEVNames is cancelled; on the normal path it is freed here,
  // after its text has been copied to `out`.
  PushCancelProc(TossText, names);
  std::string out = GetIDEVNames(names);
  PopCancelProc();
  tossinfstr(names);
  return out;
}

bool USBBoxActive() { return DeviceNames().find(kUSBBoxName) != std::string::npos; }

// Decides the heading of the port column and must agree with the two port branches in WriteRecord,
// or headings and rows would differ in their number of columns.
bool WritesPortField() { return (Experiment.Flags & kPortFieldFlag) != 0 || USBBoxActive(); }

// Ends its lines with a fixed \r, not with DataRecordSeparator, which is for the table. `params`
// must not be null.
void WriteHeader(DFILParams* params) {
  pending += "\r\r";
  pending += std::string(80, '*');
  pending += "\r";
  const DateTimeRec& d = params->startDate;
  std::snprintf(temp, sizeof temp, "\r%s started:\t%2hd/%02hd/%02hd  %2hd:%02hd:%02hd",
                ConstantString(ZYM_SHELL_MESSAGES, __sgm_qor, "Mentova"), d.month, d.day,
                static_cast<short>(d.year % 100), d.hour, d.minute, d.second);
  Put(temp);
  PutFormatted("\rScript file:  %s", params->scriptFile);
  PutFormatted("\rRun on:       %s", GetCurMacName());
  std::snprintf(temp, sizeof temp, "\rRandom Seed: \t%ld", static_cast<long>(params->randomSeed));
  Put(temp);
  if (DataHeader) {
    Put("\r\r");
    Put(DataHeader);  // may be longer than `temp`
  }
  if (params->numRests) {
    std::snprintf(temp, sizeof temp, "\rNumber of Trials/Rest Period: %hd", params->numRests);
    Put(temp);
    std::snprintf(temp, sizeof temp, "\rDuration of each Rest Period: %f", static_cast<double>(params->restPeriod));
    Put(temp);
  }
  WritePending();
  err_fflush(DataFP);
}

// The columns must stay in the order WriteRecord uses; a field added to one function needs its
// partner in the other under the same switch.
void WriteHeadings() {
  Put("\rInput devices active: ");
  Put(DeviceNames().c_str());
  char timer[kQORXNameSize + 1] = "";
  GetTimerName(timer);
  Put("\rTiming Device: ");
  Put(timer);
  Put("\r\r");
  Field(Text(SDTRH));
  if (data_fields.RunLabel) Field(Text(SDRH));
  Field(Text(SDCH));
  if (data_fields.TrialStartTime) Field("trial start");
  if (data_fields.Stimulus) Field(Text(SDSH));
  if (data_fields.EventTag) Field(Text(SDEH));
  const struct {
    SInt16 on;
    short heading;
  } events[] = {{data_fields.PutUpBy, SDPUBH},
                {data_fields.RemovedBy, SDRBH},
                {data_fields.During, SDDH},
                {data_fields.RelativeTo, SDRTH}};
  for (const auto& e : events) {
    if (!e.on) continue;
    Field(Text(e.heading));
    if (data_fields.Onsets) Field(Text(SDOH));
  }
  if (data_fields.RespLabel) Field(Text(SDRLH));
  Field(Text(SDTH));
  infstr names = newinfstr(kTextStep);
  if (names) {
    PushCancelProc(TossText, names);
    // The devices' names arrive already joined with the separator; Field would see it inside the
    // text and quote them all as one column.
    RawField(GetIDEVDataFieldNames(DataFieldSeparator.c_str(), names));
    PopCancelProc();
    tossinfstr(names);
  }
  for (SInt32 var : vars_to_write) Field(GetVariableName(var));
  if (WritesPortField()) Field(Text(SDBD));
  printEOR();
  WritePending();
}

void WriteRecord(const DataRecord& r, infstr deviceText) {
  std::snprintf(temp, sizeof temp, "%hd", r.Trial);
  RawField(temp);
  if (data_fields.RunLabel) Field(RunLabel);
  Field(DataGetConditionString(r.Trial));
  if (data_fields.TrialStartTime) NumberField(DataGetRawActualOnset(r.Trial, 0));
  if (data_fields.Stimulus) {
    char stim[kStimStringSize];
    DataGetEventStimString(r.Trial, r.RelativeEvent, stim);
    // A text with a blank is quoted even when the table does not need it. Safe has already run
    // here, so RawField must take the result.
    RawField(Safe(stim, std::strchr(stim, ' ') != nullptr));
  }
  if (data_fields.EventTag) Field(DataGetEventTag(r.Trial, r.RelativeEvent));
  const struct {
    SInt16 on;
    SInt16 event;
  } events[] = {{data_fields.PutUpBy, r.PutUpByEvent},
                {data_fields.RemovedBy, r.RemovedByEvent},
                {data_fields.During, r.DuringEvent},
                {data_fields.RelativeTo, r.RelativeEvent}};
  for (const auto& e : events) {
    if (!e.on) continue;
    // The event may be a special reference, for which DataGetEventName gives a keyword; one that
    // is not an event of the trial gets 0 as its onset.
    Field(DataGetEventName(r.Trial, e.event));
    if (data_fields.Onsets) NumberField(DataGetActualOnset(r.Trial, e.event));
  }
  if (data_fields.RespLabel) Field(DataGetResponseLabel(r.Label));
  if (r.time == 0)
    Field(Text(SDNAK));
  else
    NumberField(r.time);
  RawField(deviceText ? GetIDEVsDataString(r.IDEVdata, DataFieldSeparator.c_str(), deviceText) : "");
  for (SInt32 var : vars_to_write) Field(GetVariableValueAsString(var));
  // The recorded port value wins; where only the active box called for the column, "N/A" holds its
  // place so the row keeps its width.
  if (Experiment.Flags & kPortFieldFlag) {
    char port[32] = "";
    Field(usbBoxHooks.GetPortValue(port) ? port : "N/A");
  } else if (USBBoxActive()) {
    Field("N/A");
  }
  printEOR();
  WritePending(r.Trial);
}

void EqualsLine() {
  Field(std::string(kEqualsCount, '=').c_str());
  printEOR();
}

// `trials` lists every trial of the condition, `counted` only the number that Counted accepts;
// `onsets` and `durations` are sums over the counted ones, indexed by event, and become averages
// only when WriteSummary divides.
struct ConditionStats {
  SInt16 maxEvents = 0;
  std::vector<SInt16> trials;
  std::vector<SInt32> onsets, durations;
  SInt16 counted = 0;
};

// Only trials with the condition's full number of events enter the averages: with 4, 4 and 3
// events the third is left out. maxEvents must therefore be final before this is asked.
bool Counted(SInt16 t, const std::vector<ConditionStats>& stats) {
  const SInt16 c = DataGetConditionNum(t);
  if (c < 0 || c >= static_cast<SInt16>(stats.size())) return false;
  return DataGetTrialStatus(t) != TRIAL_NOT_RUN && DataGetNumEvents(t) == stats[c].maxEvents;
}

// The first trial of the condition with the condition's largest event count.
SInt16 ExampleTrial(const ConditionStats& s) {
  // Its event names label the tables, so it has to cover every event index up to maxEvents.
  for (SInt16 t : s.trials)
    if (DataGetNumEvents(t) == s.maxEvents) return t;
  return s.trials.empty() ? SInt16{0} : s.trials.front();
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

void WriteSummary(const std::vector<ConditionStats>& stats, SInt16 total) {
  EqualsLine();
  Field(Text(SDSTSH));
  printEOR();
  Field(Text(SDCH));
  Field(Text(SDEVH));
  Field(Text(SDAOH));
  Field(Text(SDADH));
  printEOR();
  if (!total) {
    Field(Text(SDNTFM));
    printEOR();
    return;
  }
  for (SInt16 c = 0; c < static_cast<SInt16>(stats.size()); ++c) {
    const ConditionStats& s = stats[c];
    // Also keeps the averages below from dividing by zero.
    if (!s.counted) continue;
    const SInt16 example = ExampleTrial(s);
    const char* condition = OrEmpty(DataGetConditionString(example));
    // Starts at 1 because onsets are measured from event 0, whose own would be 0.
    for (SInt16 e = 1; e < s.maxEvents; ++e) {
      std::snprintf(temp, sizeof temp, "%.200s:", condition);
      Field(temp);
      Field(DataGetEventName(example, e));
      // Whole-number averages: onsets of 500 and 503 give 1003 / 2 = 501.
      NumberField(s.onsets[e] / s.counted);
      NumberField(s.durations[e] / s.counted);
      printEOR();
    }
    Field(Text(SDNTAH));
    std::snprintf(temp, sizeof temp, "%hd", s.counted);
    RawField(temp);
    printEOR();
  }
  Field(Text(SDTTAH));
  std::snprintf(temp, sizeof temp, "%hd", total);
  RawField(temp);
  printEOR();
  Field(Text(SDTTRH));
  std::snprintf(temp, sizeof temp, "%hd", DataGetNumTrials());
  RawField(temp);
  printEOR();
  Field(Text(SDDN));
  printEOR();
  Field("");
  printEOR();
  printEOR();
}

// Unlike the summary, this lists each trial of a condition, also those left out of the averages,
// once at least one was counted.
void WriteFullStats(const std::vector<ConditionStats>& stats, SInt16 total) {
  EqualsLine();
  Field(" FULL TIMING STATISTICS:");
  printEOR();
  if (!total) {
    Field(Text(SDNTFM));
    printEOR();
    return;
  }
  for (SInt16 c = 0; c < static_cast<SInt16>(stats.size()); ++c) {
    const ConditionStats& s = stats[c];
    if (!s.counted) continue;
    const SInt16 example = ExampleTrial(s);
    Field(Text(SDCH));
    Field(DataGetConditionString(example));
    printEOR();
    Field("Trial");
    for (SInt16 e = 0; e < s.maxEvents; ++e) {
      const char* name = OrEmpty(DataGetEventName(example, e));
      std::snprintf(temp, sizeof temp, "%.200s Onset", name);
      Field(temp);
      std::snprintf(temp, sizeof temp, "%.200s Duration", name);
      Field(temp);
    }
    printEOR();
    for (SInt16 t : s.trials) {
      std::snprintf(temp, sizeof temp, "%hd", t);
      RawField(temp);
      // Runs to this trial's own event count, so a shorter trial gives a shorter row under the
      // same headings.
      for (SInt16 e = 0; e < DataGetNumEvents(t); ++e) {
        NumberField(DataGetActualOnset(t, e));
        NumberField(DataGetActualDuration(t, e));
      }
      printEOR();
    }
  }
  Field("Note: EventDurations reflect actual stimulus durations");
  printEOR();
  Field("      only for stimuli that are cleared by EndEvent.");
  printEOR();
  Field("");
  printEOR();
}

// Works in passes: the first sorts the trials by condition and finds each largest event count, so
// that the second can judge trials against it and add up their times. Both tables gather in
// `pending` and are written as one block.
void WriteStatistics() {
  num_conds = DataGetNumConditions();
  std::vector<ConditionStats> stats(num_conds > 0 ? num_conds : 0);
  const SInt16 numTrials = DataGetNumTrials();
  for (SInt16 t = 1; t <= numTrials; ++t) {
    const SInt16 c = DataGetConditionNum(t);
    if (c < 0 || c >= num_conds) continue;
    stats[c].trials.push_back(t);
    if (DataGetNumEvents(t) > stats[c].maxEvents) stats[c].maxEvents = DataGetNumEvents(t);
  }
  for (ConditionStats& s : stats) {
    s.onsets.assign(s.maxEvents > 0 ? s.maxEvents : 0, 0);
    s.durations.assign(s.maxEvents > 0 ? s.maxEvents : 0, 0);
  }
  SInt16 total = 0;
  for (SInt16 t = 1; t <= numTrials; ++t) {
    if (!Counted(t, stats)) continue;
    ConditionStats& s = stats[DataGetConditionNum(t)];
    ++total;
    ++s.counted;
    for (SInt16 e = 1; e < s.maxEvents; ++e) {
      // An event that never started has no onset: it counts as -1, not as
      // minus the trial's start.
      s.onsets[e] += DataGetRawActualOnset(t, e) ? DataGetActualOnset(t, e) : -1;
      s.durations[e] += DataGetActualDuration(t, e);
    }
  }
  if (data_fields.SummaryTimingStats) WriteSummary(stats, total);
  if (data_fields.FullTimingStats) WriteFullStats(stats, total);
  WritePending();
}

SInt16 OpenProcBody(DFILParams* params) {
  num_conds = 0;
  // Comes first, since it opens the file and sets the DataFields and DataVariables that the steps
  // below read.
  readExpAttribs(params);
  PushCancelProc(CloseFileOnCancel, nullptr);
  SetSwitches();
  vars_to_write.clear();
  if (DataVariables) {
    std::string names = DataVariables;
    char* rest = names.data();
    while (rest && *rest) {
      char* name = nullptr;
      rest = TokenParse(rest, "S", &name);
      if (!name || !*name) break;
      const SInt32 var = GetVariableByName(name);
      if (!var) {
        std::snprintf(temp, sizeof temp, Text(SDDVNM), name);
        Report(SDDOE, 0, temp, ALLOW_CANCEL | CANCEL_DEFAULT);
        continue;
      }
      vars_to_write.push_back(var);
    }
  }
  if (!data_fields.NoHeader) {
    WriteHeader(params);
    WriteHeadings();
  }
  err_fflush(DataFP);
  PopCancelProc();
  return 1;
}

void MakeTable() {
  msgTable = CreateFunctionTable(nullptr, kDFILOpen, StdDFILOpenProc, kDFILData, StdDFILDataProc, kDFILClose,
                                 StdDFILCloseProc, 0);
}

}  // namespace

// Reads "name @ folder" into `rec`, answering 1 even for a file that does not exist yet. A folder
// starting with ':' counts from the script's folder: with Disk:exp:scripts, "run1 @ :data" gives
// Disk:exp:scripts:data:run1 and "run1 @ ::data" gives Disk:exp:data:run1; any other is taken as
// written.
SInt16 CreateDataFile(FileRec* rec, char* string) {
  const std::string s = string ? string : "";
  const size_t sep = s.find(" @ ");
  if (sep == std::string::npos || sep < 2) return 0;
  const std::string name = s.substr(0, sep);
  const std::string folder = s.substr(sep + 3);
  std::string path;
  if (folder.size() >= 2 && folder[0] == ':' && folder[1] == ':') {
    // Up from the script's folder once, and once more for each further colon.
    std::string base = g_ScriptPath;
    size_t colons = folder.find_first_not_of(':');
    if (colons == std::string::npos) colons = folder.size();
    if (base.empty()) return 0;
    // ":::x" runs this twice, taking Disk:exp:scripts to Disk; a further colon finds nothing left
    // to cut and the designation is refused.
    for (size_t up = 1; up < colons; ++up) {
      const size_t cut = base.rfind(':');
      if (cut == std::string::npos) return 0;
      base.erase(cut);
    }
    path = base + ":" + folder.substr(colons);
  } else if (!folder.empty() && folder[0] == ':') {
    if (!g_ScriptPath[0]) return 0;
    path = std::string(g_ScriptPath) + folder;
  } else {
    path = folder;
  }
  if (path.empty()) return 0;
  // A second colon would mean one folder up, so one is added only where the path does not end in
  // one.
  if (path.back() != ':') path += ':';
  path += name;
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  HGetVol(nullptr, &vRefNum, &dirID);
  FSSpec spec;
  const OSErr err = MakeFSSpecFromPath(vRefNum, dirID, path, &spec);
  if (err != noErr && err != fnfErr) return 0;
  FSSpecToFileRec(&spec, rec);
  return 1;
}

// A missing file is created first, with its type and creator, so that Fopen finds it; null tells
// the caller that the file could not be resolved, created or opened.
FILE* DataFileOpen1(FileRec* rec, const char* mode) {
  if (!g_openInstead.empty()) return std::fopen(g_openInstead.c_str(), mode);
  FSSpec spec;
  if (FileRecToFSSpec(rec, &spec) != noErr) return nullptr;
  FSSpec file;
  const OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &file);
  if (err == fnfErr) {
    if (FSpCreate(&file, kDefaultCreator, kDataType, -1) != noErr) return nullptr;
  } else if (err != noErr) {
    return nullptr;
  }
  return Fopen(rec, mode);
}

void checkFreeErr(SInt16 err) {
  if (err == noErr) return;
  std::snprintf(temp, sizeof temp, Text(SDVOLE), err);
  Report(SDDOE, 0, temp, ALLOW_CANCEL | CANCEL_DEFAULT);
}

// Low space only brings up a message, and a failed query is reported and then treated as enough
// room.
SInt16 enoughFreeDiskSpace(FileRec* f) {
  FSSpec spec;
  if (FileRecToFSSpec(f, &spec) != noErr) return 1;
  uint64_t free = 0;
  OSErr err = GetVolumeFreeBytes(spec.vRefNum, spec.parID, &free);
  checkFreeErr(err);
  if (err != noErr || free >= kDataVolumeLowBytes) return 1;
  Str255 volume;
  err = GetVolumeName(spec.vRefNum, volume);
  checkFreeErr(err);
  const std::string name = err == noErr ? PStringToString(volume) : std::string();
  std::snprintf(temp, sizeof temp, Text(SDVOLF), name.c_str());
  MsgPrint(Text(SDDOW), 7, temp, ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | RENAME_OK, LogFP, Text(SDCONT));
  return 1;
}

// Tries the DataFile attribute first and falls back on the dialog, which also follows when the
// named file cannot be opened.
void readExpAttribs(DFILParams* params) {
  EntryRef* exp = ExperimentEntry();
  close_cleanup();  // a run that was cancelled may have left its file open
  data_file = {};
  bool present = false;
  const std::string name = FirstToken(exp, "DataFile", &present);
  if (present && !name.empty() && ResolveDataFile(name, &data_file)) {
    enoughFreeDiskSpace(&data_file);
    DataFP = DataFileOpen1(&data_file, "a");
  }
  if (!DataFP) {
    if (present) {
      std::snprintf(temp, sizeof temp, Text(SDOPE), name.c_str());
      Report(SDDOE, 2, temp, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT);
    }
    if (!AskForDataFile(exp, params)) return;
  }
  bool haveCreator = false;
  const std::string creator = FirstToken(exp, "DataFileCreator", &haveCreator);
  dataFileCreator = kDefaultCreator;
  if (haveCreator && !creator.empty()) {
    unsigned char code[4] = {0, 0, 0, 0};
    // A shorter code is filled up with zero bytes: "ab" gives 0x61620000; beyond four characters
    // the rest is ignored.
    std::memcpy(code, creator.data(), creator.size() < 4 ? creator.size() : 4);
    dataFileCreator = static_cast<OSType>(code[0]) << 24 | static_cast<OSType>(code[1]) << 16 |
                      static_cast<OSType>(code[2]) << 8 | code[3];
  }
  // Skipped when a test path is open, because data_file then does not name the file being written.
  if (g_openInstead.empty()) SetFileCreatorAndType(&data_file, dataFileCreator, kDataType);
  if (LogFP) {
    char written[kFileStrSize] = "";
    FileRec2Str(written, &data_file, 0);
    std::fprintf(LogFP, Text(SDLOG), written);
    std::fflush(LogFP);
  }
  DataHeader = GetDataHeader(exp) ? headerText.c_str() : nullptr;
  RunLabel = GetRunLabel(exp) ? runLabelText.c_str() : nullptr;
  DataFields = nullptr;
  if (AttribText(exp, "DataFields", kAttribTextSize, &fieldsText)) {
    for (char& c : fieldsText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DataFields = fieldsText.c_str();
  }
  DataVariables = AttribText(exp, "DataVariables", kAttribTextSize, &variablesText) ? variablesText.c_str() : nullptr;
  bool have = false;
  DataFieldSeparator = FirstToken(exp, "DataFieldSeparator", &have);
  // The default is only for an absent attribute; an empty one is kept and makes the fields run
  // together.
  if (!have) DataFieldSeparator = "\t";
  DataRecordSeparator = FirstToken(exp, "DataRecordSeparator", &have);
  if (!have) DataRecordSeparator = "\r";
}

void printEOR() { pending += DataRecordSeparator; }

void dataFileError() { Report(SDDOE, 0, Text(SDFULL), ALLOW_CANCEL | CANCEL_DEFAULT); }

// Takes part in the fault countdown as AppendWhole does. A failure here is noted with trial 0, as
// it belongs to no single row.
void err_fflush(FILE* f) {
  if (!f) return;
  if (!InjectedFault() && std::fflush(f) == 0 && !std::ferror(f)) return;
  NoteDataWriteFailure(HostError(errno), 0);
  dataFileError();
}

void close_cleanup() {
  // A line not yet sent is dropped here, so anything meant for the file needs its WritePending
  // before.
  pending.clear();
  if (!DataFP) return;
  FILE* f = DataFP;
  // Cleared before the closing calls, so a second call finds nothing to close.
  DataFP = nullptr;
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
}

SInt16 StdDFILOpenProc(SInt16, DFILParams* params) { return OpenProcBody(params); }

// Null or empty input is accepted and writes nothing. The rows go out one by one, so a failure at
// the third leaves the first two in the file.
SInt16 StdDFILDataProc(SInt16 n, DFILParams* params) {
  if (!params || !params->data || n <= 0) return 1;
  PushCancelProc(CloseFileOnCancel, nullptr);
  infstr deviceText = newinfstr(kTextStep);
  // Pushed after the file's procedure and popped before it: the pops must mirror the pushes, or
  // the wrong one would be removed.
  if (deviceText) PushCancelProc(TossText, deviceText);
  for (SInt16 i = 0; i < n; ++i) WriteRecord(params->data[i], deviceText);
  err_fflush(DataFP);
  if (deviceText) {
    PopCancelProc();
    tossinfstr(deviceText);
  }
  PopCancelProc();
  return 1;
}

SInt16 StdDFILCloseProc(SInt16, DFILParams*) {
  PushCancelProc(CloseFileOnCancel, nullptr);
  vars_to_write.clear();
  Field("");
  printEOR();
  WritePending();
  if (data_fields.SummaryTimingStats || data_fields.FullTimingStats) WriteStatistics();
  err_fflush(DataFP);
  // Synced here so that a failure can still be shown, as close_cleanup ignores its results. EINVAL
  // means the descriptor cannot be synced at all, which is not reported as a failed write.
  if (DataFP && ::fsync(::fileno(DataFP)) != 0 && errno != EINVAL) dataFileError();
  PopCancelProc();
  close_cleanup();
  return 1;
}

// Answers 1 for a message it handled, 0 otherwise. A repeated init keeps what is loaded, and
// deinit resets the pointers so that a later init loads again.
SInt16 StdDFILMain(SInt32 msg, SInt16, void* params, SInt32) {
  switch (msg) {
    case kQORXInit:
      if (!msgTable) MakeTable();
      for (int i = 0; i < 2; ++i)
        if (!StdDFILStrings[i]) {
          StdDFILStrings[i] = CountLoadStringConstantList(i ? "StdDFIL Keywords" : "StdDFIL Strings", 0,
                                                          &stringCounts[i]);
          MENTOVA_ASSERT(StdDFILStrings[i] != nullptr);
        }
      return 1;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = msgTable;
      return 1;
    case kQORXDeinit:
      for (int i = 0; i < 2; ++i) {
        if (StdDFILStrings[i]) FreeStringConstantList(StdDFILStrings[i]);
        StdDFILStrings[i] = nullptr;
        stringCounts[i] = 0;
      }
      if (msgTable) Free(msgTable);
      msgTable = nullptr;
      return 1;
    default:
      return 0;
  }
}

// Works before init and after deinit as well, by loading the list for the one call; the text is
// copied before the list is freed.
std::string StdDFILString(short slot) {
  if (StdDFILStrings[0]) return Text(slot);
  short count = 0;
  char** list = CountLoadStringConstantList("StdDFIL Strings", 0, &count);
  std::string text = list && slot >= 0 && slot < count && list[slot] ? list[slot] : "";
  if (list) FreeStringConstantList(list);
  return text;
}

namespace std_dfil_test {
// Set just before an open that writes a header, 3 hits the headings: the header's own write and
// flush are 1 and 2.
void FailNthWrite(int n) { g_failWriteIn = n; }
// 0 fails the very next write, and a negative number lifts the limit.
void FailAfterBytes(long n) { g_bytesBeforeFailure = n; }
void OpenPathInstead(const char* posixPath) { g_openInstead = posixPath ? posixPath : ""; }
}  // namespace std_dfil_test
