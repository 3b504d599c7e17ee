// The event and trial-control actions, the clear rule and the kept
// trial-end actions.
#include "runtime/trials/EventActions.h"

#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/ExpRandom.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/extensions/QORX.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/ActionSupport.h"
#include "runtime/trials/PendingOnsets.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialPreparation.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

using namespace action_support;
using namespace trial_access;

SInt16 g_InfiniteRun = 0;
SInt16 g_EventNum = 0;
SInt16 numTrialEndActions = 0;
Action* trialEndActions = nullptr;

namespace {

constexpr const char* kDesignErrorHeader = "Design Error";
constexpr const char* kInfiniteRunText = "Potential inifinite Run: Event running self ";
// While waiting for an onset report: how long each spin lasts before the
// clock is read again.
constexpr UInt64 kOnsetPollMicros = 100;
// While an onset waits for its frame: how often the loop looks again, so
// its deadline wait sleeps between looks.
constexpr SInt32 kOnsetLookMs = 1;

SInt32 Now() { return static_cast<SInt32>(GetMillisecs()); }

bool HasRun(const Qor_EventType* e) { return e->Status > ON_QUEUE; }
bool InProgress(const Qor_EventType* e) { return e->Status >= RUNNING && e->Status <= CLEARED; }
bool Over(const Qor_EventType* e) { return e->Status == ABORTED || e->Status == ENDED; }

// The parameter array of a scheduled call of event k.
Ptr* EventParams(SInt16 k, Ptr* fallback) { return event_num_ptrs ? &event_num_ptrs[k] : fallback; }

// The event an action acts on: its first parameter, else the event whose
// list holds the action.
SInt16 OwnEvent(Ptr* params, SInt16 put_up_by_event) {
  return params && params[0] ? EventSlot(params, 0) : put_up_by_event;
}

// The event of a required event parameter; a missing one stops the run.
SInt16 RequiredEvent(SInt16 row, Ptr* params, SInt16 put_up_by_event) {
  if (!params || !params[0]) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMERPNS, RowName(row), static_cast<int>(TrialNumber()),
                EventNameOf(put_up_by_event));
    return -1;
  }
  return EventSlot(params, 0);
}

// A number no event of the trial bears: reported as the lookups report it.
Qor_EventType* EventOrReport(SInt16 k) {
  Qor_EventType* e = Event(k);
  if (!e && k >= 0) EventName(CurrentTrial(), k);
  return e;
}

// Takes out of the schedule every pending end of event k due after `now`.
void RemoveFutureEnds(SInt16 k, SInt32 now) {
  for (SchedQueueElem* s = SchedHead; s;) {
    SchedQueueElem* next = s->next;
    if (s->sqf.ptr == EndEvent && s->time > now && s->sqf.PutUpByEvent == k && EventSlot(s->sqf.params, 0) == k)
      RemoveSchedFunc(s);
    s = next;
  }
}

// The clear rule: an event with a device comes down at its end when the
// experiment clears by default and the event does not refuse it, or when
// the event asks for it.
void ClearByRule(SInt16 k, const EventRec* rec) {
  if (ClearsWhenOver(rec)) ClearStim(1, nullptr, 0, k);
}

void SetDurationUnlessCleared(Qor_EventType* e, SInt32 now) {
  if (e->Status == CLEARED) return;
  if (OnsetPending(e)) ResolvePendingOnsets(true);
  e->ActualDuration = now - e->ActualOnset;
}

void ReportNoOnset(SInt16 k) {
  TrialErrorf(EM_FUNCTION_MESSAGES, EMFMTPS, static_cast<int>(TrialNumber()), EventNameOf(k));
}

// Waits until the device has stored the onset of event k; more than the
// limit stops the run. Outside a running trial only: there the loop looks
// again later instead (`FollowOnset`).
void AwaitOnset(Qor_EventType* e, SInt16 k) {
  const SInt32 start = Now();
  for (;;) {
    ResolvePendingOnsets(false);
    if (!OnsetPending(e)) return;
    if (Now() - start > kOnsetReportLimit) {
      ResolvePendingOnsets(true);
      if (OnsetPending(e)) ReportNoOnset(k);
      return;
    }
    WaitUntilMicroseconds(MicrosecondsNow() + kOnsetPollMicros);
  }
}

// What an event's onset starts once it is known: its end after its
// duration `d` (none when it is over already or lasts otherwise) and the
// events that start after its start.
void StartsFromOnset(SInt16 k, Ptr* params, SInt32 d) {
  Qor_EventType* e = Event(k);
  if (!e) return;
  if (d >= 0 && !Over(e)) AddSchedFunc(e->ActualOnset + d, EndEvent, 1, EventParams(k, params), k);
  schedule_dependents(k, kAfterStart, e->ActualOnset);
}

// The queued look of event k for its onset, or null.
SchedQueueElem* QueuedLook(SInt16 k) {
  for (SchedQueueElem* s = SchedHead; s; s = s->next)
    if (s->sqf.ptr == FollowOnset && s->sqf.PutUpByEvent == k) return s;
  return nullptr;
}

// Waits for the frame of event k's onset when its look is queued, and
// does what the look would, so that what comes next finds the onset's
// followers scheduled. A device that has not reported leaves the look.
void CompleteLook(SInt16 k) {
  SchedQueueElem* look = QueuedLook(k);
  if (!look) return;
  ResolvePendingOnsets(true);
  const EventStamps* s = StampsOf(k);
  if (!s || OnsetPending(Event(k))) return;
  Ptr* params = look->sqf.params;
  RemoveSchedFunc(look);
  StartsFromOnset(k, params, s->duration);
}

// Whether the stimulus of an event of duration 0 would come down as soon
// as it went up, so that showing it is pointless.
bool GoneAtOnce(const Qor_EventType* e, const EventRec* rec) {
  if (e->Duration != 0 || e->Flags.expr_duration) return false;
  if (rec->ClearType & kClearNever) return false;
  return (rec->ClearType & kClearForce) || (Experiment.Flags & kExpFlagClearByDefault);
}

// Puts up the actions of event k that no `KillAction` disabled; a START
// condition that holds fires at once. False when one of them quit the trial.
bool PutUpEventActions(SInt16 k, const EventRec* rec) {
  const SInt16 array = rec->ActionArrayIndex;
  SInt16 length = 0;
  IndexArray(Experiment.ActionIndexArrays, array, &length);
  for (SInt16 j = 0; j < length; ++j) {
    if (disable_action && disable_action[k] && disable_action[k][j]) continue;
    // Fetched again each time: a fired action may have grown the lists.
    SInt16 n = 0;
    const SInt16* indices = IndexArray(Experiment.ActionIndexArrays, array, &n);
    if (!indices || j >= n) break;
    ActionQueueElem* a = AddAction(ActionAt(indices[j]), k);
    if (!a) continue;
    ++g_InfiniteRun;
    if (a->act.start < 0 || !EvalVarMask(a->act.start)) continue;
    if (g_InfiniteRun > kInfiniteRunLimit) {
      g_InfiniteRun = 0;
      MsgPrint(kDesignErrorHeader, 0, kInfiniteRunText, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
      continue;
    }
    const bool quits = a->act.qf.ptr == QuitTrial;
    fire_action(a, "(&(action->act.qf))->ptr");
    if (quits) return false;
  }
  return true;
}

// The kinds of condition `KillAction` picks.
struct ConditionKind {
  enum { kAny, kStart, kEnd, kDevice } kind;
  SInt32 device;
};

bool KindMatches(const ConditionKind& kind, const Action& act, const InputMask* masks, SInt16 numMasks) {
  switch (kind.kind) {
    case ConditionKind::kAny:
      return true;
    case ConditionKind::kStart:
      return act.start >= 0;
    case ConditionKind::kEnd:
      return act.end >= 0;
    case ConditionKind::kDevice:
      for (SInt16 i = 0; i < numMasks; ++i)
        if (masks[i].type == kind.device) return true;
      return false;
  }
  return false;
}

// The compiled masks of a compiled action, for the device rule.
bool CompiledKindMatches(const ConditionKind& kind, const Action& act) {
  if (kind.kind != ConditionKind::kDevice) return KindMatches(kind, act, nullptr, 0);
  SInt16 length = 0;
  const SInt16* indices = IndexArray(Experiment.InputMaskIndexArrays, act.maskIndicesIndex, &length);
  for (SInt16 i = 0; indices && i < length; ++i) {
    const auto* m = static_cast<const InputMask*>(Item(Experiment.InputMasks, indices[i]));
    if (m && m->type == kind.device) return true;
  }
  return false;
}

}  // namespace

bool ClearsWhenOver(const EventRec* rec) {
  if (!rec || rec->Type == -1) return false;
  if (Experiment.Flags & kExpFlagClearByDefault) return !(rec->ClearType & kClearNever);
  return (rec->ClearType & kClearForce) != 0;
}

SInt32 EventDuration(const Qor_EventType* e) {
  if (!e->Flags.expr_duration) return e->Duration;
  Variable* result = nullptr;
  SInt16 isTemp = 0;
  expr_eval(e->DurationExpr, EM_Variables, &result, &isTemp, "Duration");
  SInt32 d = 0;
  if (result && !convert_value_type(result->value, result->type, LONGINT, &d, nullptr)) d = 0;
  return d;
}

void RunEvent(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(RUN_EVENT, paramc);
  const SInt16 k = RequiredEvent(RUN_EVENT, params, put_up_by_event);
  Qor_EventType* e = EventOrReport(k);
  if (!e || InProgress(e)) return;
  const EventRec* rec = EventRecOf(e);
  if (!rec) return;

  AddToRunList(k);
  if (rec->LoadTime > 0) {
    const UInt32 t0 = GetMillisecs();
    LoadODEVitem(e->Stimulus, rec->Type, &e->Duration, e->Status);
    WaitTil(t0 + static_cast<UInt32>(rec->LoadTime));
  }
  if (!PutUpEventActions(k, rec)) {
    g_InfiniteRun = 0;
    return;
  }
  g_InfiniteRun = 0;
  // What the event's last run still waited for comes first: what its
  // onset starts, and its times.
  CompleteLook(k);
  if (SchedQueueElem* look = QueuedLook(k)) RemoveSchedFunc(look);
  EventStamps* s = StampsOf(k);
  if (s && s->clearPending) ResolvePendingOnsets(true);
  e->ActualOnset = kOnsetPending;
  e->Status = RUNNING;

  if (rec->Type == -1 || GoneAtOnce(e, rec))
    e->ActualOnset = Now();
  else
    ShowStim(1, nullptr, 0, k);

  if (e->Duration == kDurationSelfTerminate) AddSchedFunc(kNeverDue, EndEvent, 1, EventParams(k, params), k);
  const SInt32 d = EventDuration(e);
  const bool frames = OnsetPending(e) && ResolvePendingOnsets(false);
  // An event without an end waits for a frame only; what starts after a
  // device's unreported onset goes on at once, as it always did.
  if (OnsetPending(e) && s && (d >= 0 || frames)) {
    // Its frame is not shown yet: the loop goes on, and looks again.
    s->duration = d;
    s->asked = Now();
    AddSchedFunc(s->asked, FollowOnset, 1, EventParams(k, params), k);
    return;
  }
  if (d >= 0 && OnsetPending(e)) AwaitOnset(e, k);
  StartsFromOnset(k, params, d);
}

void FollowOnset(SInt16, Ptr* params, SInt16, SInt16 put_up_by_event) {
  const SInt16 k = OwnEvent(params, put_up_by_event);
  Qor_EventType* e = Event(k);
  EventStamps* s = StampsOf(k);
  if (!e || !s) return;
  const bool frames = ResolvePendingOnsets(false);
  if (OnsetPending(e)) {
    // Only an end needs a device's onset; a frame's is worth waiting for.
    const bool waits = s->duration >= 0 || frames;
    if (waits && Now() - s->asked <= kOnsetReportLimit) {
      AddSchedFunc(Now() + kOnsetLookMs, FollowOnset, 1, EventParams(k, params), k);
      return;
    }
    if (waits) ResolvePendingOnsets(true);
    if (OnsetPending(e) && s->duration >= 0) {
      ReportNoOnset(k);
      return;
    }
  }
  StartsFromOnset(k, params, s->duration);
}

void EndEvent(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(END_EVENT, paramc);
  const SInt16 k = OwnEvent(params, put_up_by_event);
  Qor_EventType* e = EventOrReport(k);
  if (!e || Over(e)) return;
  const EventRec* rec = EventRecOf(e);
  const SInt32 now = Now();
  RemoveFutureEnds(k, now);
  ClearByRule(k, rec);

  if (k != 0) {
    // A call may remove any action: the walk starts again from the head
    // after each one and skips what it has seen.
    const UInt32 walk = NewActionWalk();
    for (;;) {
      ActionQueueElem* a = AQueueHead;
      while (a && a->visited == walk) a = a->next;
      if (!a) break;
      a->visited = walk;
      bool queued = true;
      if (a->act.qf.PutUpByEvent == k && a->act.end >= 0 && !(a->flag & kActionRunning) && EvalVarMask(a->act.end))
        queued = fire_action(a, "(&((action)->act.qf))->ptr") != 0;
      if (queued && (a->act.qf.EventRef == k || a->act.instances == 0)) RemoveAction(a);
    }
  }
  if (!(e = Event(k))) return;
  SetDurationUnlessCleared(e, now);
  e->Status = ENDED;
  RemoveFromRunList(k);
  if (rec && rec->LoadTime > 0) UnloadODEVitem(e->Stimulus, rec->Type);
  schedule_dependents(k, kAfterEnd, now);
}

void AbortEvent(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(ABORT_EVENT, paramc);
  const SInt16 k = OwnEvent(params, put_up_by_event);
  Qor_EventType* e = EventOrReport(k);
  if (!e || Over(e)) return;
  const SInt32 now = Now();
  RemoveFutureEnds(k, now);
  for (ActionQueueElem* a = AQueueHead; a;) {
    ActionQueueElem* next = a->next;
    if (a->act.qf.EventRef == k) RemoveAction(a);
    a = next;
  }
  ClearByRule(k, EventRecOf(e));
  SetDurationUnlessCleared(e, now);
  e->Status = ABORTED;
  RemoveFromRunList(k);
}

void ShowStim(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(SHOW_STIM, paramc);
  const SInt16 k = OwnEvent(params, put_up_by_event);
  Qor_EventType* e = EventOrReport(k);
  const EventRec* rec = e ? EventRecOf(e) : nullptr;
  if (!rec) return;
  g_EventNum = e->EventNumber;
  const SInt32 d = EventDuration(e);
  PlayItem(rec->Type, e->Stimulus, &e->ActualOnset, d, &e->ActualDuration);
  e->Status = SHOWING;
}

void ClearStim(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(CLEAR_STIM, paramc);
  const SInt16 k = OwnEvent(params, put_up_by_event);
  Qor_EventType* e = EventOrReport(k);
  const EventRec* rec = e ? EventRecOf(e) : nullptr;
  if (!rec || rec->Type == -1) return;
  const bool showing = e->Status == SHOWING;
  const bool staysUp = e->Status != CLEARED && (rec->ClearType & kClearNever);
  if (!showing && !staysUp) return;
  // The clear may wait for its frame in the event's record, which lasts
  // the trial; a local slot is resolved before it goes.
  EventStamps* s = StampsOf(k);
  SInt32 local = 0;
  SInt32* t = s ? &s->clear : &local;
  *t = 0;
  if (s) s->clearPending = 0;
  ClearItem(rec->Type, e->Stimulus, t);
  if (!s && (*t == kOnsetPending || OnsetPending(e))) ResolvePendingOnsets(true);
  if (!ODEVHandlesOwnDuration(static_cast<SInt16>(rec->Type))) {
    if (s && (*t == kOnsetPending || OnsetPending(e)))
      s->clearPending = 1;
    else
      e->ActualDuration = *t - e->ActualOnset;
  }
  e->Status = CLEARED;
}

void ScheduleEvent(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(SCHEDULE_EVENT, paramc);
  const SInt16 k = RequiredEvent(SCHEDULE_EVENT, params, put_up_by_event);
  if (!EventOrReport(k)) return;
  const SInt16 index = StringSlot(params, 1);
  // Copied: reading the onset may report, and reports may move list blocks.
  const char* found = index >= 0 ? GetParamString(index) : nullptr;
  const std::string text = found ? found : "";
  event_dependency_list dep{};
  const SInt16 isDependency = parse_onset_ref(k, found ? text.c_str() : nullptr, &dep);
  dep.delete_me = 1;
  const SInt32 now = Now();
  if (!isDependency) {
    AddSchedFunc(now, RunEvent, 1, EventParams(k, params), k);
    return;
  }
  Qor_EventType* r = Event(dep.reference);
  if (!r) return;
  // After the start as after the end the time counts from the reference's
  // onset plus its duration so far (0 until it ended or was cleared):
  // scripts rely on it.
  const bool known = dep.dependency_type == kAfterEnd ? r->Status == ENDED : HasRun(r);
  // A start whose frame is still awaited and certain to end up in the
  // future with the delay (the frame comes after the look was queued): the
  // reference's look schedules the event from the frame, and nothing waits
  // for it here.
  const EventStamps* looking = QueuedLook(dep.reference) ? StampsOf(dep.reference) : nullptr;
  if (known && looking && dep.dependency_type == kAfterStart && r->Status != CLEARED && OnsetPending(r) &&
      looking->asked + dep.delay > now + 1) {
    add_dependency(&dep, &onset_refs_head);
    return;
  }
  if (known) {
    CompleteLook(dep.reference);
    SettleEventTimes(dep.reference);
    const SInt32 t = r->ActualOnset + r->ActualDuration + dep.delay;
    if (t > now) {
      AddSchedFunc(t, RunEvent, 1, EventParams(k, params), k);
      return;
    }
  }
  add_dependency(&dep, &onset_refs_head);
}

void UnscheduleEvent(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(UNSCHEDULE_EVENT, paramc);
  const SInt16 k = RequiredEvent(UNSCHEDULE_EVENT, params, put_up_by_event);
  for (SchedQueueElem* s = SchedHead; s;) {
    SchedQueueElem* next = s->next;
    if (s->sqf.ptr == RunEvent && EventSlot(s->sqf.params, 0) == k) RemoveSchedFunc(s);
    s = next;
  }
  for (event_dependency_list* d = onset_refs_head; d;) {
    event_dependency_list* next = d->next;
    if (d->dependent == k) remove_dependency(d, &onset_refs_head);
    d = next;
  }
}

void ChanceEvent(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event) {
  CheckParamCount(CHANCE_EVENT, paramc);
  const ExprElem* expr = ExprSlot(params, 1);
  if (!expr) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMTFPNGR, RowName(CHANCE_EVENT), static_cast<int>(paramc), 2,
                static_cast<int>(TrialNumber()), EventNameOf(put_up_by_event));
    return;
  }
  Variable* result = nullptr;
  SInt16 isTemp = 0;
  expr_eval(expr, EM_Variables, &result, &isTemp, RowName(CHANCE_EVENT));
  float p = 0;
  if (!result || !convert_value_type(result->value, result->type, FLOAT, &p, nullptr)) return;
  if (p < 0 || p > 1) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMCPOOR, RowName(CHANCE_EVENT), static_cast<double>(p));
    return;
  }
  // The program's own generator: a script's seed fixes the trial order,
  // not these draws.
  const float r = globalRandom ? ExpRandomFloat(globalRandom) : 0.0f;
  if (r <= p) RunEvent(1, params, event_ref, put_up_by_event);
}

void KillAction(SInt16 paramc, Ptr* params, SInt16, SInt16 put_up_by_event) {
  CheckParamCount(REMOVE_ACT, paramc);
  const SInt16 nameIndex = StringSlot(params, 0);
  const SInt16 k = EventSlot(params, 1);
  const SInt16 deviceIndex = StringSlot(params, 2);

  EMActionProc f = nullptr;
  const bool byFunction = nameIndex >= 0;
  if (byFunction) {
    const char* found = GetParamString(nameIndex);
    const std::string name = found ? found : "";
    const SInt16 row = GetFunctionRef(name.c_str(), nullptr);
    if (row < 0) return;
    f = FunctionTable[row].ptr;
  }
  const bool byEvent = k >= 0;
  if (!byFunction && !byEvent) {
    TrialErrorf(EM_FUNCTION_MESSAGES, EMFMFNSES, RowName(REMOVE_ACT), static_cast<int>(TrialNumber()),
                EventNameOf(put_up_by_event));
    return;
  }
  ConditionKind kind{ConditionKind::kAny, 0};
  if (deviceIndex >= 0) {
    const char* found = GetParamString(deviceIndex);
    const std::string device = found ? found : "";
    if (!stricmp_2(device.c_str(), "START")) {
      kind.kind = ConditionKind::kStart;
    } else if (!stricmp_2(device.c_str(), "END")) {
      kind.kind = ConditionKind::kEnd;
    } else {
      // A device that is not connected names every condition.
      kind.device = IDEVNameToRef(device.c_str());
      if (kind.device != kQORXFirstTaker) kind.kind = ConditionKind::kDevice;
    }
  }
  // Without an action name, every action of the event is meant.
  auto functionMatches = [&](EMActionProc p) { return !byFunction || p == f; };

  TrialType* t = CurrentTrial();
  const SInt16 first = byEvent ? k : SInt16{0};
  const SInt16 last = byEvent ? k : static_cast<SInt16>(NumEvents(t) - 1);
  bool notRunYet = false;
  for (SInt16 i = first; i <= last; ++i) {
    const Qor_EventType* e = EventOrReport(i);
    if (!e || HasRun(e)) continue;
    if (i == k) notRunYet = true;
    const EventRec* rec = EventRecOf(e);
    SInt16 length = 0;
    const SInt16* indices = rec ? IndexArray(Experiment.ActionIndexArrays, rec->ActionArrayIndex, &length) : nullptr;
    for (SInt16 j = 0; indices && j < length; ++j) {
      const Action* act = ActionAt(indices[j]);
      if (!act || !functionMatches(act->qf.ptr) || !CompiledKindMatches(kind, *act)) continue;
      if (disable_action && disable_action[i]) disable_action[i][j] = 1;
    }
  }
  if (byEvent && notRunYet) return;

  for (ActionQueueElem* a = AQueueHead; a;) {
    ActionQueueElem* next = a->next;
    if (functionMatches(a->act.qf.ptr) && (!byEvent || a->act.qf.PutUpByEvent == k) &&
        KindMatches(kind, a->act, a->act.masks, a->act.numMasks))
      RemoveAction(a);
    a = next;
  }
}

void QuitTrial(SInt16, Ptr*, SInt16, SInt16) {
  const bool first = numTrialEndActions == 0;
  while (SchedHead) {
    const QueueFunc call = SchedHead->sqf;
    RemoveSchedFunc(SchedHead);
    // A look for an onset stood for the end it would have scheduled.
    const EventStamps* s = call.ptr == FollowOnset ? StampsOf(call.PutUpByEvent) : nullptr;
    if (call.ptr == EndEvent || call.ptr == AbortEvent || (s && s->duration >= 0))
      AbortEvent(call.paramc, call.params, call.EventRef, call.PutUpByEvent);
  }

  SInt16 kept = 0;
  for (ActionQueueElem* a = AQueueHead; a;) {
    ActionQueueElem* next = a->next;
    if (first && a->act.qf.PutUpByEvent == 0 && a->act.end >= 0)
      ++kept;
    else
      RemoveAction(a);
    a = next;
  }
  if (first && kept > 0) {
    trialEndActions = reinterpret_cast<Action*>(TrialMalloc(static_cast<SInt32>(kept * sizeof(Action))));
    SInt16 n = 0;
    for (ActionQueueElem* a = AQueueHead; a;) {
      ActionQueueElem* next = a->next;
      if (trialEndActions && n < kept) {
        trialEndActions[n] = a->act;
        // The mask copies go with the queued element; only the END
        // condition is looked at later.
        trialEndActions[n].masks = nullptr;
        trialEndActions[n].numMasks = 0;
        ++n;
      }
      RemoveAction(a);
      a = next;
    }
    numTrialEndActions = trialEndActions ? n : SInt16{0};
  }
  purge_dependency_lists();
}
