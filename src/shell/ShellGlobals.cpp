// The shell's globals read by the lower subsystems.
#include "shell/ShellGlobals.h"

#include "platform/graphics/GDevice.h"
#include "platform/system/Gestalt.h"

// Defines the shell's shared variables with their starting values and, on request, reads colour
// support and the main screen's rectangle from the platform into VelmarEnv.
FILE* LogFP = nullptr;
OptionRecord options;
VelmarEnvType VelmarEnv;
short ApplicationResource = -1;
short HomeResource = -1;
short loadedState = none_loaded;
SInt16 AppVRefNum = 0;
SInt32 AppDirID = 0;
SInt16 projectVRefNum = 0;
SInt32 projectDirID = 0;

void FillVelmarEnvFromSystem() {
  SInt32 qdVersion = 0;
  VelmarEnv.theWorld.hasColorQD = Gestalt(gestaltQuickdrawVersion, &qdVersion) == noErr && qdVersion >= 0x0100;
  GDHandle main = GetMainDevice();
  // With no main device the screen becomes an empty rectangle, all zeros.
  VelmarEnv.screen = main ? (**main).gdRect : Rect{};
}
short break_hit = 0;
short CurrentInChange = 0;
short run_one_trial_flag = 0;
