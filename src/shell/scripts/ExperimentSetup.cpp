// Making the loaded script or project current (see the header).
#include "shell/scripts/ExperimentSetup.h"

#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/console/Console.h"
#include "shell/events/EventLoop.h"
#include "shell/log/LogFile.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/Autoload.h"
#include "shell/scripts/ExperimentChange.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/ScriptResources.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/scripts/ScriptsDialog.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

ScriptRec* loadedScript = nullptr;
short untitledScript = 0;

namespace {

constexpr SInt32 kScriptZoneSize = 80000;
constexpr SInt16 kCurrentID = 401;

EntryRef* ExperimentsEntry() {
  char keyword[256];
  nstrcpy(keyword, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments"), sizeof keyword);
  return LocateEntry(keyword);
}

// The watch `ZYMInitialize` set up; a back-out on the way ends it early.
// Counted apart, so that ending it never takes another caller's watch (and
// its cancel procedure) off the stack.
int initWatch = 0;
void StartWatch() {
  SetUpWatchCursor();
  ++initWatch;
}
void EndWatch() {
  if (initWatch <= 0) return;
  --initWatch;
  EndWatchCursor();
}

void CloseLoadedScript() {
  // The script's menus hold references into it: they go first, the
  // experiment menu with them, as it is the script's too.
  if (loadedScript) {
    ClearMenus();
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    CloseScript(loadedScript);
  }
  loadedScript = nullptr;
  untitledScript = 0;
}

// 'CUR#' 401: the 0-based menu position kept in the project.
short RememberedPosition() {
  Handle rec = GetAResource('CUR#', kCurrentID);
  if (!rec) return 0;
  short pos = 0;
  if (GetHandleSize(rec) >= 2)
    pos = static_cast<short>((static_cast<UInt8>((*rec)[0]) << 8) | static_cast<UInt8>((*rec)[1]));
  ReleaseResource(rec);
  return pos;
}

// A project's script is located with the project's folder as the default.
SInt16 FindProjectScript(SInt16 id) {
  const SInt16 savedVolume = defaultVRefNum;
  const SInt32 savedDir = defaultProjectDir;
  defaultVRefNum = projectVRefNum;
  defaultProjectDir = projectDirID;
  const SInt16 found = FigureConfigFile(id, &ConfigFile);
  defaultVRefNum = savedVolume;
  defaultProjectDir = savedDir;
  return found;
}

// Reads `ConfigFile` until it opens; on failure backs out and answers 0.
bool ReadScript() {
  for (;;) {
    ConfigErr = 0;
    FileRec file = ConfigFile;
    loadedScript = OpenScript(&file, kScriptZoneSize);
    if (loadedScript) return true;
    const SInt16 err = ConfigErr;
    if (loadedState == project_loaded && err == ScriptNotFound && UpdateConfigLocation(nullptr, &ConfigFile) != -1)
      continue;
    // The project is reopened only after the scripts dialog was completed;
    // the dialog gives no answer yet, so it counts as cancelled (a reopen of
    // an unchanged project would fail the same way for ever).
    const bool reopen = false;
    if (loadedState == project_loaded && !backUpCurrent &&
        CautionWithIcon(ConstantString(ZYM_SHELL_MESSAGES, __sgm_changq, "Change the project's scripts?"), -2) == 1) {
      DoScriptsDialog(0, 1);
    }
    // The script that would not read is shown in an editor window.
    if (err != ScriptNotFound) autoOpenFile = ConfigFile;
    FileRec project = ProjectFile;
    BackOut(reopen ? 0 : 1);
    if (reopen) OpenAProject(&project);
    return false;
  }
}

void SetUpEmptyScript() {
  // A project without experiments keeps its empty menu.
  if (MenuHandle menu = loadedState == none_loaded ? GetMenuHandle(kExperimentMenuID) : nullptr) {
    DeleteMenu(kExperimentMenuID);
    DisposeMenu(menu);
  }
  ConfigFile = FileRec{};
  nstrcpy(ConfigFile.name, ConstantString(ZYM_SHELL_MESSAGES, __sgm_nosc, "Untitled Script"), sizeof ConfigFile.name);
  FileRec file = ConfigFile;
  loadedScript = OpenScript(&file, kScriptZoneSize);
  untitledScript = 1;
  configDirty = 0;
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
  SetUpMenus();
  InitAllWindows();
}

// The script may name its own experiment in the experiments entry's
// current attribute; a number outside its experiments falls back to the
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
      if (loadedState == project_loaded) {
        // A number that none of this script's records holds keeps the
        // shell's choice.
        if (const short global = FindLocalExp(given)) {
          CurrentInChange = global;
          toScript = given;
          // Every change of a project's current experiment is kept in it.
          NewSetCurExp(global);
        }
      } else {
        toScript = given;
        CurrentInChange = given;
      }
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

void ZYMInitialize() {
  CloseLoadedScript();
  StartWatch();
  bool haveScript = loadedState == script_loaded;
  short posInScript = 0;
  if (loadedState == project_loaded) {
    MenuHandle menu = MakeExpMenu();
    const short items = menu ? CountMenuItems(menu) : 0;
    if (items > 0) {
      short pos = RememberedPosition();
      if (pos < 0 || pos >= items) pos = 0;
      CurrentInChange = static_cast<short>(pos + 1);
      const SInt32 config = GetExpConfig(CurrentExperimentName());
      CurrentConfigID = static_cast<short>(config & 0xFFFF);
      posInScript = static_cast<short>((config >> 16) & 0xFFFF);
      if (!FindProjectScript(CurrentConfigID)) {
        DeleteMenu(kExperimentMenuID);
        DisposeMenu(menu);
        BackOut(1);
        return;
      }
      haveScript = true;
    }
  }
  if (haveScript) {
    scriptDefaultDirID = ConfigFile.parID;
    SetDefaultPath(ConfigFile.vRefNum);
    if (ConfigFile.parID) defaultProjectDir = ConfigFile.parID;
    if (!ReadScript()) return;
    InitExp(loadedState == project_loaded ? posInScript : CurrentInChange);
  } else {
    SetUpEmptyScript();
  }
  backUpCurrent = 0;
  EndWatch();
}

void InitExp(short toScript) {
  MenuHandle menu = GetMenuHandle(kExperimentMenuID);
  if (!menu && loadedState == script_loaded) {
    menu = MakeExpMenuForScript();
    if (!menu) {
      BackOut(1);
      return;
    }
  }
  const short count = menu ? CountMenuItems(menu) : 0;
  // A choice outside the menu makes the first experiment current.
  if (loadedState == script_loaded && (CurrentInChange < 1 || CurrentInChange > count)) CurrentInChange = 1;
  OpenScriptLog();
  if (!forceCurrentCurrent && !DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_sd, ""))) {
    BackOut(1);
    return;
  }
  if (!GetCurExpEntry(1)) {
    BackOut(1);
    return;
  }
  if (toScript >= 0) {
    if (EntryRef* entry = ExperimentsEntry()) {
      const short local = loadedState == project_loaded ? CountTokens(entry) : count;
      if (loadedState == script_loaded && (toScript < 1 || toScript > count)) toScript = 1;
      RecordInScript(entry, toScript, local);
    }
  }
  // One check mark: the menu may still carry the one of the experiment before.
  menu = GetMenuHandle(kExperimentMenuID);
  for (SInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == CurrentInChange);
  OpenResourcesForScript();
  LogExperimentLoaded(CurrentExperimentName());
  SetUpMenus();
  InitAllWindows();
  DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd, ""));
}

void BackOut(short reinit) {
  EndWatch();
  if (loadedState == project_loaded) {
    if (!backUpCurrent) {
      CloseConsole();
      CloseProjectResource();
      loadedState = none_loaded;
    } else {
      NewSetCurExp(backUpCurrent);
      backUpCurrent = 0;
      reinit = 1;
    }
  } else {
    loadedState = none_loaded;
  }
  CloseUp();
  if (reinit) ZYMInitialize();
}

short InitAllWindows() {
  for (WindowPtr window = FrontWindow(); window;) {
    // Taken first: the procedure may close its own window.
    WindowPtr next = GetNextWindow(window);
    WindowProcRec* rec = WindowProcs(window);
    if (rec && rec->RestoreAfterChange) {
      GrafPtr save;
      PrepareWindA4(window, &save);
      rec->RestoreAfterChange(window);
      RestoreWindA4(save);
    }
    window = next;
  }
  return 1;
}
