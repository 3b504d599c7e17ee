// The event and trial-control actions: rows 0 to 7, 10 and 11 of the
// action table. They move the running trial's events through their
// states: when a stimulus goes up and comes down, when an event's end is
// due, which actions listen while it runs, which events follow it, and
// when the trial is over. The scheduler calls `RunEvent` and `EndEvent`
// for onsets and durations, the trial loop `EndEvent`, `AbortEvent` and
// `QuitTrial`, and scripts name any of them in action lists.
//
// `EndEvent`, `AbortEvent`, `ShowStim` and `ClearStim` act on the event of
// their first parameter, or on the event whose action list holds the
// calling action when it is missing; `RunEvent`, `ScheduleEvent` and
// `UnscheduleEvent` require it.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

void RunEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void EndEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void AbortEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void ScheduleEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void UnscheduleEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void ChanceEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void ShowStim(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void ClearStim(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void KillAction(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
void QuitTrial(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);
// The scheduled look of an event whose onset waits for its frame: once
// the onset is known it schedules what `RunEvent` schedules from it (the
// event's end, the events after its start); until then it looks again a
// millisecond later; past the limit an event with an end stops the run.
// Tagged with its event.
void FollowOnset(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);

// Actions put up by nested event runs started from START conditions,
// before any of them finished putting up its own; beyond this many the
// run stops as a likely endless loop.
constexpr SInt16 kInfiniteRunLimit = 50;
// The time of a self-terminating event's end: the largest 32-bit time, so
// only something else ends it.
constexpr SInt32 kNeverDue = 2147483647;
// How long an event waits for its device to report its onset.
constexpr SInt32 kOnsetReportLimit = 1000;

extern SInt16 g_InfiniteRun;
// The event whose stimulus `ShowStim` played last; the screen device reads
// it to fill variables into text stimuli.
extern SInt16 g_EventNum;
// The trial-level actions `QuitTrial` kept for the trial's end, copies in
// the trial zone; the trial loop runs and clears them.
extern SInt16 numTrialEndActions;
extern Action* trialEndActions;

// Whether the event's stimulus comes down when it ends or is aborted.
bool ClearsWhenOver(const EventRec* rec);
// The event's duration now: its expression's value as a 32-bit integer,
// else `Duration`.
SInt32 EventDuration(const Qor_EventType* e);
