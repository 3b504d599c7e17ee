// The event monitor: the trial, its condition, the time since it began,
// each event with its state and actual duration, and the queued actions.
// During a trial each refresh waits for a key in step mode (else checks
// for a pause) and then sets the clock back, so neither the refresh nor
// the wait counts in the trial's times.
#include <cstdio>

#include "foundations/environment/RunEnvironment.h"
#include "runtime/experiment/Documents.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/monitors/MonitorManager.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/PendingOnsets.h"
#include "runtime/trials/Scheduler.h"

using namespace monitor_internal;

namespace {

// Kept between refreshes until the experiment closes, open window or not.
TrialType* t = nullptr;
TrialRec* t_rec = nullptr;
SInt16 last_trial = -1;
const char* condition_name = nullptr;
SInt32 event_time = 0;

constexpr const char* kRule = "______________________________________________";

const char* Text(ZYMList list, SInt16 index) {
  const char* s = index >= 0 ? static_cast<const char*>(GetFromList(list, index)) : nullptr;
  return s ? s : "";
}

const char* Named(const char* s) { return s ? s : ""; }

void Refresh() {
  ListHandle list = event_monitor_list;
  LDoDraw(false, list);
  UInt32 refresh = 0;
  // The monitor shows what is known: it never waits for a frame.
  if (t) ResolvePendingOnsets(false);
  if (t) {
    refresh = GetMillisecs();
    auto* start = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, t->FirstEvent));
    event_time = static_cast<SInt32>(refresh) - (start ? start->ActualOnset : 0);
    condition_name = t_rec && t_rec->Condition >= 0 ? Text(Experiment.ConditionNames, t_rec->Condition) : nullptr;
    last_trial = t->TrialNumber;
  } else {
    condition_name = nullptr;
  }

  const SInt16 rows = Rows(list);
  if (rows > 3) {
    for (SInt16 r = 0; r < rows; ++r) LClrCell(Cell{r, 0}, list);
  }
  char line[128];
  if (last_trial == -1) {
    std::snprintf(line, sizeof line, "Trial: %s", "None run yet");
  } else {
    std::snprintf(line, sizeof line, "Trial: %hd", last_trial);
  }
  SetRow(list, 0, line);
  std::snprintf(line, sizeof line, "Condition: %s", Named(condition_name));
  SetRow(list, 1, line);
  std::snprintf(line, sizeof line, "Time: %5ld", static_cast<long>(event_time));
  SetRow(list, 2, line);
  SetRow(list, 3, kRule);

  if (!t) {
    LDoDraw(true, list);
    Redraw(event_monitor_window, list);
    return;
  }
  const SInt16 numEvents = t_rec ? t_rec->NumEvents : 0;
  for (SInt16 i = 0; i < numEvents; ++i) {
    auto* ev = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(t->FirstEvent + i)));
    if (!ev) break;
    auto* rec = static_cast<EventRec*>(GetFromList(Experiment.EventRecs, ev->Rec));
    const char* name = rec && rec->Name >= 0 ? Text(Experiment.EventNames, rec->Name) : "";
    const char* state = ev->Status >= 0 && ev->Status <= ENDED ? EventStatusStrings[ev->Status] : "";
    std::snprintf(line, sizeof line, "%-15.15s  %-10.10s %5ld", name, state, static_cast<long>(ev->ActualDuration));
    SetRow(list, static_cast<SInt16>(4 + i), line);
  }
  SInt16 row = static_cast<SInt16>(numEvents + 4);
  SetRow(list, row++, kRule);
  if (AQueueHead) {
    SetRow(list, row++, "Action:      Put Up By: Active Until:");
    TrialType* running = static_cast<TrialType*>(
        TrialList ? GetFromList(TrialList, static_cast<SInt16>(RunStartTrialNum + tr)) : nullptr);
    for (ActionQueueElem* a = AQueueHead; a; a = a->next) {
      const char* fn = Named(GetFunctionName(a->act.qf.ptr));
      const char* putUp = running && a->act.qf.PutUpByEvent >= 0 ? Named(EventName(running, a->act.qf.PutUpByEvent)) : "";
      const char* until = running && a->act.qf.EventRef >= 0 ? Named(EventName(running, a->act.qf.EventRef)) : "";
      std::snprintf(line, sizeof line, " %-10.10s%3hd  %-10.10s %-10.10s", fn, a->act.instances, putUp, until);
      SetRow(list, row++, line);
    }
  }
  LDoDraw(true, list);
  Redraw(event_monitor_window, list);
  if (VelmarEnv.suspendSys == SYSTEM_DISABLE) {
    if (VelmarEnv.trialMode & STEP_EVENTS)
      WaitForKey();
    else
      CheckForPause();
    SetMillisecs(refresh);
  }
}

}  // namespace

short init_event_monitor() {
  if (event_monitor_active) return 1;
  if (OpenMonitor(kEventMonitorDialog, update_event_monitor_proc, close_event_monitor, &event_monitor_dialog,
                  &event_monitor_window, &event_monitor_list))
    event_monitor_active = 1;
  return 1;
}

void update_event_monitor_proc(WindowPtr) { EventMonitorManager(nullptr, updateMonitor); }

void EventMonitorManager(TrialType* trial, SInt16 msg) {
  switch (msg) {
    case initMonitor:
      init_event_monitor();
      break;
    case closeMonitor:
      close_event_monitor();
      return;
    case resetMonitor:
      // Forgotten even while the window is closed: the trial belongs to the
      // experiment that is closing, and a monitor opened later must not
      // read it.
      event_time = 0;
      condition_name = nullptr;
      t = nullptr;
      t_rec = nullptr;
      last_trial = -1;
      if (!event_monitor_active) return;
      Refresh();
      return;
    case updateMonitor:
      break;
    default:
      return;
  }
  if (!event_monitor_active || !event_monitor_list) return;
  if (!(VelmarEnv.trialMode & MONITOR_EVENTS)) {
    Redraw(event_monitor_window, event_monitor_list);
    return;
  }
  if (trial) {
    t = trial;
    t_rec = trial->Rec >= 0 ? static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, trial->Rec)) : nullptr;
  }
  Refresh();
}
