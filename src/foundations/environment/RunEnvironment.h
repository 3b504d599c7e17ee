// What the machine told about itself and how the current experiment runs
// (`VelmarEnv`): filled at start-up, refreshed by `SysEnvirons`
// (runtime/devices/SysEnvirons.h), its modes set by the run-time for each
// run.
#pragma once

#include "platform/base/Types.h"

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

extern VelmarEnvType VelmarEnv;

// Fills what `VelmarEnv` reports of the machine from the platform: colour
// drawing and the main screen's rectangle.
void FillVelmarEnvFromSystem();
