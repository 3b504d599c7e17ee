// Globals of the application shell that the other subsystems read.
//
// Early form: only the fields the lower subsystems use so far.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

struct OptionRecord {
  short safetyLevel = 3;  // 0 to 3; messages below it are only logged
};

// What the system told about itself at start-up.
struct SysEnvRec {
  short machineType = 0;        // negative on machines with the old keypad arrow codes
  short systemVersion = 0x1040;
};

struct VelmarEnvType {
  SysEnvRec theWorld;
  short suspendSys = 0;        // nonzero while the trials are suspended
  char useTempMem = 0;         // 0 none, 1 available, 2 used and not told, 3 told
  char shortTermTempMem = 0;   // nonzero when short-term temporary memory exists
};

extern FILE* LogFP;           // the open LOG file, or null
extern OptionRecord options;
extern VelmarEnvType VelmarEnv;
extern short ApplicationResource;  // reference number of the application's resource file
