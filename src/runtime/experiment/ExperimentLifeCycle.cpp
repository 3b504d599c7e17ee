// The experiment's life cycle (minimal form, see the header).
#include "runtime/experiment/ExperimentLifeCycle.h"

#include "foundations/system/TimingRecords.h"

ZYMList TrialList = nullptr;

SInt16 ZYM_Init_Trials(ZYMList trials, SInt16 index, SInt16 count) {
  (void)index;
  (void)count;
  StartTimedProcedure(0, 'INIT');
  TrialList = trials;
  EndTimedProcedure(0, 'INIT');
  return 1;
}
