// Opening and closing scripts and projects (see the header).
#include "shell/scripts/ScriptsAndProjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/files/FileChoosers.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/files/FinderInfo.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ScriptFiles.h"
#include "shell/about/AboutBox.h"
#include "shell/console/Console.h"
#include "shell/events/EventLoop.h"
#include "shell/log/LogFile.h"
#include "shell/menus/Menus.h"
#include "shell/options/OptionsDialogs.h"
#include "shell/scripts/Autoload.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ExperimentSetup.h"
#include "shell/scripts/FileChoice.h"
#include "shell/scripts/SaveQuestion.h"
#include "shell/scripts/ScriptResources.h"
#include "shell/scripts/ScriptsDialog.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/windows/WindowPrepare.h"

namespace {

// Moves the shell between nothing loaded, a single script and a project. Opening first closes
// whatever is loaded, sets the state and the shared globals, runs the initialisation and then
// looks at the state again, because the initialisation can back out. Closing puts the steps that
// can refuse (dialog lists, windows, the save question) before the state is reset and the script
// freed. The home resource file follows the state: the project's fork while one is loaded, the
// settings file otherwise.
constexpr OSType kTextType = 'TEXT';
constexpr OSType kProjectType = 'SETS';
constexpr UInt8 kShiftKey = 56;
constexpr UInt8 kControlKey = 59;
constexpr size_t kConsoleNameMax = 49;

void MaybeOpenLayout() {
  if (currentIsFactor && options.designModeOn && options.builderOn) shellBuilderHooks.OpenGraphicLayout();
}

// Builds a Pascal string: the length goes in byte 0 and at most 49 characters follow, so longer
// text is cut. "Demo" is stored as 4 and its four letters, without a NUL.
void SetConsoleName(const char* text) {
  const size_t n = std::min(std::strlen(text), kConsoleNameMax);
  ConsoleName[0] = static_cast<unsigned char>(n);
  std::memcpy(ConsoleName + 1, text, n);
}

// The project's fork, opened for reading and writing; -1 when it will
// not open. Opened directly: a project that will not open is the user's
// file to report, not a reason to quit.
SInt16 OpenProjectFork(const FileRec* file) {
  FSSpec spec;
  SInt16 ref = -1;
  if (FileRecToFSSpec(file, &spec) == noErr) ref = FSpOpenResFile(&spec, fsRdWrPerm);
  // A number of 0 counts as a failure too, so the caller need only test for a negative result.
  return ref > 0 ? ref : static_cast<SInt16>(-1);
}

void DisposeExperimentMenu() {
  if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
    // Taken off the menu bar before its memory is freed, since DeleteMenu does not dispose of the
    // menu.
    DeleteMenu(kExperimentMenuID);
    DisposeMenu(menu);
  }
}

// The keys held while a project opens: Shift shows the scripts dialog,
// Control (without Shift) the general options.
void PreRemoveExp() {
  KeyMap keys;
  GetKeys(keys);
  if (IsKeyDownInMap(keys, kShiftKey)) {
    GetExList();
    Handle watch = PauseWatchCursor();
    DoScriptsDialog(0, 1);
    if (watch) RestartWatchCursor(watch);
  } else if (IsKeyDownInMap(keys, kControlKey)) {
    Handle watch = PauseWatchCursor();
    // Saved rather than simply cleared afterwards, so a suspension already in force outlasts the
    // options dialog.
    const SInt16 saved = ScriptReadSuspended;
    ScriptReadSuspended = 1;
    DoGeneralOptions();
    ScriptReadSuspended = saved;
    if (watch) RestartWatchCursor(watch);
  }
  if (splash) UpdateSplash(splash, 0);
}

// 'stup' 0 names the script whose first experiment the project starts with.
void UseStartupScript() {
  Handle rec = GetResource('stup', 0);
  if (!rec) return;
  SInt16 id = 0;
  // The id is two bytes, high byte first: 0x01 0x90 gives 400 on any machine. A shorter resource
  // leaves 0, which means no start-up script.
  if (GetHandleSize(rec) >= 2)
    id = static_cast<SInt16>((static_cast<UInt8>((*rec)[0]) << 8) | static_cast<UInt8>((*rec)[1]));
  ReleaseResource(rec);
  if (!id) return;
  ZYMList list = ExList();
  for (SInt16 i = 0; i < list->count; ++i) {
    if (static_cast<ExpStruct*>(GetFromList(list, i))->confRef == id) {
      // The list is indexed from 0, but the current experiment is set by a position counted from
      // 1.
      NewSetCurExp(static_cast<short>(i + 1));
      return;
    }
  }
}

// Each window bound to the script, or every window, gets `call` once, front
// to back, with its port current; the next window is taken first. A call
// may close other windows besides its own (an editor's close takes the
// hierarchy window with it): then the walk starts again at the front, past
// the windows already called.
template <typename Call>
short ForEachWindow(Call call) {
  std::vector<WindowPtr> called;
  // Passes over windows already called: with A and B called, a restart at A goes on to C, or to
  // null when there is no C, which ends the walk.
  auto pending = [&called](WindowPtr w) {
    while (w && std::find(called.begin(), called.end(), w) != called.end()) w = GetNextWindow(w);
    return w;
  };
  for (WindowPtr window = FrontWindow(); window;) {
    WindowPtr next = GetNextWindow(window);
    if (WindowProcRec* rec = WindowProcs(window)) {
      // Noted before the call, because the window may be gone after it. From then on its pointer
      // is compared but not followed.
      called.push_back(window);
      if (!call(window, rec)) return 0;
      if (next && !IsValidWindowPtr(next)) next = FrontWindow();
    }
    window = pending(next);
  }
  return 1;
}

}  // namespace

short OpenAScript(FileRec* file) {
  if (!file) return 0;
  // Never two loaded at once.
  if (loadedState != none_loaded && !CloseScriptOrProject(0)) return 0;
  FileRec rec = *file;
  loadedState = script_loaded;
  ConfigFile = rec;
  ClearMenus();
  HomeResource = SettingsResource;
  if (HomeResource > 0) GetOptions(HomeResource, 0);
  CurrentInChange = 1;
  forceCurrentCurrent = 0;
  SetDefaultURL(&rec);
  ZYMInitialize();
  // The initialisation may have backed out and left another state; then no console is opened for
  // this file.
  if (loadedState != script_loaded) return 0;
  SetConsoleName(ConstantString(ZYM_SHELL_MESSAGES, __sgm_qor, "Mentova"));
  OpenConsole(rec.name);
  MaybeOpenLayout();
  return 1;
}

void OpenAProject(FileRec* file) {
  if (!file) return;
  if (loadedState != none_loaded && !CloseScriptOrProject(0)) return;
  const FileRec rec = *file;
  projectVRefNum = rec.vRefNum;
  projectDirID = rec.parID;
  loadedState = project_loaded;
  ProjectFile = rec;
  // -1 until the fork is open, so the number of an earlier project is not taken for this one's.
  ProjectResource = -1;
  SetDefaultURL(&rec);
  // The list in memory belongs to the file it was read from.
  ForgetExList();
  ProjectResource = OpenProjectFork(&rec);
  if (ProjectResource < 0) {
    char text[512];
    std::snprintf(text, sizeof text,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_prcno, "Unable to open the project \"%.200s\" (volume %d)."),
                  rec.name, rec.vRefNum);
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, text, NORMAL_OPTIONS, LogFP);
    // The state goes back before the initialisation further down, which then sets up the empty
    // script instead of a project.
    loadedState = none_loaded;
    projectVRefNum = 0;
    projectDirID = 0;
  } else {
    // Switched before anything below works on the home file: the options are read from it, and the
    // scripts dialog edits it.
    HomeResource = ProjectResource;
    GetOptions(HomeResource, 0);
    ClearMenus();
    defaultProjectDir = projectDirID;
    SetDefaultPath(projectVRefNum);
    ReadQorExtensionsFromRF(ProjectResource);
    // Runs before the start-up script is looked up, because the scripts dialog can change which
    // script that is.
    PreRemoveExp();
    UseStartupScript();
  }
  forceCurrentCurrent = 0;
  ZYMInitialize();
  if (loadedState == project_loaded) {
    SetConsoleName(rec.name);
    char title[kConsoleNameMax + 1];
    // SetConsoleName writes no NUL, so the name, already cut to 49 bytes, is copied out and
    // terminated for OpenConsole.
    std::memcpy(title, ConsoleName + 1, ConsoleName[0]);
    title[ConsoleName[0]] = 0;
    OpenConsole(title);
    MaybeOpenLayout();
  } else {
    // Reached both when the fork would not open and when the initialisation backed out of a
    // project that did.
    HomeResource = SettingsResource;
  }
}

void CloseProjectResource() {
  if (ProjectResource > 0) {
    // The modules are let go before their file. If one is still in use the file stays open, but
    // the globals below are reset all the same, so the shell no longer treats it as the loaded
    // project.
    if (CloseQorExtensionsFromRF(ProjectResource)) {
      CloseResFile(ProjectResource);
    } else {
      MsgPrint(GlobalString(sc_FILE_ERROR), 2,
               ConstantString(ZYM_SHELL_MESSAGES, __sgm_sso, "A module of the project is still in use."),
               ALLOW_OK + OK_DEFAULT, LogFP);
    }
  }
  ProjectResource = -1;
  projectVRefNum = 0;
  projectDirID = 0;
  HomeResource = SettingsResource;
  ForgetExList();
}

short CloseWindowsWithScript() {
  return ForEachWindow([](WindowPtr window, WindowProcRec* rec) -> short {
    // Answering 1 for a window that is not bound to the script, or has no close procedure, keeps
    // the walk going.
    if (!rec->closeWithConfig || !rec->CloseProc) return 1;
    GrafPtr save;
    PrepareWindA4(window, &save);
    const short closed = rec->CloseProc(window);
    RestoreWindA4(save);
    return closed;
  });
}

// Only the first step can refuse. After it the remaining windows are prepared for the change, the
// log is closed and the resource files are let go, and none of these stops the close.
short CloseUp() {
  if (!CloseWindowsWithScript()) return 0;
  shellBuilderHooks.DoBuilderScriptClose();
  ForEachWindow([](WindowPtr window, WindowProcRec* rec) -> short {
    if (rec->PrepareForChange) {
      GrafPtr save;
      PrepareWindA4(window, &save);
      rec->PrepareForChange(window);
      RestoreWindA4(save);
    }
    return 1;
  });
  CloseLog();
  CloseResFileList(ResFileList);
  ResFileList = nullptr;
  return 1;
}

short CloseScriptOrProject(short reInit) {
  if (loadedScript && (loadedState == script_loaded || CurrentInChange)) {
    // The second list runs only after the first was accepted.
    if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd2, ""))) return 0;
    if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cld, ""))) return 0;
  }
  // CloseUp walks the windows again further down. Doing it here as well lets a window refuse
  // before the user is asked about saving.
  if (!CloseWindowsWithScript()) return 0;
  // A failed or cancelled save keeps the script and its changes loaded.
  if (loadedScript && configDirty && !CheckForSave(CautionWithCancel)) return 0;
  if (!CloseUp()) return 0;
  CloseConsole();
  HomeResource = SettingsResource;
  // The state is reset before the project file is closed, so the old value is kept to tell whether
  // there is one.
  const short was = loadedState;
  loadedState = none_loaded;
  ClearMenus();
  DisposeExperimentMenu();
  if (was == project_loaded) CloseProjectResource();
  if (loadedScript) CloseScript(loadedScript);
  loadedScript = nullptr;
  untitledScript = 0;
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
  SetDefaultPath(0);
  // Callers that open something next pass 0, since opening runs the initialisation itself.
  if (reInit) ZYMInitialize();
  return 1;
}

short OpenScriptOrProject() {
  FileRec file{};
  if (!FindScriptOrProjectFile(ConstantString(ZYM_SHELL_MESSAGES, __sgm_cps, "Choose a script or project:"), &file))
    return 0;
  // With nothing loaded there is no save question to ask and no script to free, so letting go of
  // windows, log and resource files is enough.
  if (loadedState != none_loaded) {
    g_sLeastSize = 2000;
    if (!CloseScriptOrProject(0)) return 0;
  } else if (!CloseUp()) {
    return 0;
  }
  CleanApplZone();
  // 'TEXT' is opened as a script and any other type as a project.
  if (lastFoundType == kTextType)
    OpenAScript(&file);
  else
    OpenAProject(&file);
  return 1;
}

void ReinitScript() {
  SetUpWatchCursor();
  if (CloseUp()) {
    MenuHandle menu = GetMenuHandle(kExperimentMenuID);
    // Taken out while the menus are cleared and then put back, so the same menu outlives the
    // re-initialisation. InsertMenu's -1 enters it as a submenu rather than on the bar.
    if (menu) DeleteMenu(kExperimentMenuID);
    ClearMenus();
    if (menu) InsertMenu(menu, -1);
    // Holds for this one InitExp; the methods that open a file clear it before they initialise.
    forceCurrentCurrent = 1;
    InitExp(-1);
    forceCurrentCurrent = 0;
  }
  EndWatchCursor();
}
