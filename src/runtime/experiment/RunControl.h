// The run control's positions of the current run and block, and the
// break check of a running trial.
//
// The counters are globals because the predefined variables of the
// variable table point at them; `RunTrials` and `CloseTrials` keep them
// current. The rest of the run control lives beside this file: bringing
// the experiment and its trials up and down, batches and rests in
// RunTrials.h, documents and key polling in Documents.h, suspension in
// runtime/TrialSuspension.h, the trial zone in ExperimentLifeCycle.h.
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
