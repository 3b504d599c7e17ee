// Making the loaded script or project current: reading the script (for a
// project, the script of the remembered experiment, 'CUR#' 401), setting
// up the current experiment (`InitExp`: LOG file, start dialogs, the
// experiment number the script keeps, the experiment-loaded LOG line, the
// menus), backing out of a failed load, and letting every window catch up
// with a newly read script. With nothing loaded the untitled empty script
// is set up.
#pragma once

#include "platform/base/Types.h"

struct ScriptRec;

// The script read by `ZYMInitialize`, or null.
extern ScriptRec* loadedScript;
// 1 while the loaded script is the empty, untitled one.
extern short untitledScript;

// Makes the loaded script or project current, or sets up the empty script;
// called after every load, revert and re-initialisation.
void ZYMInitialize();
// `toScript`: the experiment number to record in the script, negative for
// none.
void InitExp(short toScript);
// Gives up a failed load; `reinit` nonzero then makes current what is left
// (the project's experiment to fall back to, else the empty script).
void BackOut(short reinit);
// Calls every window's `RestoreAfterChange`, front to back; 1.
short InitAllWindows();
