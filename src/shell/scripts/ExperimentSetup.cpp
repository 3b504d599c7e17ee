// Setting up the current experiment (see the header).
#include "shell/scripts/ExperimentSetup.h"

#include <cstdio>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/log/LogFile.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace {

EntryRef* ExperimentsEntry() {
  char keyword[256];
  nstrcpy(keyword, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments"), sizeof keyword);
  return LocateEntry(keyword);
}

// The name of the experiment at `which` (1-based) of the entry.
void NameExperiment(EntryRef* entry, short which) {
  currentExperimentName[0] = 0;
  EntryRef* exp = which > 0 ? GetAReferenceWithInfoAndVersions(entry, static_cast<SInt16>(which - 1), nullptr, nullptr)
                            : nullptr;
  if (exp) GetEntryName(currentExperimentName, exp);
}

// The script may name its own experiment in the experiments entry's
// current attribute; a number outside the experiments falls back to the
// first, and the attribute is rewritten with what was chosen.
short RecordInScript(EntryRef* entry, short toScript, short count) {
  const SInt16 savedDisable = disableConfigDirty;
  disableConfigDirty = 1;
  EntryRef* current = LocateOrCreateAttrib(entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cur, "Current"));
  if (current && !forceCurrentCurrent) {
    const char* text = GetATokWithInfoAndVersions(current, 0, nullptr, nullptr);
    short given = 0;
    if (text && std::sscanf(text, GlobalString(sc_NUMBER_READ), &given) == 1 && given != toScript) {
      if (given < 1 || given > count) given = 1;
      toScript = given;
      CurrentInChange = given;
    }
  }
  if (current) {
    char number[16];
    std::snprintf(number, sizeof number, GlobalString(sc_NUMBER_READ), toScript);
    SetOrAddATok(current, 0, number);
  }
  disableConfigDirty = savedDisable;
  return toScript;
}

}  // namespace

short ScriptExperimentCount() {
  EntryRef* entry = ExperimentsEntry();
  return entry ? CountTokens(entry) : static_cast<short>(-1);
}

void BackOut(short reinit) {
  if (loadedState == project_loaded && backUpCurrent) {
    backUpCurrent = 0;
    reinit = 1;
  }
  ReleaseLoaded();
  loadedState = none_loaded;
  if (reinit) ZYMInitialize();
}

void InitExp(short toScript) {
  EntryRef* entry = ExperimentsEntry();
  if (!entry) {
    MsgPrint(ScriptMessage(__cfs_SE), 0,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_eenf, "The script has no experiments entry."), NORMAL_OPTIONS,
             LogFP);
    BackOut(1);
    return;
  }
  const short count = CountTokens(entry);
  if (CurrentInChange < 1 || CurrentInChange > count) CurrentInChange = 1;
  NameExperiment(entry, CurrentInChange);
  OpenScriptLog();
  if (!forceCurrentCurrent) {
    if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_sd, ""))) {
      BackOut(1);
      return;
    }
  }
  if (toScript >= 0) {
    if (toScript < 1 || toScript > count) toScript = 1;
    RecordInScript(entry, toScript, count);
    NameExperiment(entry, CurrentInChange);
  }
  if (!GetCurExpEntry(0)) {
    BackOut(1);
    return;
  }
  LogExperimentLoaded(currentExperimentName);
  DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd, ""));
}
