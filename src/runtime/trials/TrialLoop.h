// The trial loop: runs one prepared trial from its start to its end
// against the experiment clock. It sets up the scheduler's structures,
// preloads the stimuli, puts up the trial's own actions, starts the trial
// by scheduling the end of its start event, and then turns a loop on the
// main thread until the schedule and the action queue are empty: each turn
// waits for the next scheduled call (sleeping to a margin before it and
// spinning the rest, ended early by input or after a slice), reads the
// clock once, runs at most one due scheduled call, then pumps the back
// end's events, checks for a break once per tick, updates the monitors,
// polls the input devices and fires the matched actions. Nothing in the loop allocates: the records it
// needs are reserved in the trial zone before it starts. After it,
// the events lasting to the trial's end are ended or aborted, the stimuli
// unloaded and the kept trial-end actions run.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Runs trial `trial_num` of the run (item `RunStartTrialNum + trial_num` of
// `TrialList`; the caller has set `tr` to the same value). `*curr_time` is
// the trial's start time on entry (the previous trial's end) and the
// clock at the trial's end on return; the minimum load time counts from
// it. Always `TRIAL_RAN`.
SInt16 run_trial(SInt16 trial_num, SInt32* curr_time);
// Unloads the stimuli the trial has loaded: pushed on the cancel stack
// while the loop runs.
void run_trial_cancel_proc(TrialType* t);

// Called once per turn after its wait, before the clock is read, when
// set: how tests move the virtual clock and feed input while a trial runs.
// Null in the program.
using TrialTurnHook = void (*)();
extern TrialTurnHook trialTurnHook;
