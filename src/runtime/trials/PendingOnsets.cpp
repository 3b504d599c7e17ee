// Pending onsets and clear times of the running trial, and their
// resolution.
#include "runtime/trials/PendingOnsets.h"

#include <atomic>

#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/TrialAccess.h"

using namespace trial_access;

OnsetHooks onsetHooks;
EventStamps* event_stamps = nullptr;

namespace {

SInt16 numStamps = 0;

}  // namespace

SInt16 init_event_stamps(TrialType* t) {
  const SInt16 n = NumEvents(t);
  event_stamps = nullptr;
  numStamps = 0;
  if (n <= 0) return 0;
  event_stamps = reinterpret_cast<EventStamps*>(TrialMalloc(static_cast<SInt32>(n * sizeof(EventStamps))));
  if (!event_stamps) return 0;
  for (SInt16 k = 0; k < n; ++k) event_stamps[k] = EventStamps{0, 0, 0, 0};
  numStamps = n;
  return 1;
}

void purge_event_stamps() {
  TrialFree(event_stamps);
  event_stamps = nullptr;
  numStamps = 0;
}

EventStamps* StampsOf(SInt16 k) { return event_stamps && k >= 0 && k < numStamps ? &event_stamps[k] : nullptr; }

bool OnsetPending(Qor_EventType* e) {
  // Any negative time is one not reported, as it always was.
  return e && std::atomic_ref<SInt32>(e->ActualOnset).load(std::memory_order_acquire) < 0;
}

bool ResolvePendingOnsets(bool wait) {
  const bool frames = onsetHooks.ResolveShownStamps(wait);
  const TrialType* t = CurrentTrial();
  for (SInt16 k = 0; event_stamps && k < numStamps; ++k) {
    EventStamps& s = event_stamps[k];
    if (!s.clearPending) continue;
    Qor_EventType* e = EventOf(t, k);
    // Waited for: a device that never stamps keeps the times it left.
    if (!wait && (s.clear == kOnsetPending || OnsetPending(e))) continue;
    if (e) e->ActualDuration = s.clear - e->ActualOnset;
    s.clearPending = 0;
  }
  return frames;
}

void SettleEventTimes(SInt16 k) {
  const EventStamps* s = StampsOf(k);
  if (OnsetPending(EventOf(CurrentTrial(), k)) || (s && s->clearPending)) ResolvePendingOnsets(true);
}
