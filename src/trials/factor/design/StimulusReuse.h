// Stimulus reuse: the optimisation mode read from "Optimize", the records
// of constant events and of events built with given factor levels, and the
// check report of how often each event position was reused.
//
// A reuse record keeps its level values in an array of its own, as many as
// the factors of every level had when it was made, so factors nested in
// levels later never overflow it; a record whose count differs from the
// current one is not reused.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/module/FactorState.h"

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
  SInt16* levels;  // one per factor of every level, 16-bit
  SInt16 levelCount;
};

// `factor_optimize` from the experiment's "Optimize".
void CheckFactorOptimize(VersionMarker** vm);
// 0 when the record serves the event entry here.
SInt16 ConstantCompare(const void* event, const void* record);
// The constant record serving `event` here: 1 with its event record and
// stimulus.
SInt16 FindConstant(EntryRef* event, SInt16* eventRec, SInt32* stimulus);
// After a full build: records the event as constant when its own
// "Constant" says so (1), else 0. The event's markers are released.
SInt16 RecordConstant(EntryRef* event, SInt16 eventRec, SInt32 stimulus);
// The event record of a reuse record of `def` for `event` at the current
// levels (its stimulus in `*stimulus`), or -1.
SInt16 EventParsedAlready(EntryRef* event, BlockDef* def, SInt32* stimulus);
// Appends a reuse record, taking over `vm`.
void MakeOptimizeRec(BlockDef* def, EntryRef* event, SInt16 record, SInt32 stimulus, VersionMarker* vm);
// 0 when `record` serves `event` at the current levels.
SInt16 IsReusable(EntryRef* event, const OptimizeRecord* record);
// The factors of every level the reuse records of `def` hold values of.
SInt16 ComputeBlockLevelCount(BlockDef* def);
void SetUsedListUsedFlags(SInt16* levels);
// Gives back every constant record's shares and empties the list.
void FreeConstants();
// Gives back the block's reuse records and their list.
void FreeOptimizeRec(BlockDef* def);
// 'BCHK': per event position, how often it was reused and built.
void FactOutputCheckData(infstr report);

}  // namespace factor
