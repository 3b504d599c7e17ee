// Globals of the application shell: the options, the run environment, what
// is loaded, the settings and home resource files, the start-up lists and
// the flags of the event loop. Start-up (shell/startup/Startup.h) fills them; the
// scripts and projects set `loadedState` and the home file as they come
// and go. The shell's services that the run-time calls are in
// ShellServices.h.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// How relative file names are resolved (`options.defPathNames`).
enum : short {
  PATH_FULL = 0,  // full paths only
  PATH_SP = 1,    // the script's folder, then the project's
  PATH_PS = 2,    // the project's folder
  PATH_QOR = 3,   // the application's folder
};

// The user's options, stored as 'OPTN' (132 bytes, big-endian, see
// shell/startup/Options.h). Every field sits at its stored offset, so the record and
// the stored bytes match field for field.
struct OptionRecord {
  short autoSave = 0;            // 1 idle save, 2 save at close and run; -1, -2 off, keeping the mode
  short interactiveEdit = 0;     // the current script's window is live
  SInt32 historicalNUseless = 0;
  short safetyLevel = 3;         // 0 to 3; messages below it are only logged
  short interactiveScroll = 0;
  short imsFileFormat = 0;       // 1 or 2
  char defFileName[32] = {};     // at most 31 characters
  short wrapAround = 0;
  short extraClick = 0;          // a click that brings a back window forward is delivered too
  short trialCountOverride = 0;
  short openNewPage = 0;
  short saveExpInfo = 0;         // a compiled experiment file keeps its own experiment information
  short useIMSVolumeRef = 0;     // a compiled file's names resolve on its own volume
  short shortMenusOn = 0;
  short backgroundTimebar = 0;   // progress displays may run behind; off: memory check after every compile
  short extraOptionE = 0;
  short caseSensitiveSearch = 0;
  short matchWordSearch = 0;
  short switchToEditor = 0;
  short autoTab = 0;
  short typeSuspendTime = 0;     // seconds of typing pause for the loop's idle work
  short builderOn = 0;
  short defPathNames = PATH_FULL;
  short rememWindows = 0;        // nonzero: dialog and window places are remembered
  short sortAlphab = 0;
  short askObjName = 0;
  short extraOption1 = 0;
  short teWrapDefault = 0;
  short showTrialCount = 0;      // progress texts show the trial count
  short tempTimeStep = 0;        // 0 is read as 1
  short showFactors = 0;
  short displayVert = 0;
  short designModeOn = 0;
  short fixedTrashCan = 0;
  short paletteOpen = 0;
  short paletteMagnet = 0;
  short eventsDisplayed = 0;
  short usePalette = 0;
  short hierarchyOpen = 0;
  short nameChangePause = 0;
  short switchToConnect = 0;
  short factorTableOpen = 0;
  short blockStyleIcons = 0;
  short helpSearchText = 0;
  short tableChooserOpen = 0;
  short noQuickChange = 0;
  short standardEditorKeys = 0;
  short extraOption_k = 0;
  short extraOption_l = 0;
  short extraOption_m = 0;
};
constexpr SInt32 kOptionRecordSize = 132;
static_assert(sizeof(OptionRecord) == kOptionRecordSize);

// What the system told about itself: filled at start-up and refreshed by
// `SysEnvirons` (runtime/devices/SysEnvirons.h).
struct SysEnvRec {
  SInt16 environsVersion = 0;
  SInt16 machineType = 0;        // negative on machines with the old keypad arrow codes
  SInt16 systemVersion = 0x1040;
  SInt16 processor = 0;
  Boolean hasFPU = false;
  Boolean hasColorQD = true;     // colour drawing is there
  SInt16 keyBoardType = 0;
  SInt16 atDrvrVersNum = 0;
  SInt16 sysVRefNum = 0;
};

// Bits of `VelmarEnvType::trialMode`.
enum : short {
  IMS_INTERPRETED = 1,  // trials are built during the run
  FULL_RUN = 2,
  MONITOR_EVENTS = 4,   // the monitors stay open during trials
  STEP_EVENTS = 8,      // each monitor refresh waits for a key
};

// Bits of `VelmarEnvType::expMode`; check and practice runs deliver no data.
enum : short {
  RUN_MODE = 1,
  PRACTICE_MODE = 2,
  CHECK_MODE = 4,
  LOAD_CHECK_STIMS = 8,
};

// Values of `VelmarEnvType::suspendSys`.
enum : short {
  SYSTEM_DISABLE = 0,
  SYSTEM_ENABLE = 1,
};

struct VelmarEnvType {
  short IMSsource = 0;  // 0 for an experiment compiled from the script
  short trialMode = 0;  // IMS_INTERPRETED ...
  short expMode = 0;    // RUN_MODE ...
  SysEnvRec theWorld;
  short suspendSys = 0;        // nonzero while the trials are suspended
  char useTempMem = 0;         // 0 none, 1 available, 2 used and not told, 3 told
  char shortTermTempMem = 0;   // nonzero when short-term temporary memory exists
  Rect screen{};               // the main screen, global coordinates
};

// What the shell has loaded (`loadedState`).
enum : short { none_loaded = 0, script_loaded = 1, project_loaded = 2 };

extern FILE* LogFP;           // the open LOG file, or null
extern OptionRecord options;
extern VelmarEnvType VelmarEnv;
extern short ApplicationResource;  // reference number of the application's resource file
// The resource file that keeps window and dialog places: the project file
// while a project is open, else the settings file; -1 while neither is open.
extern short HomeResource;
extern short loadedState;

// A folder is a volume and a folder ID; volume 0 means none. The project's
// folder is kept here apart from `defaultProjectDir` (shell/startup/DefaultPaths.h),
// which is the folder ID of the default folder that file names resolve in.
extern SInt16 AppVRefNum;       // the application's folder
extern SInt32 AppDirID;
extern SInt16 projectVRefNum;   // the open project's folder, 0 when none
extern SInt32 projectDirID;

// Fills what `VelmarEnv` reports of the machine from the platform: colour
// drawing and the main screen's rectangle.
void FillVelmarEnvFromSystem();
extern short break_hit;           // a run was broken; the run window clears it before each run
extern short CurrentInChange;     // 1-based item of the current experiment in the experiment menu; 0 none
extern short run_one_trial_flag;  // the shell runs one trial

// ---- Life cycle and start-up ------------------------------------------------

struct FileRec;
struct ZYMListStruct;
struct InfStrRec;

extern short looplooploop;            // the main loop runs while nonzero
extern short startingUp;              // 1 until the start-up work has run
extern short MentovaInBackground;     // 1 while the application is in the background
// A shell request for the next plain pass of the event loop: a positive
// experiment number, -1 revert, -2 open a script or project, -3 re-initialise.
extern short changeToThisExperiment;
extern short cancel_autoload;         // Option was held during the extensions scan
extern WindowPtr mandStartDial;       // the mandatory start-up message, or null
extern UInt32 mandStartTime;          // ticks when it was shown
extern SInt32& AppParentDirID;        // the application's folder ID (`AppDirID`)

// The settings file, its open resource file (-1 when not open).
extern FileRec SettingsRes;
extern short SettingsResource;

// `autoAppendList`, the script texts appended to every script read, is the
// script reader's (script/read/ScriptFiles.h); start-up fills it.
// Icon codes (resource file in the high half, id in the low half) drawn at
// start-up, and the names of the extensions folder's files.
extern InfStrRec** extension_icons;
extern ZYMListStruct* extension_file_names;

// ---- Making an experiment current --------------------------------------------

// 1 tells `InitExp` to keep the experiment the shell chose: no start
// dialogs and no choice of the script's own.
extern short forceCurrentCurrent;
// In a project, the experiment to go back to when loading another fails.
extern short backUpCurrent;
// In a project, the 'CONF' id of the current experiment's script.
extern short CurrentConfigID;

// ---- Files handed in -----------------------------------------------------------

// A compiled experiment handed in, run at the next plain pass of the event
// loop; `QueuedRunFileType` 0 when none waits.
extern FileRec QueuedRunFile;
extern SInt32 QueuedRunFileType;
// The splash was shown once.
extern short s_bSplashIsShown;

// ---- Scripts and projects ----------------------------------------------------

// The open project file's resource file; -1 while none.
extern short ProjectResource;
