// The screen device's system-environment record (least form, see the header).
#include "stimuli/screen/window/ScreenWorld.h"

SysEnvRec& theWorld = VelmarEnv.theWorld;
