// Looking up the events of compiled trials: event references of names and
// keywords, event numbers of names, names of event numbers, the string
// parameters of actions, and the device and stimulus of an event.
//
// Trials are named three ways: by position in `TrialList` (from 0), by
// position within the current run (from 0, offset by `RunStartTrialNum`),
// and by trial number (from 1). Failed lookups are reported as cancelling
// errors.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Special event references that stand for no event of the trial.
enum : SInt16 {
  kEventRefNone = -1,       // EMNK or an empty text
  kEventRefTrialEnd = -3,   // the trial level (EMTEK)
  kEventRefForceOne = -4,   // the end action of a condition-based duration (EMFOOK)
  kEventRefForceAll = -5,   // warned about with unlimited instances (EMFOAK)
  kEventRefUnknown = -99,   // a lookup that failed (EMUEK)
};

// The reference a special keyword (EMNK, EMTEK, EMFOOK, EMFOAK, any case)
// stands for in every trial; 0 for any other text.
SInt16 SpecialEventRef(const char* name);
// The event reference of `name` in item `trial_num` of `TrialList`: without
// `events_only` the keywords of the special references (and EMLK, the last
// event) first, then the trial's event names, case-insensitively. -99
// after a report.
SInt16 GetEventRef(const char* name, SInt16 trial_num, SInt16 events_only);
// The event number of `name` (or EMLK) in trial `trial` of the current run;
// -99 after a report.
SInt16 GetEventNum(const char* name, SInt16 trial);
// The same in the trial numbered `trial_num` (from 1); -1 after a report.
SInt16 GetExpEventNum(const char* name, SInt16 trial_num);

// The name of event `event_num` (0 to NumEvents - 1) of trial `t`, "" when
// the event has none, or the keyword of a special reference -3, -4, -5 or
// -99; null after reporting any other number.
char* EventName(TrialType* t, SInt16 event_num);

// Item `index` of `ParamStrings`, null for a negative index: how action
// and device procedures read their string parameters.
char* GetParamString(SInt16 index);
// The output device (`EventRec.Type`) and the stimulus reference of event
// `event` of the trial numbered `trial`; -1 and 0 when there is none.
SInt32 GetIMSEventType(SInt16 trial, SInt16 event);
SInt32 GetIMSEventStim(SInt16 trial, SInt16 event);
// The trial number of the running trial, 0 while none is current.
SInt16 GetCurTrialNum();
