// The screen device's system-environment record: `VelmarEnv`'s own.
#include "stimuli/screen/window/ScreenWorld.h"

SysEnvRec& theWorld = VelmarEnv.theWorld;
