// Stimulus reuse: the optimisation mode read from "Optimize", the records
// of constant events and of events built with given factor levels, and the
// check report of how often each event position was reused.
//
// Partial form until the trial build's work: the mode, the release of the
// records and the report are here; recording and finding reusable events
// come with building one trial.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/FactorState.h"

namespace factor {

enum : SInt16 {
  block_constant = 1,
  cond_constant = 2,
};

// An event built once and reused in its scope.
struct ConstantRecord {
  EntryRef* ref;  // the event entry, one share
  SInt16 eventRec;
  SInt32 eventStimulus;
  SInt16 constType;     // 0 the run, block_constant, cond_constant
  EntryRef* typeEntry;  // the block's or condition's entry, one share
};

// An event built in full, with the levels of the factors it used after it.
struct OptimizeRecord {
  EntryRef* event;  // one share
  ConditionRec* condition;
  SInt16 eventRecord;
  SInt32 stimulus;
  VersionMarker* vm;
  // the level values follow
};

// `factor_optimize` from the experiment's "Optimize".
void CheckFactorOptimize(VersionMarker** vm);
// 0 when the record serves the event entry here.
SInt16 ConstantCompare(const void* event, const void* record);
// Gives back every constant record's shares and empties the list.
void FreeConstants();
// Gives back the block's reuse records and their list.
void FreeOptimizeRec(BlockDef* def);
// 'BCHK': per event position, how often it was reused and built.
void FactOutputCheckData(infstr report);

}  // namespace factor
