// Opening and closing the loaded script or project: making a file the
// loaded script or project (the project's resource file, its options and
// modules, the keys held while it opens, its start-up script), choosing
// one, closing what is loaded with its dialog lists and save question,
// letting go of the windows and files bound to the script, and
// re-initialising the current experiment. What happens once a file is
// loaded is ExperimentSetup.h's.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
// The other shell requests' handlers: changing the experiment and making
// a load current.
#include "shell/scripts/ExperimentChange.h"
#include "shell/scripts/ExperimentSetup.h"

// Makes `file` the loaded script: 1 when it is loaded afterwards (the
// read may back out), else 0.
short OpenAScript(FileRec* file);
// Makes `file` the loaded project; its fork that will not open is
// reported (`__sgm_prcno`) and leaves the empty script.
void OpenAProject(FileRec* file);
// Closes what is loaded: 1 closed (or nothing was loaded), 0 refused by a
// close dialog list, a window or the save question. `reInit` nonzero then
// sets up the empty script.
short CloseScriptOrProject(short reInit);
// Closes the windows and files bound to the script: 1, or 0 when a window
// refused.
short CloseUp();
// Asks each window bound to the script to close, front to back: 1, or 0
// at the first refusal.
short CloseWindowsWithScript();
// Closes the open project's resource file (unless a module of it is still
// secured, reported) and makes the settings file the home file again.
void CloseProjectResource();

// The shell requests of the event loop.
// Asks for a script or project and opens it: 1 opened, 0 not.
short OpenScriptOrProject();
// Sets the current experiment up again without reading the script: the
// LOG and the script's resource files are reopened, the start dialogs
// skipped and no number written into the script.
void ReinitScript();
