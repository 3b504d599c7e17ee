// The shell's globals read by the lower subsystems.
#include "shell/startup/ShellGlobals.h"

#include "foundations/files/FileRec.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/system/Gestalt.h"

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
  VelmarEnv.screen = main ? (**main).gdRect : Rect{};
}
short break_hit = 0;
short CurrentInChange = 0;
short run_one_trial_flag = 0;

short looplooploop = 1;
short startingUp = 1;
short MentovaInBackground = 0;
short changeToThisExperiment = 0;
short cancel_autoload = 0;
WindowPtr mandStartDial = nullptr;
UInt32 mandStartTime = 0;
SInt32& AppParentDirID = AppDirID;
FileRec SettingsRes{};
short SettingsResource = -1;
InfStrRec** extension_icons = nullptr;
ZYMListStruct* extension_file_names = nullptr;

short forceCurrentCurrent = 0;
short backUpCurrent = 0;
short CurrentConfigID = 0;

FileRec QueuedRunFile{};
SInt32 QueuedRunFileType = 0;
short s_bSplashIsShown = 0;
short ProjectResource = -1;
