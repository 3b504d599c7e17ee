// The screen device's system-environment record (least form, see the header).
#include "stimuli/screen/ScreenWorld.h"

SysEnvRec& theWorld = VelmarEnv.theWorld;
