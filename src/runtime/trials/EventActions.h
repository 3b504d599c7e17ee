// The event and trial-control actions: rows 0 to 7, 10 and 11 of the
// action table. The scheduler calls `RunEvent` and `EndEvent` for onsets
// and durations, the trial loop `EndEvent`, `AbortEvent` and `QuitTrial`,
// and scripts name any of them in action lists.
//
// Minimal form until the trial-running work: each function exists, so the
// table, the preparation and the scheduler can name and compare them, and
// does nothing yet.
#pragma once

#include "platform/base/Types.h"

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
