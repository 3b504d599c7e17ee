// The trial lookups of the preparation of compiled trials that the data
// readers need.
//
// Stand-in until that work lands: it defines the same names, and this file
// goes when its definitions come.
#include "runtime/data/DataQueries.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"

SInt16 tr = 0;

namespace {

TrialType* TrialItem(SInt16 index) {
  ZYMList list = TrialList ? TrialList : IMS;
  if (!list || index < 0 || index >= list->count) return nullptr;
  return static_cast<TrialType*>(GetFromList(list, index));
}

}  // namespace

char* GetParamString(SInt16 index) {
  ZYMList strings = Experiment.ParamStrings;
  if (!strings || index < 0 || index >= strings->count) return nullptr;
  return static_cast<char*>(GetFromList(strings, index));
}

SInt32 GetIMSEventType(SInt16 trial, SInt16 event) {
  const TrialType* t = TrialItem(static_cast<SInt16>(trial - 1));
  const auto* rec = t ? static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, t->Rec)) : nullptr;
  if (!rec || event < 0 || event >= rec->NumEvents) return -1;
  const auto* e = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(t->FirstEvent + event)));
  const auto* er = e ? static_cast<EventRec*>(GetFromList(Experiment.EventRecs, e->Rec)) : nullptr;
  return er ? er->Type : -1;
}

SInt16 GetCurTrialNum() {
  const TrialType* t = TrialItem(static_cast<SInt16>(tr + RunStartTrialNum));
  return t ? t->TrialNumber : 0;
}
