// The schedule queue: calls due at a millisecond of the experiment clock,
// in ascending time, equal times in the order they were added.
#include "foundations/messages/Messages.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/Scheduler.h"

SchedQueueElem* SchedHead = nullptr;

namespace {

// The element whose call runs now, and whether the call removed it: such an
// element is unlinked at once but freed only after its call returns, so
// nothing new can take its place meanwhile.
SchedQueueElem* running = nullptr;
bool runningRemoved = false;

// Restores the running element of an enclosing call, also when a cancel
// unwinds through the call.
class RunningCall {
 public:
  explicit RunningCall(SchedQueueElem* elem) : savedElem_(running), savedRemoved_(runningRemoved) {
    running = elem;
    runningRemoved = false;
  }
  ~RunningCall() {
    running = savedElem_;
    runningRemoved = savedRemoved_;
  }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;

 private:
  SchedQueueElem* savedElem_;
  bool savedRemoved_;
};

bool Linked(const SchedQueueElem* elem) { return elem == SchedHead || elem->prev; }

}  // namespace

void AddSchedFunc(SInt32 req_time, GFP fct, SInt16 count, Ptr* list, SInt16 event_ref) {
  auto* elem = reinterpret_cast<SchedQueueElem*>(TrialMalloc(sizeof(SchedQueueElem)));
  if (!elem) return;
  *elem = SchedQueueElem{};
  elem->time = req_time;
  elem->sqf.ptr = fct;
  elem->sqf.paramc = count;
  elem->sqf.params = list;
  elem->sqf.EventRef = event_ref;
  elem->sqf.PutUpByEvent = event_ref;

  SchedQueueElem* before = SchedHead;
  SchedQueueElem* after = nullptr;
  while (before && before->time <= req_time) {
    after = before;
    before = before->next;
  }
  elem->prev = after;
  elem->next = before;
  if (after)
    after->next = elem;
  else
    SchedHead = elem;
  if (before) before->prev = elem;
}

void RemoveSchedFunc(SchedQueueElem* sched_elem) {
  if (!SchedHead || !sched_elem || !Linked(sched_elem)) return;
  if (sched_elem->prev)
    sched_elem->prev->next = sched_elem->next;
  else
    SchedHead = sched_elem->next;
  if (sched_elem->next) sched_elem->next->prev = sched_elem->prev;
  sched_elem->next = sched_elem->prev = nullptr;
  if (sched_elem == running) {
    runningRemoved = true;
    return;
  }
  TrialFree(sched_elem);
}

void DoSchedFunc(SchedQueueElem* sched_elem) {
  if (!sched_elem) return;
  if (!sched_elem->sqf.ptr) {
    AssertFailure("(&sched_elem->sqf)->ptr", __LINE__, "EM3");
    RemoveSchedFunc(sched_elem);
    return;
  }
  bool removed = false;
  {
    RunningCall call(sched_elem);
    const QueueFunc& f = sched_elem->sqf;
    f.ptr(f.paramc, f.params, f.EventRef, f.PutUpByEvent);
    removed = runningRemoved;
  }
  if (removed)
    TrialFree(sched_elem);
  else
    RemoveSchedFunc(sched_elem);
}

void purge_schedule() {
  while (SchedHead) RemoveSchedFunc(SchedHead);
}
