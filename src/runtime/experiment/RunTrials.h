// The run control between the life cycle and the trial loop: bringing
// the experiment and its trials up and down, running a batch of trials
// with its rests, and the resource files the experiment names.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// The instruction and debriefing documents are still to be shown.
extern SInt16 EM_show_instructions;
extern SInt16 EM_debrief;
// The resource files opened for the experiment (reference numbers).
extern ZYMList EM_ResFileList;

// Experiment flag bits the run control reads.
enum : SInt16 {
  kExpFlagNoDocuments = 0x10,
  kExpFlagPreload = 0x100,
  kExpFlagRestBeep = 0x800,
};

SInt16 InitExperiment();
SInt16 CloseExperiment();
SInt16 InitTrials();
SInt16 CloseTrials();
SInt16 RunTrials(SInt16 start_trial_num, SInt16 num_trials);
// Whether trial `i` of the batch gets a rest first.
bool RestDue(SInt16 i);
// Gives the rest before trial `i`; the clock is read anew into `*curr_time`.
void check_for_rest(SInt16 i, SInt32* curr_time);
void load_all_stimuli(SInt16 start, SInt16 num, SInt16 timebar);
void unload_all_stimuli(SInt16 start, SInt16 num);
void Close_EM_ResFiles(LogicalAddress = nullptr);
// The title the LOG lines name: the entry's name for an empty title.
const char* LogTitle();
