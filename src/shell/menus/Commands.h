// Command dispatch: every menu choice and Command key becomes one value
// (menu ID in the high half, item from 1 in the low half) routed through
// `DoCommand`: the front window's `CommandHook` first, then the handler of
// the menu, the builder, or the dialog of the script entry a script menu's
// item stands for. Also the small commands behind the items: saving under
// a new name, switching the LOG, the data file, the experiment's notes.
#pragma once

#include "platform/base/Types.h"

struct EntryRef;

// 0 when the program is to quit, else nonzero.
SInt32 DoCommand(SInt32 mResult);
SInt16 DoFile(SInt16 item);
// The Edit menu's items for the front window.
void DoEdit(SInt16 item);
// The Run menu: 0 when the command is to end the pass.
SInt16 DoTask(SInt16 item);
// Runs the current experiment in run (0) or practice (nonzero) mode; 1.
SInt16 DoRunItem(SInt16 practice);
SInt16 DoUtils(SInt16 item);
void DoWindowsMenu(SInt16 item);
void DoOptionsMenu(SInt16 item);
void DoHelpSectionsMenu(SInt16 item);
// Saves the script under a name the user chooses; with `makeCurrent` the
// new file becomes the script's. 0 when cancelled or the write failed.
SInt16 SaveAsConfig(SInt16 makeCurrent);
void SwitchLog();
// 1 when a data file was chosen for the current experiment.
SInt16 ChangeDataFile(SInt16 reminder);
void ViewDataFile();
void ViewLogFile();
void ExperimentNotes();
// A copy of the script, then the process ends at once.
void CrashSave();
// 0 when the entry's range attribute says no, else 1.
SInt16 RangeCheck(EntryRef* entry);
void DoPrintSetup();
