// Globals of the application shell: its life cycle, the settings file, the
// start-up lists, making an experiment current and the files handed in.
// Start-up (shell/startup/Startup.h) fills them. What the lower subsystems
// share with the shell (the LOG file, the options, the run environment,
// the resource files and folders, what is loaded) is foundations'
// (foundations/environment/), included here for the shell's own files.
// The shell's services that the run-time calls are in ShellServices.h.
#pragma once

#include <cstdio>

#include "foundations/environment/LoadedState.h"
#include "foundations/environment/LogFile.h"
#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/RunFlags.h"
#include "foundations/environment/UserOptions.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// ---- Life cycle and start-up ------------------------------------------------

struct FileRec;
struct ZYMListStruct;
struct InfStrRec;

extern short looplooploop;            // the main loop runs while nonzero
extern short startingUp;              // 1 until the start-up work has run
extern short MentovaInBackground;     // 1 while the application is in the background
// A shell request for the next plain pass of the event loop: a positive
// experiment number, -1 revert, -2 open a script or project, -3 re-initialise.
extern short changeToThisExperiment;
extern short cancel_autoload;         // Option was held during the extensions scan
extern WindowPtr mandStartDial;       // the mandatory start-up message, or null
extern UInt32 mandStartTime;          // ticks when it was shown
extern SInt32& AppParentDirID;        // the application's folder ID (`AppDirID`)

// The settings file, its open resource file (-1 when not open).
extern FileRec SettingsRes;
extern short SettingsResource;

// `autoAppendList`, the script texts appended to every script read, is the
// script reader's (script/read/ScriptFiles.h); start-up fills it.
// Icon codes (resource file in the high half, id in the low half) drawn at
// start-up, and the names of the extensions folder's files.
extern InfStrRec** extension_icons;
extern ZYMListStruct* extension_file_names;

// ---- Making an experiment current --------------------------------------------

// 1 tells `InitExp` to keep the experiment the shell chose: no start
// dialogs and no choice of the script's own.
extern short forceCurrentCurrent;
// In a project, the experiment to go back to when loading another fails.
extern short backUpCurrent;
// In a project, the 'CONF' id of the current experiment's script.
extern short CurrentConfigID;

// ---- Files handed in -----------------------------------------------------------

// A compiled experiment handed in, run at the next plain pass of the event
// loop; `QueuedRunFileType` 0 when none waits.
extern FileRec QueuedRunFile;
extern SInt32 QueuedRunFileType;
// The splash was shown once.
extern short s_bSplashIsShown;
