// The run list, the disable lists, the event pointers of scheduled event
// calls, and emptying the per-trial structures.
#include <cstring>

#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/PendingOnsets.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialAccess.h"

using namespace trial_access;

// Holds the per-trial structures, allocated with TrialMalloc: a doubly linked run list whose head
// is the newest element, flag arrays per event, and pointers to event numbers. The purge functions
// free memory, while forget_trial_structures only drops the pointers.
RunListElem* RunList = nullptr;
// Indexed by event, then by position in that event's action array; null for an event without
// actions.
SInt16** disable_action = nullptr;
Ptr* event_num_ptrs = nullptr;
SInt32 responseTime = 0;

void AddToRunList(SInt16 event_num) {
  auto* elem = reinterpret_cast<RunListElem*>(TrialMalloc(sizeof(RunListElem)));
  if (!elem) return;
  elem->event_num = event_num;
  elem->next = nullptr;
  elem->prev = RunList;
  if (RunList) RunList->next = elem;
  RunList = elem;
}

// Walks from newest to oldest and removes one match, so an event added twice stays listed once.
void RemoveFromRunList(SInt16 event_num) {
  for (RunListElem* elem = RunList; elem; elem = elem->prev) {
    if (elem->event_num != event_num) continue;
    if (elem->next)
      elem->next->prev = elem->prev;
    else
      RunList = elem->prev;
    if (elem->prev) elem->prev->next = elem->next;
    TrialFree(elem);
    return;
  }
}

void init_disable_lists(TrialType* t) {
  const SInt16 numEvents = NumEvents(t);
  disable_action = nullptr;
  if (numEvents <= 0) return;
  disable_action = reinterpret_cast<SInt16**>(TrialMalloc(static_cast<SInt32>(numEvents * sizeof(SInt16*))));
  if (!disable_action) return;
  for (SInt16 i = 0; i < numEvents; ++i) {
    disable_action[i] = nullptr;
    const EventRec* rec = EventRecOf(EventOf(t, i));
    SInt16 length = 0;
    if (!rec || !IndexArray(Experiment.ActionIndexArrays, rec->ActionArrayIndex, &length) || length <= 0) continue;
    auto* flags = reinterpret_cast<SInt16*>(TrialMalloc(static_cast<SInt32>(length * sizeof(SInt16))));
    if (flags) std::memset(flags, 0, static_cast<size_t>(length) * sizeof(SInt16));
    disable_action[i] = flags;
  }
}

// Stores addresses inside the events themselves, so the events must not move while the array is in
// use. Returns 0 when there are no events or no memory.
SInt16 init_event_num_ptrs(TrialType* t) {
  const SInt16 numEvents = NumEvents(t);
  event_num_ptrs = nullptr;
  if (numEvents <= 0) return 0;
  event_num_ptrs = reinterpret_cast<Ptr*>(TrialMalloc(static_cast<SInt32>(numEvents * sizeof(Ptr))));
  if (!event_num_ptrs) return 0;
  for (SInt16 i = 0; i < numEvents; ++i) {
    Qor_EventType* e = EventOf(t, i);
    event_num_ptrs[i] = e ? reinterpret_cast<Ptr>(&e->EventNumber) : nullptr;
  }
  return 1;
}

void purge_run_list() {
  while (RunList) {
    // Read before the element is freed, as its link is gone afterwards.
    RunListElem* older = RunList->prev;
    TrialFree(RunList);
    RunList = older;
  }
}

void purge_all_queues() {
  TrialFree(event_num_ptrs);
  event_num_ptrs = nullptr;
  purge_event_stamps();
  purge_schedule();
  purge_actions();
  purge_run_list();
  purge_dependency_lists();
}

// Nothing is freed here, so the memory itself must be released by other means.
void forget_trial_structures() {
  onset_refs_head = nullptr;
  SchedHead = nullptr;
  AQueueHead = AQueueTail = nullptr;
  RunList = nullptr;
  disable_action = nullptr;
  event_num_ptrs = nullptr;
  event_stamps = nullptr;
  responseTime = 0;
}
