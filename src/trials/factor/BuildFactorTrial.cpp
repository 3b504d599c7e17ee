// Building one factor trial.
//
// Minimal form until the trial build's own work: nothing is built yet.
#include "trials/factor/BuildFactorTrial.h"

#include "runtime/experiment/BuilderManager.h"
#include "script/values/TokenRead.h"
#include "trials/factor/FactorScript.h"
#include "trials/factor/FactorState.h"

namespace factor {

SInt16 BuildOneFactorTrial(TrialType*, ExperimentType* exp) {
  theExp = exp;
  return 0;
}

void CheckConditionNameType() {
  tablesOnlyForConditionNames = 0;
  EntryRef* fields = Attrib(ExperimentEntry(), "DataFields");
  const SInt16 n = TokenCount(fields);
  for (SInt16 i = 0; i < n; ++i)
    if (SameText(Token(fields, i), "TABLE_CONDITION_NAMES")) {
      tablesOnlyForConditionNames = 1;
      return;
    }
}

}  // namespace factor
