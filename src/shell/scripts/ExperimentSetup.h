// Setting up the current experiment of the loaded script (`InitExp`):
// the LOG file, the start dialogs, the experiment number the script
// keeps, the experiment-loaded LOG line and the set-up dialogs; and
// backing out of a failed load (`BackOut`).
//
// Until the experiment menu is built here, the current experiment's name
// is the `CurrentInChange`-th reference of the experiments entry, kept in
// `currentExperimentName` (shell/services/ShellServices.h).
#pragma once

#include "platform/base/Types.h"

// `toScript`: the experiment number to record in the script, negative for
// none.
void InitExp(short toScript);
// Gives up a failed load; `reinit` nonzero then sets up the empty script.
void BackOut(short reinit);
// The number of experiments the loaded script's experiments entry names;
// -1 without an entry.
short ScriptExperimentCount();
