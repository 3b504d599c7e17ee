// Loading and closing scripts (minimal form, see the header).
#include "shell/scripts/ScriptsAndProjects.h"

#include <cstdio>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/read/ScriptFiles.h"
#include "shell/scripts/Console.h"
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

short CloseScriptOrProject(short) {
  if (loadedScript) CloseScript(loadedScript);
  loadedScript = nullptr;
  untitledScript = 0;
  loadedState = none_loaded;
  CloseConsole();
  return 1;
}

void ZYMInitialize() {
  if (loadedState != none_loaded) return;
  untitledScript = 1;
  OpenConsole("Untitled");
}

short HandlePassedInFile(FileRec* file, SInt16, short) { return OpenAScript(file); }

void NewChangeExp(short which) { CurrentInChange = which; }

short CloseUp() {
  if (!loadedScript) return 0;
  FileRec file = ConfigFile;
  if (!CloseScriptOrProject(0)) return 0;
  // Reverting reads the same file again.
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
  CloseScriptOrProject(0);
  OpenAScript(&file);
}
