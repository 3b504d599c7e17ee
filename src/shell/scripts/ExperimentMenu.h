// The experiment menu (menu 251, the submenu "Change") and bringing a
// project's experiment list in line with the current script after it was
// edited.
#pragma once

#include "platform/menus/Menu.h"

constexpr SInt16 kExperimentMenuID = 251;

// Menu 251 from the list's active records (project) or from the script's
// experiments entry; null when the script has none.
MenuHandle MakeExpMenu();
MenuHandle MakeExpMenuForScript();
// Records `which` (1-based) in 'CUR#' 401 of a project's home file.
void NewSetCurExp(short which);
// Brings the list in line with the current script's experiments entry:
// every reference token keeps or gets its record, records without a token
// go. 1 unchanged or the current script still has experiments; 0 without
// an experiments entry or when none is left.
short UpdateExperimentEntries();
