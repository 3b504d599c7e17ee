// The trial loop and its cancel procedure.
#include "runtime/trials/TrialLoop.h"


#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/TimingRecords.h"
#include "platform/events/Events.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/monitors/MonitorManager.h"
#include "runtime/timer/MillisecondTimer.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/PendingOnsets.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/trials/TrialMessages.h"
#include "runtime/trials/TrialPreparation.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTable.h"

using namespace trial_access;

TrialTurnHook trialTurnHook = nullptr;

namespace {

// Experiment flag: the run control loads every stimulus of the run before
// its first trial and unloads them after its last.
constexpr SInt16 kExpFlagPreloadAll = 0x100;
constexpr SInt32 kLoadRecord = 'LOAD';

bool Preloaded(const EventRec* rec) { return rec->LoadTime < 1; }

void CancelProc(LogicalAddress info) { run_trial_cancel_proc(static_cast<TrialType*>(info)); }

void MarkVariablesChanged() {
  if (EM_Variables) VarTableInfo(EM_Variables)->changed = 1;
}

// Beyond this the next call is treated as no deadline: the wait sleeps
// its slice either way.
constexpr SInt64 kFarAheadMs = 60000;

// The counter reading at which the next scheduled call is due: 0 when it
// is due now. Exact on the built-in clock; another timer's clock runs apart
// from the counter, so the wait ends a millisecond before that call can be
// due and the loop turns from there.
UInt64 NextCallMicros() {
  if (!SchedHead) return kNoDeadline;
  const SInt64 ahead = SInt64{SchedHead->time} - static_cast<SInt32>(GetMillisecs());
  if (ahead <= 0) return 0;
  if (ahead > kFarAheadMs) return kNoDeadline;
  const UInt64 exact = MillisecsToMicroseconds(static_cast<UInt32>(SchedHead->time));
  const UInt64 now = MicrosecondsNow();
  return exact > now ? exact : now + static_cast<UInt64>(ahead - 1) * 1000;
}

// Whether any queued action keeps the trial alive: all but the trial-level
// ones without an "ActiveUntil" event do.
bool ActionsKeepTrial() {
  for (const ActionQueueElem* a = AQueueHead; a; a = a->next)
    if (a->act.qf.EventRef != kEventRefTrialEnd) return true;
  return false;
}

// Whether event k lasts to the end of the schedule and is still up.
bool WaitsForScheduleEnd(TrialType* t, SInt16 k) {
  const Qor_EventType* e = EventOf(t, k);
  return e && e->Duration == kDurationScheduleEnd && e->Status >= RUNNING && e->Status <= CLEARED;
}

bool HasScheduleEndEvents(TrialType* t) {
  for (SInt16 k = 1; k < NumEvents(t); ++k) {
    const Qor_EventType* e = EventOf(t, k);
    if (e && e->Duration == kDurationScheduleEnd) return true;
  }
  return false;
}

// The schedule is over when nothing is scheduled and no queued action but
// those of the events lasting to its end keeps the trial: those events end
// then, before the trial does, so what hangs on their ends still runs.
SInt16 EndScheduleEndEvents(TrialType* t) {
  if (SchedHead) return 0;
  for (const ActionQueueElem* a = AQueueHead; a; a = a->next)
    if (a->act.qf.EventRef != kEventRefTrialEnd && !WaitsForScheduleEnd(t, a->act.qf.PutUpByEvent)) return 0;
  SInt16 ended = 0;
  for (SInt16 k = 1; k < NumEvents(t); ++k) {
    if (!WaitsForScheduleEnd(t, k)) continue;
    EndEvent(1, &event_num_ptrs[k], k, k);
    ++ended;
  }
  return ended;
}

void LoadStimuli(TrialType* t) {
  StartTimedProcedure(0, kLoadRecord);
  for (SInt16 k = 1; k < NumEvents(t); ++k) {
    Qor_EventType* e = EventOf(t, k);
    const EventRec* rec = EventRecOf(e);
    if (!rec || !Preloaded(rec)) continue;
    LoadODEVitem(e->Stimulus, rec->Type, &e->Duration, e->Status);
    e->Status = LOADED;
  }
  EndTimedProcedure(0, kLoadRecord);
}

// The actions of action array `array`, each with the room its mask copies
// take, into the reserve.
SInt16 ReserveActions(SInt16 array) {
  SInt16 length = 0;
  const SInt16* indices = IndexArray(Experiment.ActionIndexArrays, array, &length);
  for (SInt16 i = 0; indices && i < length; ++i) {
    const Action* a = ActionAt(indices[i]);
    SInt16 masks = 0;
    if (a) IndexArray(Experiment.InputMaskIndexArrays, a->maskIndicesIndex, &masks);
    if (masks > 0) TrialReserve(static_cast<SInt32>(masks * sizeof(InputMask)), 1);
  }
  if (length > 0) TrialReserve(sizeof(ActionQueueElem), length);
  return length;
}

// Reserves what the running trial takes as its events run: a run-list
// entry per event, a start, an end, a self-terminating end and a look for
// its onset's frame per event in the schedule, every event's actions with
// their masks, and the kept
// trial-end actions. The loop then finds its records without searching
// the zone; a trial that needs more (an event scheduled again and again)
// still gets them from the zone.
void ReserveLoopRecords(TrialType* t, const TrialRec* r) {
  const SInt16 events = NumEvents(t);
  TrialReserve(sizeof(RunListElem), events);
  TrialReserve(sizeof(SchedQueueElem), static_cast<SInt16>(4 * events + 2));
  for (SInt16 k = 1; k < events; ++k)
    if (const EventRec* rec = EventRecOf(EventOf(t, k))) ReserveActions(rec->ActionArrayIndex);
  const SInt16 trialActions = ReserveActions(r->ActionArrayIndex);
  if (trialActions > 0) TrialReserve(static_cast<SInt32>(trialActions * sizeof(Action)), 1);
}

// Puts up the trial's own actions; a START condition that holds fires at
// once, before the trial starts.
void PutUpTrialActions(SInt16 array) {
  SInt16 length = 0;
  IndexArray(Experiment.ActionIndexArrays, array, &length);
  for (SInt16 i = 0; i < length; ++i) {
    // Fetched again each time: a fired action may have grown the lists.
    SInt16 n = 0;
    const SInt16* indices = IndexArray(Experiment.ActionIndexArrays, array, &n);
    if (!indices || i >= n) break;
    ActionQueueElem* a = AddAction(ActionAt(indices[i]), 0);
    if (a && a->act.start >= 0 && EvalVarMask(a->act.start)) fire_action(a, "(&(action->act.qf))->ptr");
  }
}

// The kept trial-end actions whose END condition holds, in order. A
// missing function fails the consistency check and is not called, also
// when the check is answered OK.
void RunTrialEndActions() {
  const SInt16 n = numTrialEndActions;
  Action* kept = trialEndActions;
  for (SInt16 i = 0; kept && i < n; ++i) {
    const Action a = kept[i];
    if (a.qf.ptr == RunEvent) continue;
    if (!EvalVarMask(a.end)) continue;
    if (!a.qf.ptr) {
      AssertFailure("(&(trialEndActions[i].qf))->ptr", __LINE__, "EM Funcs");
      continue;
    }
    a.qf.ptr(a.qf.paramc, a.qf.params, a.qf.EventRef, a.qf.PutUpByEvent);
  }
  numTrialEndActions = 0;
  trialEndActions = nullptr;
}

}  // namespace

void run_trial_cancel_proc(TrialType* t) {
  // No frame may stamp an event's slot once the trial is let go.
  ResolvePendingOnsets(true);
  for (SInt16 k = 1; k < NumEvents(t); ++k) {
    const Qor_EventType* e = EventOf(t, k);
    const EventRec* rec = EventRecOf(e);
    if (!rec) continue;
    const bool loadedOnRun = e->Status == RUNNING || e->Status == SHOWING || e->Status == MASKED;
    if (Preloaded(rec) || loadedOnRun) UnloadODEVitem(e->Stimulus, rec->Type);
  }
}

SInt16 run_trial(SInt16 trial_num, SInt32* curr_time) {
  InitTrialZone();
  // The zone was emptied under whatever the last trial left.
  forget_trial_structures();
  numTrialEndActions = 0;
  trialEndActions = nullptr;
  SetIDEVMaskAction(DoInputAction);

  const SInt16 position = static_cast<SInt16>(RunStartTrialNum + trial_num);
  TrialType* t = TrialAt(position);
  const TrialRec* r = RecOf(t);
  Qor_EventType* e0 = EventOf(t, 0);
  if (!t || !r || !e0) {
    AssertFailure("t && r && e0", __LINE__, "EM Loop");
    return TRIAL_RAN;
  }
  const SInt32 minLoadTime = r->MinLoadTime;
  e0->Status = RUNNING;
  e0->ActualOnset = static_cast<SInt32>(GetMillisecs());
  AddToRunList(0);
  const bool checking = (VelmarEnv.expMode & CHECK_MODE) != 0;
  if (!checking) MonitorManager(t, updateMonitor);
  EM_TrialNum = t->TrialNumber;
  MarkVariablesChanged();

  if (!init_event_num_ptrs(t) || !init_event_stamps(t)) TrialErrorf(EM_GENERAL_MESSAGES, EMGMRE);
  init_disable_lists(t);
  build_event_dependency_lists(trial_num);
  if (checking && !(VelmarEnv.expMode & LOAD_CHECK_STIMS)) {
    purge_all_queues();
    return TRIAL_RAN;
  }
  const bool preloadAll = (Experiment.Flags & kExpFlagPreloadAll) != 0;
  if (!preloadAll) LoadStimuli(t);
  if (checking) {
    purge_all_queues();
    run_trial_cancel_proc(t);
    return TRIAL_RAN;
  }

  ReserveLoopRecords(t, r);
  PushCancelProc(CancelProc, t);
  PutUpTrialActions(r->ActionArrayIndex);
  if (t->TrialNumber > 0) TrialStartODEVs();
  AddSchedFunc(*curr_time + minLoadTime, EndEvent, 1, event_num_ptrs, 0);

  const bool monitoring = (VelmarEnv.trialMode & MONITOR_EVENTS) != 0;
  const bool scheduleEnds = HasScheduleEndEvents(t);
  SInt16 changes = 1;
  UInt32 lastBreakCheck = TickCount() - 1;
  do {
    // Gives the processor back until the next call is due; input wakes the
    // wait, and it returns after a slice anyway so polled devices are seen.
    if (const UInt64 deadline = NextCallMicros()) WaitForDeadlineOrWake(deadline);
    if (trialTurnHook) trialTurnHook();
    // A due call runs straight from the wait: the pump, the break check
    // and the monitors come after it.
    const SInt32 now = static_cast<SInt32>(GetMillisecs());
    *curr_time = now;
    if (SchedHead && SchedHead->time <= now) {
      DoSchedFunc(SchedHead);
      ++changes;
    }
    EventRecord ignored;
    WaitNextEvent(0, &ignored, 0, nullptr);
    const UInt32 tick = TickCount();
    if (tick != lastBreakCheck) {
      CheckForBreak();
      lastBreakCheck = tick;
    }
    if (monitoring && changes) {
      MonitorManager(t, updateMonitor);
      changes = 0;
    }
    if (PollIDEVs()) {
      MarkVariablesChanged();
      changes = static_cast<SInt16>(changes + fire_matched_actions());
    }
    responseTime = 0;
    if (scheduleEnds && !SchedHead) changes = static_cast<SInt16>(changes + EndScheduleEndEvents(t));
    if (!SchedHead && !ActionsKeepTrial()) QuitTrial(0, nullptr, 0, 0);
  } while (SchedHead || AQueueHead);

  if (monitoring && changes) {
    MonitorManager(t, updateMonitor);
    changes = 0;
  }
  for (SInt16 k = 0; k < NumEvents(t); ++k) {
    const Qor_EventType* e = EventOf(t, k);
    if (!e || e->Status < RUNNING || e->Status > CLEARED) continue;
    if (e->Duration == kDurationTrialEnd || e->Duration == kDurationScheduleEnd) {
      EndEvent(1, &event_num_ptrs[k], k, k);
      ++changes;
    } else if (e->Duration == kDurationTrialAbort) {
      AbortEvent(1, &event_num_ptrs[k], k, k);
      ++changes;
    }
  }
  // The trial's times are complete before its devices hear of its end
  // and before its data row is written.
  ResolvePendingOnsets(true);
  if (monitoring && changes) MonitorManager(t, updateMonitor);
  PopCancelProc();
  if (!preloadAll) {
    for (SInt16 k = 1; k < NumEvents(t); ++k) {
      const Qor_EventType* e = EventOf(t, k);
      const EventRec* rec = EventRecOf(e);
      if (rec && Preloaded(rec)) UnloadODEVitem(e->Stimulus, rec->Type);
    }
  }
  RunTrialEndActions();
  if ((t = TrialAt(position)) && t->TrialNumber > 0) TrialEndODEVs();
  if (t) t->Status = TRIAL_RAN;
  *curr_time = static_cast<SInt32>(GetMillisecs());
  ResolvePendingOnsets(true);
  purge_all_queues();
  return TRIAL_RAN;
}
