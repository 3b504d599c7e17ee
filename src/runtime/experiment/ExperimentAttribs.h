// Reading the experiment entry's attributes into the compiled experiment
// and connecting the timer, the input devices and the data filters it
// names; the flag text and the rest interval are read again before
// every run.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// Set once `Experiment.Flags` holds decoded flag bits rather than an index
// in `FlagStrings` (as after a compiled file was read); `ReinstateAttribs`
// clears it.
extern SInt16 experimentFlagsDecoded;
// The trial count of the current run (what "NumRestPeriods" divides).
extern SInt16 totalTrialsToRun;
// The length that `Experiment.Title` holds, the terminator not counted.
constexpr SInt16 kTitleLength = 255;
// The LOG file's name when the script names none.
inline constexpr char kDefaultLogName[] = "Mentova.log";

// Reads every attribute and connects the modules; 1. A failure unwinds
// the cancel stack after releasing the connections made so far.
SInt16 GetExperimentAttribs();
// Re-reads the flag text (a new `FlagStrings` item each time, or -1) and
// the trials between rests.
void ReinstateAttribs(EntryRef* entry);
// The trials between rests the entry asks for in a run of `trialCount`
// trials: its `IMSNRK` slot, else "NumRestPeriods" dividing the run; 0 for none.
SInt16 RestInterval(EntryRef* entry, SInt16 trialCount);
