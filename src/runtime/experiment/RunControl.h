// The run control's positions of the current run and block, and the
// break check of a running trial.
//
// Minimal form until the run control's own work: the counters that the
// predefined variables show, which it will keep current, and
// `CheckForBreak`, which the trial loop calls.
#pragma once

#include "platform/base/Types.h"

extern SInt16 RunStartTrialNum;    // first trial of the current run
extern SInt16 RunNumTrials;        // trials of the current run
extern SInt16 BlockStartTrialNum;  // first trial of the current block
extern SInt16 BlockNumTrials;      // trials of the current block

// Key codes of the break keys.
constexpr UInt8 kCommandKeyCode = 55;
constexpr UInt8 kPeriodKeyCode = 47;

// With Command and period both down, asks whether to go on: the second
// button unwinds the cancel stack and the run ends; the first sets the
// clock back to when the question came up, so its time does not count.
void CheckForBreak();
