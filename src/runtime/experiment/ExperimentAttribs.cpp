// The experiment's attributes and the connections they name.
#include "runtime/experiment/ExperimentAttribs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/RunFlags.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/ShellHooks.h"
#include "runtime/data/DFILs.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ScriptCounts.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/VarDeclarations.h"
#include "runtime/variables/VarScriptAccess.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"

// The current experiment's script entry is read into `Experiment`, and the timer, input devices
// and data filters it names are connected. Each connection is followed by a cancel entry that
// undoes it if a later step cancels; at the end these entries are dropped and the connections
// stay. Flags and rests are read by a separate routine that can be run again on its own, and it
// uses the trial total, which must be set beforehand.
SInt16 totalTrialsToRun = 0;
SInt16 experimentFlagsDecoded = 0;

namespace {

using var_script::Texts;
using var_script::Token;

constexpr int kFlagTextSize = 400;

const char* Keyword(short slot) { return ConstantString(IMS_KEYWORDS, slot, ""); }

EntryRef* Attr(EntryRef* entry, const char* name) { return entry ? LocateAttrib(entry, name) : nullptr; }

bool FirstToken(EntryRef* entry, const char* name, std::string* out) { return Token(Attr(entry, name), 0, out); }

// These wrappers give the disconnect calls the parameter a cancel procedure must have; it is
// pushed as null and ignored.
void DropTimer(LogicalAddress) { DisconnectTimer(); }
void DropIDEVs(LogicalAddress) { DisconnectIDEVs(); }
void DropDataFilters(LogicalAddress) { CleanUpDataFilters(); }

// Each filter the entry names ("StandardData" when none); a name that
// loads nothing is reported with its name and the opening goes on.
void ConnectDataFilters(EntryRef* entry) { ConnectExperimentDataFilters(entry); }

// The file named by the first token of `name`, added to `FileNames`; -1
// for none.
SInt16 FileIndex(EntryRef* entry, const char* name) {
  std::string file;
  if (!FirstToken(entry, name, &file)) return -1;
  return AddToZYMList(Experiment.FileNames, file.c_str(), 0);
}

void ReadLogName() {
  std::string entryName = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_lf, "");
  // The default stands when the entry is absent, has no first token or has an empty one, so a name
  // is always added to `FileNames`.
  std::string name = kDefaultLogName;
  {
    QuietReads quiet(kQuietEntryNotFound);
    EntryRef* log = entryName.empty() ? nullptr : FindEntry(entryName.data(), 1);
    std::string first;
    if (log && Token(log, 0, &first) && !first.empty()) name = first;
  }
  Experiment.log_file.index = AddToZYMList(Experiment.FileNames, name.c_str(), 1);
}

}  // namespace

void ReinstateAttribs(EntryRef* entry) {
  QuietReads quiet(kQuietAttribNotFound);
  // `Experiment.Flags` is about to become an index in `FlagStrings` again, or -1 for no flags, so
  // earlier decoded bits no longer count.
  experimentFlagsDecoded = 0;
  char flags[kFlagTextSize + 1];
  if (AttribsToBuffer(entry, Keyword(IMSEXFK), flags, sizeof flags)) {
    // The buffer follows each token with a blank.
    for (size_t n = std::strlen(flags); n > 0 && flags[n - 1] == ' ';) flags[--n] = 0;
    Experiment.Flags = AddToZYMList(Experiment.FlagStrings, flags, 0);
  } else {
    Experiment.Flags = -1;
  }

  Experiment.NumRests = RestInterval(entry, totalTrialsToRun);
}

SInt16 RestInterval(EntryRef* entry, SInt16 trialCount) {
  QuietReads quiet(kQuietAttribNotFound);
  std::string text;
  SInt16 count = 0;
  // A direct interval takes precedence: if it is present but cannot be read, the result is 0 and
  // "NumRestPeriods" is not consulted.
  if (FirstToken(entry, Keyword(IMSNRK), &text)) return ReadScriptCount(Keyword(IMSNRK), text.c_str(), &count) ? count : 0;
  if (!FirstToken(entry, "NumRestPeriods", &text)) return 0;
  // Only a positive count of rests divides the run.
  if (!ReadScriptCount("NumRestPeriods", text.c_str(), &count) || count == 0) return 0;
  const int periods = count;
  const int between = periods + 1;
  // Rests split the run into one more stretch than there are rests, and the stretch length is
  // rounded up. With 3 rests, 100 trials give (100 + 3) / 4 = 25 trials between rests, and 10
  // trials give 13 / 4 = 3.
  return static_cast<SInt16>((trialCount + between - 1) / between);
}

SInt16 GetExperimentAttribs() {
  EntryRef* entry = shellHooks.GetCurExpEntry(0);
  QuietReads quiet(kQuietAttribNotFound);
  for (const std::string& file : Texts(Attr(entry, "Resources")))
    AddToZYMList(Experiment.ResourceFiles, file.c_str(), 0);
  ReinstateAttribs(entry);

  if (EntryRef* types = Attr(entry, "ExpTypes")) GetExperimentTypes(types);
  if (EntryRef* variables = Attr(entry, "ExpVariables")) GetExperimentVariables(variables);

  std::string timer;
  // In check mode the script's own timer choice is not read. Otherwise a script without one passes
  // null.
  if (VelmarEnv.expMode & CHECK_MODE)
    ConnectTimer("Macintosh");
  else
    ConnectTimer(FirstToken(entry, Keyword(IMSTDK), &timer) ? timer.c_str() : nullptr);
  // Pushed only once the timer is connected, so a cancel during the device or filter steps
  // disconnects it too.
  PushCancelProc(DropTimer, nullptr);

  const std::vector<std::string> devices = Texts(Attr(entry, Keyword(IMSIDK)));
  for (const std::string& device : devices) ConnectIDEV(device.c_str(), WARN);
  // "When" is connected only if the script names no device; a script with its own list gets just
  // the devices in that list.
  if (devices.empty()) ConnectIDEV("When", WARN);
  PushCancelProc(DropIDEVs, nullptr);

  ConnectDataFilters(entry);
  PushCancelProc(DropDataFilters, nullptr);

  // The title lives in the experiment's zone and goes away with it. If the allocation fails, the
  // title stays null and the opening continues.
  Experiment.Title = IMSMalloc(kTitleLength + 1);
  if (Experiment.Title) {
    std::string title;
    if (!FirstToken(entry, "Title", &title)) title = var_script::EntryName(entry);
    // Longer titles keep their first 255 characters.
    std::strncpy(Experiment.Title, title.c_str(), kTitleLength);
    // `strncpy` writes no closing null when the title fills all the characters it may copy.
    Experiment.Title[kTitleLength] = 0;
  }
  Experiment.script_file = ConfigFile;
  ReadLogName();

  // These values are set before the test, so a single-trial run keeps -1 for both documents and no
  // shortest rest.
  Experiment.instruction_file = Experiment.debrief_file = -1;
  Experiment.RestPeriod = 0;
  if (!run_one_trial_flag) {
    Experiment.instruction_file = FileIndex(entry, "Instructions");
    Experiment.debrief_file = FileIndex(entry, "Debrief");
    std::string rest;
    // `atol` stops at the first character that is not part of a number: "5000 ms" gives 5000, and
    // text without a leading number gives 0, meaning no shortest rest.
    if (FirstToken(entry, Keyword(IMSRPDK), &rest)) Experiment.RestPeriod = static_cast<SInt32>(std::atol(rest.c_str()));
  }

  // One pop for each of the three pushes above. A connection added with its own cancel entry needs
  // another pop here, or that entry would stay on the stack.
  PopCancelProc();
  PopCancelProc();
  PopCancelProc();
  return 1;
}
