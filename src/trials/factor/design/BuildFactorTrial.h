// Building one factor trial ('BB1T'): a queued rerun replayed, or the
// block and condition chosen, the trial named, its events' attributes read
// through inheritance and the factor engine, the stimuli allocated by the
// output devices (or reused), and the records appended to the compiled
// experiment, each string, array and record stored once and shared.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/VersionMarkers.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

// 1 when the trial was built or replayed; 0 when no condition could be
// chosen or an event's output device is missing.
SInt16 BuildOneFactorTrial(TrialType* trial, ExperimentType* exp);
// `tablesOnlyForConditionNames` from the experiment's "DataFields".
void CheckConditionNameType();

// The chain (most specific first) and `entrylist` (least specific first)
// of the design levels above the trial's events.
InheritRec* SetUpHighLevelInheritance(InheritRec* chain);
// The trial's name from `pattern` into `conditionname`: the text before
// '<', the current level names separated by the text up to '>', then the
// rest. Each part holds at most 255 characters.
void MakeFactoredConditionName(BlockDef* def, const char* pattern);

}  // namespace factor
