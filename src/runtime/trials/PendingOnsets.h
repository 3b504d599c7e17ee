// Onsets and clear times that a device leaves pending while the frame
// showing them is not known yet. A screen stimulus's copy returns once its
// pixels are on their way, so the loop is not held for a frame; its
// onset slot holds kOnsetPending (the value `RunEvent` puts there before
// showing it) until the frame is shown, and a clear's time waits the same
// way in the event's record here. Every reader of an onset or a duration
// resolves first, waiting where it needs the value now; the trial's end
// resolves everything before its data row is written, and before the
// events' slots are let go.
//
// Everything runs on the main thread; the stamps are written from it too.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

constexpr SInt32 kOnsetPending = -1;

struct OnsetHooks {
  // Writes every pending stamp whose frame has been shown; with `wait`,
  // waits for the others' frames (up to the screen's limit). Whether any
  // is still pending. Set by the stimuli.
  Hook<bool(bool wait)> ResolveShownStamps{"ResolveShownStamps"};
};
extern OnsetHooks onsetHooks;

// Per event of the running trial, in the trial zone.
struct EventStamps {
  SInt32 clear;         // the slot its clear stamps
  SInt32 duration;      // the duration its end is due after, once its onset is known
  SInt32 asked;         // when it began waiting for its onset
  UInt8 clearPending;   // its duration waits for its clear's or its onset's stamp
};

// Null outside a trial.
extern EventStamps* event_stamps;

// Makes the records of the events of `t`; 0 when it cannot.
SInt16 init_event_stamps(TrialType* t);
// Frees them.
void purge_event_stamps();
// The record of event k of the running trial, or null.
EventStamps* StampsOf(SInt16 k);

// Whether the onset of `e` is still pending (not reported yet). A device's
// thread may store it, so it is read as an atomic.
bool OnsetPending(Qor_EventType* e);
// Writes the stamps that are known (with `wait`, all of them) and
// completes the durations of the clears that waited for them. Whether a
// frame's stamp is still awaited; an onset still pending without one is
// a device's that has not reported.
bool ResolvePendingOnsets(bool wait);
// Resolves, waiting, when the onset or the duration of event k is pending.
void SettleEventTimes(SInt16 k);
