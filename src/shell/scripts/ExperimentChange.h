// Changing the current experiment: to another item of the experiment menu
// (within the script only `InitExp` runs again; in a project an
// experiment of another script reads that script, falling back to the
// previous experiment when it fails), by name, after the list changed;
// the save question such a change asks; list positions of the current
// script's experiments; opening a project's script for editing; renaming
// the current experiment.
#pragma once

#include "platform/base/Types.h"

struct EntryRef;

// Makes menu item `which` the current experiment: 1 changed, 0 not (it is
// current already, a window refused to close, or the close list was
// cancelled).
short NewChangeExp(short which);
// Makes the experiment named `name` current, when the script has one.
void ChangeToExpByName(const char* name);
// Before a change to item `newID`: 1 to go on, 0 to stop. Asks to save
// only when a project's change leaves a changed script.
short CheckForSaveCurrent(short newID);
// Rebuilds the menu and keeps the current experiment, or chooses the
// first when it is gone; `reinit` nonzero also sets up the first when the
// current item now stands for another script.
void UpdateExpMenu(short reinit);
// The 1-based list index of the current script's experiment number `local`;
// 0 when none, reported as an internal failure.
short LocalToGlobalExpIndex(short local);
// The same without the report.
short FindLocalExp(short local);
// Opens the script of list record `which` (1-based) in an editor window.
void EditScriptInProject(short which);

// Called before the experiment entry takes its new name.
using BeforeChangeProc = void (*)(EntryRef* entry, const char* oldName, const char* name);
// Renames the current experiment `oldName` to `name` (cut to 39
// characters): in the list, the menu, the experiments entry and the entry
// itself. 1 renamed; 0 when an entry is missing or the name is taken.
short ChangeCurrentInExpList(const char* oldName, const char* name, BeforeChangeProc proc);
