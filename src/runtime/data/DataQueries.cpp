// The data queries, read straight from the compiled experiment and the
// variable table. The trials are the run's list, or the built list while
// no run has taken them.
#include "runtime/data/DataQueries.h"

#include <algorithm>
#include <cstring>

#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

namespace {

// Each query walks from a trial number to the trial, from there to its compiled record, and on to
// the event or string it asks about. Trial, RecOf, Event and EventRecOf are the steps of that
// walk; a step that finds nothing hands null to the next, and the public function turns that into
// its own empty answer. The compiled experiment, the trial list and the variable table are only
// read here.
ZYMList Trials() { return TrialList ? TrialList : IMS; }

TrialType* Trial(SInt16 t) {
  ZYMList list = Trials();
  // Trials count from 1 but list slots from 0, so trial 1 is slot 0; zero and negative numbers are
  // refused before the subtraction.
  if (!list || t < 1 || t > list->count) return nullptr;
  return static_cast<TrialType*>(GetFromList(list, static_cast<SInt16>(t - 1)));
}

TrialRec* RecOf(const TrialType* trial) {
  return trial ? static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, trial->Rec)) : nullptr;
}

Qor_EventType* Event(SInt16 t, SInt16 e) {
  TrialType* trial = Trial(t);
  const TrialRec* rec = RecOf(trial);
  // The record, not the list, bounds `e`: the trials' events share Experiment.Events, so with
  // FirstEvent 40 and NumEvents 3 the slots are 40 to 42, and an `e` of 3 would reach beyond this
  // trial.
  if (!rec || e < 0 || e >= rec->NumEvents) return nullptr;
  return static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(trial->FirstEvent + e)));
}

EventRec* EventRecOf(SInt16 t, SInt16 e) {
  const Qor_EventType* event = Event(t, e);
  return event ? static_cast<EventRec*>(GetFromList(Experiment.EventRecs, event->Rec)) : nullptr;
}

char* StringAt(ZYMList list, SInt16 index) {
  // A negative index means no string, which lets callers pass a record's Condition or Tag
  // unchecked.
  if (!list || index < 0 || index >= list->count) return nullptr;
  return static_cast<char*>(GetFromList(list, index));
}

char emptyText[] = "";

}  // namespace

SInt16 DataGetNumTrials() { return Trials() ? Trials()->count : 0; }

SInt16 DataGetNumConditions() { return Experiment.ConditionNames ? Experiment.ConditionNames->count : 0; }

char* DataGetConditionString(SInt16 t) {
  const TrialRec* rec = RecOf(Trial(t));
  return rec ? StringAt(Experiment.ConditionNames, rec->Condition) : nullptr;
}

SInt16 DataGetConditionNum(SInt16 t) {
  const TrialRec* rec = RecOf(Trial(t));
  return rec ? rec->Condition : -1;
}

SInt16 DataGetTrialStatus(SInt16 t) {
  const TrialType* trial = Trial(t);
  return trial ? trial->Status : static_cast<SInt16>(TRIAL_NOT_RUN);
}

SInt16 DataGetNumEvents(SInt16 t) {
  const TrialRec* rec = RecOf(Trial(t));
  return rec ? rec->NumEvents : 0;
}

// The special references are answered before the range check, which would otherwise give null for
// one outside the trial's own events.
char* DataGetEventName(SInt16 t, SInt16 e) {
  switch (e) {
    case kEventRefTrialEnd:
    case kEventRefForceOne:
    case kEventRefForceAll:
    case kEventRefUnknown:
      return EventName(Trial(t), e);  // the keyword of the reference
    default:
      break;
  }
  // A filter asking about an event that is not there gets null, not a run-time error.
  if (e < 0 || e >= DataGetNumEvents(t)) return nullptr;
  return EventName(Trial(t), e);
}

const char* DataFindEventName(SInt16 t, SInt16 e) {
  if (e < 0 || e >= DataGetNumEvents(t)) return "";
  const char* name = EventName(Trial(t), e);
  return name ? name : "";
}

char* DataGetEventTag(SInt16 t, SInt16 e) {
  const EventRec* rec = EventRecOf(t, e);
  return rec ? StringAt(Experiment.EventNames, rec->Tag) : nullptr;
}

char* DataGetEventStimString(SInt16 t, SInt16 e, char* buf) {
  buf[0] = 0;
  const Qor_EventType* event = Event(t, e);
  const EventRec* rec = EventRecOf(t, e);
  if (!event || !rec || rec->Type < 0) return buf;
  char text[kStimStringSize] = "";
  const char* given = StimRef2String(rec->Type, event->Stimulus, text);
  if (!given) return buf;
  // Cuts at the first '|' or at the buffer's end, whichever comes first: "face|2" gives n = 4 and
  // "face". One byte is held back for the closing zero.
  const size_t n = std::min(std::strcspn(given, "|"), static_cast<size_t>(kStimStringSize - 1));
  std::memmove(buf, given, n);
  buf[n] = 0;
  return buf;
}

// Relative to the start event: 15200 against a start of 15000 gives 200, and event 0 itself gives
// 0.
SInt32 DataGetActualOnset(SInt16 t, SInt16 e) {
  const Qor_EventType* event = Event(t, e);
  const Qor_EventType* start = Event(t, 0);
  return event && start ? event->ActualOnset - start->ActualOnset : 0;
}

SInt32 DataGetRawActualOnset(SInt16 t, SInt16 e) {
  const Qor_EventType* event = Event(t, e);
  return event ? event->ActualOnset : 0;
}

SInt32 DataGetActualDuration(SInt16 t, SInt16 e) {
  const Qor_EventType* event = Event(t, e);
  return event ? event->ActualDuration : 0;
}

char* DataGetResponseLabel(SInt16 label) { return StringAt(Experiment.ParamStrings, label); }

SInt32 GetVariableByName(const char* name) {
  return EM_Variables && name ? var_name_to_index(name, EM_Variables) : 0;
}

char* GetVariableName(SInt32 var) {
  if (!EM_Variables || var <= 0 || var >= VarTableInfo(EM_Variables)->first_free) return nullptr;
  return EM_Variables[var].name;
}

char* GetVariableValueAsString(SInt32 var) {
  // GetVariableName doubles as the range check of `var`, so it must come before the table is
  // indexed.
  if (!GetVariableName(var)) return emptyText;
  const Variable& v = EM_Variables[var];
  if (v.type < 0 || v.type > kLastScalarType || !v.value) return emptyText;
  return value_to_string(v.value, v.type);
}
