// The compiled experiment file's reader (see the header). Decoding the
// packed items and checking their indices is in ExperimentFileItems.cpp.
#include "runtime/files/CompiledExperimentFile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundations/environment/LoadedState.h"
#include "foundations/environment/LogFile.h"
#include "foundations/environment/UserOptions.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/ShellHooks.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/files/ExperimentFileItems.h"

namespace {

// Set when a refusal could not cancel (no shelter), so the reading stops
// by returning instead.
bool refused = false;

// Bytes from the current position to the end of the file; 0 when the
// file cannot say.
SInt64 BytesLeft(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end > here ? end - here : 0;
}

bool ReadBytes(FILE* f, void* to, SInt64 n) {
  if (n < 0 || n > BytesLeft(f)) return false;
  return n == 0 || std::fread(to, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

bool Read16(FILE* f, SInt16* v) {
  unsigned char b[2];
  if (!ReadBytes(f, b, 2)) return false;
  *v = static_cast<SInt16>((b[0] << 8) | b[1]);
  return true;
}

bool Read32(FILE* f, SInt32* v) {
  unsigned char b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *v = static_cast<SInt32>((UInt32{b[0]} << 24) | (UInt32{b[1]} << 16) | (UInt32{b[2]} << 8) | b[3]);
  return true;
}

const char* ErrorHeader() { return ConstantString(EM_GENERAL_MESSAGES, EMGME, "Experiment Error"); }

// Cancel alone: the reading is abandoned through the cancel stack.
void Abandon(const char* text) {
  refused = true;
  MsgPrint(ErrorHeader(), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
}

void Refuse(const char* what) {
  char text[256];
  std::snprintf(text, sizeof text, "Incorrect IMS file: %s", what);
  Abandon(text);
}

// The list fields of the record that come from the file, in file order.
ZYMList* FileList(ExperimentType& e, int i) {
  ZYMList* order[] = {&e.EventNames,   &e.ConditionNames,  &e.EventRefStrings,   &e.FlagStrings,
                      &e.ParamStrings, &e.ParamIndexLists, &e.FileNames,         &e.KeyMaskArrays,
                      &e.TrialRecs,    &e.Events,          &e.EventRecs,         &e.EventIndexArrays,
                      &e.Actions,      &e.ActionIndexArrays, &e.ResourceFiles};
  return order[i];
}
constexpr int kFileLists = 15;
const char* const kFileListNames[kFileLists] = {
    "EventNames",   "ConditionNames",  "EventRefStrings", "FlagStrings",      "ParamStrings",
    "ParamIndexLists", "FileNames",    "KeyMaskArrays",   "TrialRecs",        "Events",
    "EventRecs",    "EventIndexArrays", "Actions",        "ActionIndexArrays", "ResourceFiles"};

// Holds lists until they are handed on, so a cancel part way leaks none.
struct HeldLists {
  std::vector<ZYMList*> lists;
  ~HeldLists() {
    for (ZYMList* l : lists) {
      if (*l) KillList(*l);
      *l = nullptr;
    }
  }
  void Release() { lists.clear(); }
};

// Ends the watch cursor and restores connecting with defaults on every
// way out, a cancel included.
struct ReadingScope {
  ReadingScope() {
    SetUpWatchCursor();
    ODEVsGetDefaults(0);
  }
  ~ReadingScope() {
    ODEVsGetDefaults(1);
    EndWatchCursor();
  }
};

SInt16 GetShort(const unsigned char* at) { return static_cast<SInt16>((at[0] << 8) | at[1]); }
SInt32 GetLong(const unsigned char* at) {
  return static_cast<SInt32>((UInt32{at[0]} << 24) | (UInt32{at[1]} << 16) | (UInt32{at[2]} << 8) | at[3]);
}

void GetFileRec(const unsigned char* at, FileRec* rec) {
  std::memcpy(rec->name, at, sizeof rec->name);
  rec->name[sizeof rec->name - 1] = 0;
  rec->parID = GetLong(at + 256);
  rec->vRefNum = GetShort(at + 260);
}

void GetDate(const unsigned char* at, DateTimeRec* d) {
  d->year = GetShort(at);
  d->month = GetShort(at + 2);
  d->day = GetShort(at + 4);
  d->hour = GetShort(at + 6);
  d->minute = GetShort(at + 8);
  d->second = GetShort(at + 10);
  d->dayOfWeek = GetShort(at + 12);
}

// The stored record's fields that mean something once read; the list,
// title and separator fields are addresses and are not taken.
void DecodeRecord(const unsigned char* r, ExperimentType* e) {
  e->Flags = GetShort(r);
  e->Status = GetShort(r + 2);
  GetFileRec(r + 80, &e->script_file);
  std::memset(&e->log_file, 0, sizeof e->log_file);
  e->log_file.index = GetShort(r + 342);
  e->instruction_file = GetShort(r + 604);
  e->debrief_file = GetShort(r + 606);
  GetDate(r + 616, &e->StartDate);
  GetDate(r + 630, &e->EndDate);
  e->StartTime = GetLong(r + 644);
  e->EndTime = GetLong(r + 648);
  e->NumRests = GetShort(r + 652);
  e->RestPeriod = GetLong(r + 654);
}

// Connects the named devices in order; false when a name is refused.
bool ConnectNamedDevices(FILE* f) {
  ZYMList names = nullptr;
  ReadListFromDisk(f, &names);
  if (!names) return false;
  std::unique_ptr<ZYMListStruct, void (*)(ZYMList)> held(names, KillList);
  if (refused) return false;
  for (SInt16 i = 0; i < names->count; ++i) {
    const char* name = static_cast<const char*>(GetFromList(names, i));
    if (!name || ODEVNameToRef(name) < 0) {
      Refuse("output device");
      return false;
    }
  }
  return true;
}

// Empty lists of the kinds of the file's lists, in `Experiment` while the
// script's attributes are read into it, so that the file's own lists take
// only what is asked of them; released on every way out.
struct ScratchLists {
  explicit ScratchLists(ExperimentType& file) {
    for (int i = 0; i < kFileLists; ++i) {
      ZYMList l = DuplicateList(*FileList(file, i));
      if (l) ZeroList(l);
      *FileList(Experiment, i) = l;
      if (!l) made = false;
    }
  }
  ~ScratchLists() {
    for (int i = 0; i < kFileLists; ++i) {
      ZYMList* l = FileList(Experiment, i);
      if (*l) KillList(*l);
      *l = nullptr;
    }
  }
  ScratchLists(const ScratchLists&) = delete;
  ScratchLists& operator=(const ScratchLists&) = delete;
  bool made = true;
};

// The current script's title, LOG file, rests and flag text replace the
// file's; the file's trials, events and documents stay. Reading the
// attributes also connects the timer, the input devices and the data
// filters; with no builder bound they connect without defaults.
bool TakeScriptExperimentInfo(ExperimentType* file) {
  ScratchLists scratch(*file);
  if (!scratch.made) {
    Refuse("list memory");
    return false;
  }
  if (!GetExperimentAttribs()) return false;
  file->Title = Experiment.Title;
  file->NumRests = Experiment.NumRests;
  file->RestPeriod = Experiment.RestPeriod;
  const auto* log = Experiment.log_file.index >= 0
                        ? static_cast<const char*>(GetFromList(Experiment.FileNames, Experiment.log_file.index))
                        : nullptr;
  file->log_file.index = log ? AddToZYMList(file->FileNames, log, 1) : SInt16{-1};
  const auto* flags =
      Experiment.Flags >= 0 ? static_cast<const char*>(GetFromList(Experiment.FlagStrings, Experiment.Flags)) : nullptr;
  file->Flags = flags ? AddToZYMList(file->FlagStrings, flags, 1) : SInt16{-1};
  return true;
}

}  // namespace

void read_bin_str(FILE* f, char** s) {
  *s = nullptr;
  SInt16 length = 0;
  if (!Read16(f, &length) || length < 0) return Refuse("title length");
  char* text = IMSMalloc(length + 1);
  if (!text) return Refuse("title memory");
  if (!ReadBytes(f, text, length)) {
    IMSFree(text);
    return Refuse("title");
  }
  text[length] = 0;
  *s = text;
}

void ReadListFromDisk(FILE* f, ZYMList* list) {
  ZYMList expected = *list;
  SInt32 size = 0;
  if (!Read32(f, &size)) return Refuse("list size");
  if (size < 0 || size > BytesLeft(f)) return Refuse("list size");
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!ReadBytes(f, bytes.data(), size)) return Refuse("list");
  const char* failed = nullptr;
  ZYMList restored = RestoreFileList(bytes.data(), size, expected, &failed);
  if (!restored && !failed) failed = "list";
  if (!restored) return Refuse(failed);
  if (expected) KillList(expected);
  *list = restored;
}

ZYMList read_bin_IMS(FILE* f) {
  refused = false;
  ReadingScope scope;
  std::rewind(f);

  SInt32 version = 0;
  if (!Read32(f, &version)) {
    Refuse("version");
    return nullptr;
  }
  if (version != kIMSFileVersion) {
    Abandon("Incorrect IMS Version");
    return nullptr;
  }

  unsigned char record[kIMSRecordBytes];
  if (!ReadBytes(f, record, kIMSRecordBytes)) {
    Refuse("experiment record");
    return nullptr;
  }
  ExperimentType loc = Experiment;
  DecodeRecord(record, &loc);
  read_bin_str(f, &loc.Title);
  if (refused) return nullptr;

  if (!ConnectNamedDevices(f)) return nullptr;

  // The set-up lists tell each archive's kind; each is replaced as read.
  // Each set-up list moves to the local record before its read replaces
  // it, so a cancel part way frees each list once. The trial list is
  // declared first, so that it outlives the holder that may free it.
  ZYMList trials = nullptr;
  HeldLists held;
  for (int i = 0; i < kFileLists; ++i) {
    ZYMList* field = FileList(loc, i);
    *FileList(Experiment, i) = nullptr;
    held.lists.push_back(field);
    if (!*field) {
      Refuse(kFileListNames[i]);
      return nullptr;
    }
    ReadListFromDisk(f, field);
    if (refused) return nullptr;
  }

  const char* bad = CheckExperimentItems(loc, odevs ? odevs->count : 0);
  if (bad) {
    Refuse(bad);
    return nullptr;
  }
  // With no experiment current there is no script to take it from.
  const bool scriptInfo = !options.saveExpInfo && CurrentInChange;
  if (scriptInfo && !TakeScriptExperimentInfo(&loc)) return nullptr;

  // Decoded against an empty list of its kind, and checked before the
  // experiment is initialised, so a refused file opens nothing.
  trials = InitZYMList(sizeof(TrialType), structure, 10);
  held.lists.push_back(&trials);
  if (!trials) {
    Refuse("trial list memory");
    return nullptr;
  }
  ReadListFromDisk(f, &trials);
  if (refused) return nullptr;
  if (const char* badTrial = CheckTrials(trials, loc)) {
    Refuse(badTrial);
    return nullptr;
  }
  // The run is every trial of the file, so only now can "NumRestPeriods"
  // divide it.
  totalTrialsToRun = trials->count;
  if (scriptInfo) loc.NumRests = RestInterval(shellHooks.GetCurExpEntry(0), trials->count);

  // The experiment owns its lists from here; the trial list waits for the
  // initialisation.
  held.Release();
  HeldLists heldTrials;
  heldTrials.lists.push_back(&trials);
  Experiment = loc;
  // `Flags` holds an index in `FlagStrings` again, decoded by the
  // initialisation; the bits then stay for the run.
  experimentFlagsDecoded = 0;
  if (!InitExperiment()) return nullptr;
  heldTrials.Release();
  TrialList = trials;
  ODEVsBinFromDisk(f);
  return TrialList;
}
