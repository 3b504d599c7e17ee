// Globals of the application shell that the other subsystems read.
//
// Early form: only the fields the lower subsystems use so far. The shell's
// services that the run-time calls are in ShellServices.h.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

struct OptionRecord {
  short safetyLevel = 3;  // 0 to 3; messages below it are only logged
  short saveExpInfo = 0;        // a compiled experiment file keeps its own experiment information
  short useIMSVolumeRef = 0;    // a compiled file's names resolve on its own volume
  short backgroundTimebar = 0;  // progress displays may run behind; off: memory check after every compile
  short showTrialCount = 0;     // progress texts show the trial count
};

// What the system told about itself at start-up.
struct SysEnvRec {
  short machineType = 0;        // negative on machines with the old keypad arrow codes
  short systemVersion = 0x1040;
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
};

extern FILE* LogFP;           // the open LOG file, or null
extern OptionRecord options;
extern VelmarEnvType VelmarEnv;
extern short ApplicationResource;  // reference number of the application's resource file
extern short break_hit;           // a run was broken; the run window clears it before each run
extern short CurrentInChange;     // 1-based item of the current experiment in the experiment menu; 0 none
extern short run_one_trial_flag;  // the shell runs one trial
