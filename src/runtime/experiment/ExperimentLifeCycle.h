// The life cycle of an open experiment: opening, runs of trials,
// suspension, end.
//
// Minimal form until the life cycle's own work: the trial list the trial
// loop works on and `ZYM_Init_Trials`, which the builder manager calls
// after building; preparing a trial comes with the preparation work, so
// for now every trial counts as prepared.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// The trial list the trial loop and the per-trial preparation read.
extern ZYMList TrialList;

// Prepares `count` trials of `trials` from `index` (under the timing record
// 'INIT'); the result of the last preparation, 0 when one failed.
SInt16 ZYM_Init_Trials(ZYMList trials, SInt16 index, SInt16 count);
