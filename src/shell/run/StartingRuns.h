// Every run of the current experiment the program starts itself: the Run
// and Practice commands and the events from other programs (through
// `DoRunItem`), the builder's previews, the run window's Run button and its
// range dialog. It chooses a precompiled file over the script when the
// experiment names one, sets the run environment, opens the experiment in
// the run-time once, hands over the count and first trial, and afterwards
// reports, lists, and keeps or closes the experiment.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/windows/Window.h"
#include "script/model/ZYMxConfigStructure.h"

// Where `RW_RunExp` takes its count from.
enum : short { CONSOLE_COUNT = 0, SCRIPT_COUNT = 1, FIXED_COUNT = 2 };
// Template of the range dialog and its items.
constexpr short kRangeDialog = 535;
enum : short { rwaRun = 1, rwaCancel = 2, rwaFirst = 6, rwaLast = 7, rwaLastRun = 10, rwaLastCompiled = 11, rwaDefault = 12 };

extern UInt32 totalElapsedTime;  // ticks the last run took
extern WindowPtr checkWind;      // the statistics window, or null
extern WindowPtr trialsListWind; // the trials list window, or null

// `mode` 1 runs, 2 practises; a negative mode previews exactly -mode
// practice trials. The result of `RW_RunExp`, or for a precompiled file 1
// (0 when its name does not resolve).
SInt16 ExternRunExp(EntryRef* entry, short mode);
// -1 when the run was broken off, 1 when trials ran, 0 when none ran or
// the experiment would not open. `start` -1 is the run window's next trial.
short RW_RunExp(short fromConsole, short countSource, short fixedCount, short start);
// Ends the interactive sequence: the reset list (or the lists' access
// state reset), the experiment closed, the next trial back to 0.
void RW_DoResetExp(EntryRef* entry);
// Runs a chosen range of trials (dialog 535).
void DoRWa();
// Reads the range dialog's first and last trial (an empty first is the
// next trial, an empty last first - 2, text that is no number keeps the
// value); true when the range holds a trial and starts at 0 or later.
bool ReadRange(DialogPtr dial, short* first, short* last);
// Seeds the script's generator from the experiment's `__sgc_rands`, else
// from the tick count.
void CheckForRandomSeed();
// The statistics of the last run as the report shows them.
void CompileStatsText(infstr inf);
void ReportCompileStats();
void ListTheTrials(short firstTrial, short ran);
short CloseAndCheckZero(WindowPtr window);
short CloseAndTrialsZero(WindowPtr window);
// Enables or disables the run controls and the run-sensitive menus.
void EnableForBuild(short on);
