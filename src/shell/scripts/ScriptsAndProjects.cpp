// Loading and closing scripts (minimal form, see the header).
#include "shell/scripts/ScriptsAndProjects.h"

#include <cstdio>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/read/ScriptFiles.h"
#include "shell/log/LogFile.h"
#include "shell/console/Console.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ExperimentSetup.h"
#include "shell/scripts/SaveQuestion.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

ScriptRec* loadedScript = nullptr;
short untitledScript = 0;

namespace {
constexpr SInt32 kScriptZoneSize = 80000;
}

short OpenAScript(FileRec* file) {
  if (!file) return 0;
  if (loadedState != none_loaded && loadedScript && !CloseScriptOrProject(0)) return 0;
  FileRec rec = *file;
  loadedScript = OpenScript(&rec, kScriptZoneSize);
  if (!loadedScript) {
    loadedState = none_loaded;
    return 0;
  }
  untitledScript = 0;
  loadedState = script_loaded;
  OpenConsole(rec.name);
  return 1;
}

short OpenAProject(FileRec* file) {
  std::snprintf(err_msg, sizeof err_msg, "Projects can't be opened yet: \"%.200s\".", file ? file->name : "");
  MsgPrint(GlobalString(sc_FILE_ERROR), 7, err_msg, NORMAL_OPTIONS, LogFP);
  loadedState = none_loaded;
  return 0;
}

namespace {
// The close dialog lists: 0 when one was cancelled; the second runs only
// after the first was accepted.
short RunCloseDialogs() {
  if (loadedState != script_loaded && !CurrentInChange) return 1;
  if (!loadedScript) return 1;
  if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd2, ""))) return 0;
  return DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cld, "")) ? 1 : 0;
}

}  // namespace

void ReleaseLoaded() {
  CloseLog();
  if (loadedScript) CloseScript(loadedScript);
  loadedScript = nullptr;
  untitledScript = 0;
  loadedState = none_loaded;
  CloseConsole();
}

short CloseScriptOrProject(short) {
  if (!RunCloseDialogs()) return 0;
  // A failed or cancelled save keeps the script and its changes loaded.
  if (loadedScript && configDirty && !CheckForSave(CautionWithCancel)) return 0;
  ReleaseLoaded();
  return 1;
}

void ZYMInitialize() {
  if (loadedState != none_loaded) return;
  untitledScript = 1;
  OpenConsole("Untitled");
}

short NewChangeExp(short which) {
  // Nothing loaded: there is no experiment to set up, the choice is only
  // recorded.
  if (!loadedScript) {
    CurrentInChange = which;
    return 1;
  }
  if (which == CurrentInChange) return 0;
  CloseLog();
  if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd2, ""))) return 0;
  CurrentInChange = which;
  NewSetCurExp(which);
  forceCurrentCurrent = 1;
  InitExp(which);
  forceCurrentCurrent = 0;
  // A failed change must not match the script any more, so the next one
  // reads it afresh.
  if (!CurrentInChange) --CurrentConfigID;
  return 1;
}

short CloseUp() {
  if (!loadedScript) return 0;
  FileRec file = ConfigFile;
  // Reverting drops the changes and reads the same file again.
  ReleaseLoaded();
  OpenAScript(&file);
  return 1;
}

void OpenScriptOrProject() {
  MsgPrint(GlobalString(sc_FILE_ERROR), 7, "Opening a script from a dialog is not available yet.", NORMAL_OPTIONS,
           LogFP);
}

void ReinitScript() {
  if (!loadedScript) return;
  FileRec file = ConfigFile;
  ReleaseLoaded();
  OpenAScript(&file);
}
