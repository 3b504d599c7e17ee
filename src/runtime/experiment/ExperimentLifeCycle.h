// The life cycle of an open experiment: opening, runs of trials,
// suspension, end; with the run control's per-trial memory zone and the
// position of the running trial.
//
// Opening is `ZYM_Start_Experiment`; each press of Run is
// `GeneralRunTrials`; `ZYM_End_Experiment` closes it. Compiled files are
// read and run elsewhere and end here too.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/TimeBar.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/textedit/TextEdit.h"
#include "script/model/ZYMxConfigStructure.h"

// Trials whose building waits for the instruction document.
struct ExtrPreCompileRec {
  SInt16 startHere;
  SInt16 count;  // 0: none
  SInt16 addEndTrial;
};
extern ExtrPreCompileRec ExtrPreCompile;
extern SInt16 deleteTextLength;

// Opens the current experiment: lists, builder, attributes and
// connections, the experiment's initialisation. Nonzero when open.
SInt16 ZYM_Start_Experiment();
// One run of `count` trials (-1: as the builder counts) from list index
// `startTrialNum`: the trials started plus any built to catch up; 0 when
// a cancel unwound it.
SInt16 GeneralRunTrials(SInt16 oneAtATime, SInt16 count, SInt16* toIMSB, EntryRef* entry, SInt16 startTrialNum);
SInt16 ZYM_Resume_Experiment(SInt16 get_attribs);
SInt16 ZYM_Run_Trials(ZYMList trials, SInt16 index, SInt16 count);
SInt16 ZYM_Suspend_Experiment();
// Closes the experiment (inside a shelter), then `ReleaseExperiment`; the
// close's result.
SInt16 ZYM_End_Experiment();
// Resource files and trial zone closed, output devices freed and
// disconnected, input devices, timer and data filters disconnected, the
// builder released when the opening loaded it, the compiled experiment
// freed; also what a compiled file's failed reading leaves.
void ReleaseExperiment();
SInt16 ZYM_Experiment_End_Func();
// Builds the deferred trials while the instruction document is up; 0
// when building failed.
SInt16 ZYM_Instruction_Precompile(TEHandle text, DialogPtr dial);
// The progress bar's event procedure while deferred trials are built.
short CheckForKeyToShowTB(TimeBarRec* tb);

// The texts deferred building puts into the instruction document.
inline constexpr char kWhenDoneText[] = "\rClick or hit any key when done...";
inline constexpr char kPleaseWaitText[] = "\rPlease wait...";
inline constexpr char kToBeginText[] = "\rClick or hit any key to begin...";

// The trial list the trial loop and the per-trial preparation read.
extern ZYMList TrialList;
// The running trial's index within the current batch: the trial is item
// `RunStartTrialNum + tr` of `TrialList`.
extern SInt16 tr;

// Prepares `count` trials of `trials` from `index` (under the timing record
// 'INIT', with failed allocations offering Cancel); the result of the last
// preparation, 0 when one failed.
SInt16 ZYM_Init_Trials(ZYMList trials, SInt16 index, SInt16 count);

// ---- The trial zone ------------------------------------------------------------------

// Everything one trial allocates lives here and goes at once when the next
// trial starts, so the trial loop never frees block by block.
extern ExpZoneRec* EM_TrialZone;
constexpr SInt32 kTrialZoneSize = 40000;

// Creates the zone on first use, otherwise empties it at once.
void InitTrialZone();
// Blocks of the trial zone (made on demand); null when it fails. A
// block comes from the reserve of the smallest size that holds it when
// there is one, else from the zone; a freed block goes back to the reserve
// of its size, so a running trial reuses what it frees.
Ptr TrialMalloc(SInt32 size);
void TrialFree(LogicalAddress ptr);
// Puts `count` blocks of `size` bytes into the reserve, so the trial loop
// takes its records without searching the zone. Emptied with the zone.
void TrialReserve(SInt32 size, SInt16 count);
// Blocks TrialMalloc took from the zone itself (not from a reserve) since
// the program started: the difference of two readings is what a stretch
// of a trial allocated.
UInt32 TrialZoneAllocations();
// Closes and clears the zone when the experiment closes.
void CloseTrialZone();
