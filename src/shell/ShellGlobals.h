// Globals of the application shell that the other subsystems read.
//
// Least form: only the fields the lower subsystems use so far, with the
// values a shell that has loaded nothing would hold; the shell's own
// issues fill them at start-up and as scripts and projects come and go.
// The shell's services that the run-time calls are in ShellServices.h.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

// How relative file names are resolved (`options.defPathNames`).
enum : short {
  PATH_FULL = 0,  // full paths only
  PATH_SP = 1,    // the script's folder, then the project's
  PATH_PS = 2,    // the project's folder
  PATH_QOR = 3,   // the application's folder
};

struct OptionRecord {
  short safetyLevel = 3;        // 0 to 3; messages below it are only logged
  short rememWindows = 0;       // nonzero: dialog and window places are remembered
  short defPathNames = PATH_FULL;
  short saveExpInfo = 0;        // a compiled experiment file keeps its own experiment information
  short useIMSVolumeRef = 0;    // a compiled file's names resolve on its own volume
  short backgroundTimebar = 0;  // progress displays may run behind; off: memory check after every compile
  short showTrialCount = 0;     // progress texts show the trial count
};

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
// folder is kept here apart from `defaultProjectDir` (shell/DefaultPaths.h),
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
