// Building one factor trial ('BB1T') and the condition-name mode it uses.
//
// Minimal form until the trial build's own work: the mode is read, and
// 'BB1T' builds nothing and answers 0, so a run stops at its first trial.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

namespace factor {

SInt16 BuildOneFactorTrial(TrialType* trial, ExperimentType* exp);
// `tablesOnlyForConditionNames` from the experiment's "DataFields".
void CheckConditionNameType();

}  // namespace factor
