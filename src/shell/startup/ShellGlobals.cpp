// The shell's own globals.
#include "shell/startup/ShellGlobals.h"

#include "foundations/files/FileRec.h"

// Gives the shell's shared state the values it holds before start-up runs; -1 in
// `SettingsResource` means no settings file is open.
short looplooploop = 1;
short startingUp = 1;
short MentovaInBackground = 0;
short changeToThisExperiment = 0;
short cancel_autoload = 0;
WindowPtr mandStartDial = nullptr;
UInt32 mandStartTime = 0;
// A second name for `AppDirID`, not a copy: writing either changes both.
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
