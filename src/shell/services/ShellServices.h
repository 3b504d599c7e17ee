// The shell's services that the experiment run-time, the trials builders
// and the toolkit call: the current experiment's entry, the random seed,
// dialog lists, finding a menu item by its text, the memory check after a
// compile, the run window's defaults and its monitor option.
//
// The current experiment is item `CurrentInChange` of the experiment menu
// (251); `currentExperimentName` keeps its text, and stands in for the menu
// where there is none (a part tested on its own sets it).
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "script/model/ZYMxConfigStructure.h"
// The free-memory check after a compile, which callers reach through here.
#include "shell/events/MemoryCheck.h"
// The run window's defaults and monitor option (`GetDefTrials`,
// `MonitorWasClosed`) and the random seed (`CheckForRandomSeed`).
#include "shell/run/RunWindow.h"
#include "shell/run/StartingRuns.h"

// The text of the experiment menu's item `CurrentInChange` ("" for none).
extern char currentExperimentName[256];
// That text, read from the menu when there is one.
const char* CurrentExperimentName();

// The entry of the current experiment, or null. `checkValid` 1 first
// brings a project's list in line with the script (null when that finds
// no experiment); 0 or more reports a missing entry (`__sgm_ednte` under
// `__cfs_SE`); negative reports nothing.
EntryRef* GetCurExpEntry(SInt16 checkValid);


// Runs the dialog list of the entry `name`: 1 when there is no such entry
// or the list was accepted, 0 when the user cancelled.
SInt16 DoDlogList(const char* name);
// Runs, in order, the dialogs of the entries that the tokens of `entry` (an
// entry or a list attribute) name, or references: 0 as soon as one of them
// is cancelled or at the false word, else 1. The true word is passed over;
// a token that names no entry is reported and ends the list with 1; an
// entry whose dialog is running already is reported and passed over
// (DialogLists.cpp).
SInt16 DlogList(EntryRef* entry);



namespace shell_test {
// Back to no current experiment and no recorded calls.
void ResetShellServices();
// What `GetDefTrials` answers while the run window is closed, in place
// of 1, until the next reset.
void SetDefTrials(SInt16 run, SInt16 practice);
}  // namespace shell_test
