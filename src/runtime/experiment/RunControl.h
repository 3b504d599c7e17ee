// The run control's positions of the current run and block.
//
// Minimal form until the run control's own work: only the counters that
// the predefined variables show, which it will keep current.
#pragma once

#include "platform/base/Types.h"

extern SInt16 RunStartTrialNum;    // first trial of the current run
extern SInt16 RunNumTrials;        // trials of the current run
extern SInt16 BlockStartTrialNum;  // first trial of the current block
extern SInt16 BlockNumTrials;      // trials of the current block
