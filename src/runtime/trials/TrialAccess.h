// Reaching the records of the compiled trials: a trial by its position in
// `TrialList`, its shared description, its events and theirs, and the
// items of the string and index lists. Each answers null (or -1) for an
// index the lists do not hold instead of letting the list report it, so
// callers report in their own words.
//
// Addresses point into list blocks: valid until the list next grows.
#pragma once

#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"

namespace trial_access {

inline void* Item(ZYMList list, SInt16 index) {
  return list && index >= 0 && index < list->count ? GetFromList(list, index) : nullptr;
}

inline TrialType* TrialAt(SInt16 position) { return static_cast<TrialType*>(Item(TrialList, position)); }
// The running trial: item `RunStartTrialNum + tr` of `TrialList`.
inline TrialType* CurrentTrial() { return TrialAt(static_cast<SInt16>(RunStartTrialNum + tr)); }

inline TrialRec* RecOf(const TrialType* t) {
  return t ? static_cast<TrialRec*>(Item(Experiment.TrialRecs, t->Rec)) : nullptr;
}
inline SInt16 NumEvents(const TrialType* t) {
  const TrialRec* rec = RecOf(t);
  return rec ? rec->NumEvents : 0;
}
// Event k (0 to NumEvents - 1) of trial t.
inline Qor_EventType* EventOf(const TrialType* t, SInt16 k) {
  if (!t || k < 0 || k >= NumEvents(t)) return nullptr;
  return static_cast<Qor_EventType*>(Item(Experiment.Events, static_cast<SInt16>(t->FirstEvent + k)));
}
inline EventRec* EventRecOf(const Qor_EventType* e) {
  return e ? static_cast<EventRec*>(Item(Experiment.EventRecs, e->Rec)) : nullptr;
}
inline char* StringAt(ZYMList list, SInt16 index) { return static_cast<char*>(Item(list, index)); }
// The 16-bit values of index array `index` of `list`, their number in
// `*length`; null (and 0) for none.
inline SInt16* IndexArray(ZYMList list, SInt16 index, SInt16* length) {
  *length = 0;
  if (!list || index < 0 || index >= list->count) return nullptr;
  return GetIndexArrayFromList(list, index, length);
}
inline Action* ActionAt(SInt16 index) { return static_cast<Action*>(Item(Experiment.Actions, index)); }

}  // namespace trial_access
