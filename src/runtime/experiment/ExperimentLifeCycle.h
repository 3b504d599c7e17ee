// The life cycle of an open experiment: opening, runs of trials,
// suspension, end; with the run control's per-trial memory zone and the
// position of the running trial.
//
// Minimal form until the life cycle's own work: the trial list the trial
// loop works on, `ZYM_Init_Trials` (which the builder manager calls after
// building), the trial zone and `tr`. Opening, running, suspending and
// ending come with that work.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "platform/base/Types.h"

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
// Blocks of the trial zone (made on demand); null when it fails.
Ptr TrialMalloc(SInt32 size);
void TrialFree(LogicalAddress ptr);
// Closes and clears the zone when the experiment closes.
void CloseTrialZone();
