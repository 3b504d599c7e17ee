// Opening and closing the loaded script or project, setting up an empty
// script, and a file handed to the program.
//
// A script is read with the script reader and becomes the loaded script;
// closing runs the close dialog lists and the save question and closes the
// LOG file. Still a least form: a project is not opened yet (reported),
// opening a script does not run `InitExp` (ExperimentSetup.h), and a
// revert or re-initialisation reads the file again.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

struct ScriptRec;

// The script read by `OpenAScript`, or null.
extern ScriptRec* loadedScript;
// Set by `ZYMInitialize` while the loaded script is the empty, untitled one.
extern short untitledScript;

// Reads `file` as the script: 1 and `loadedState` script_loaded when read;
// 0 and nothing loaded otherwise.
short OpenAScript(FileRec* file);
// Opens `file` as a project: not supported yet, reported; 0.
short OpenAProject(FileRec* file);
// Closes what is loaded: 1 closed (or nothing was loaded), 0 refused.
// `ask` nonzero would ask about unsaved changes.
short CloseScriptOrProject(short ask);
// Lets go of what is loaded without the close dialogs or the save
// question: the LOG file, the script, the console.
void ReleaseLoaded();
// Sets up the empty, untitled script when nothing is loaded.
void ZYMInitialize();

// The shell requests of the event loop.
// Makes experiment `which` (1-based) of the loaded script current: 0 when
// it already is or the close dialog list was cancelled, else 1. The
// script is not read again; the LOG gets the experiment's line.
short NewChangeExp(short which);
// Closes the script for a revert: 1 when closed.
short CloseUp();
// Asks for a script or project and opens it: not offered yet (reported).
void OpenScriptOrProject();
// Reads the loaded script again.
void ReinitScript();
