// Preparing trials, the trial zone and the running trial's position; the
// opening, runs and end of the experiment are in ExperimentRuns.cpp.
#include "runtime/experiment/ExperimentLifeCycle.h"

#include "foundations/memory/MemoryLayer.h"
#include "foundations/system/TimingRecords.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialPreparation.h"

ZYMList TrialList = nullptr;
SInt16 tr = 0;
ExpZoneRec* EM_TrialZone = nullptr;

namespace {

// The bracket of a preparation: timed under 'INIT', with failed
// allocations offering Cancel; both are put back even when a cancel
// unwinds through it.
class PreparationScope {
 public:
  PreparationScope() : saved_(MemFailCancelEnable) {
    StartTimedProcedure(0, 'INIT');
    MemFailCancelEnable = 1;
  }
  ~PreparationScope() {
    MemFailCancelEnable = saved_;
    EndTimedProcedure(0, 'INIT');
  }
  PreparationScope(const PreparationScope&) = delete;
  PreparationScope& operator=(const PreparationScope&) = delete;

 private:
  SInt16 saved_;
};

}  // namespace

SInt16 ZYM_Init_Trials(ZYMList trials, SInt16 index, SInt16 count) {
  PreparationScope scope;
  TrialList = trials;
  SInt16 result = 1;
  for (SInt16 i = 0; i < count; ++i) {
    result = init_IMS(static_cast<SInt16>(index + i));
    if (!result) break;
  }
  return result;
}

void InitTrialZone() {
  // What the scheduler held lived in the zone.
  forget_trial_structures();
  if (EM_TrialZone)
    InitExpZone(EM_TrialZone);
  else
    EM_TrialZone = NewExpZone(kTrialZoneSize);
}

Ptr TrialMalloc(SInt32 size) {
  if (!EM_TrialZone) InitTrialZone();
  return EM_TrialZone ? static_cast<Ptr>(ExpZoneMalloc(EM_TrialZone, size)) : nullptr;
}

void TrialFree(LogicalAddress ptr) {
  if (ptr && EM_TrialZone) ExpZoneFree(EM_TrialZone, ptr);
}

void CloseTrialZone() {
  forget_trial_structures();
  if (EM_TrialZone) CloseExpZone(EM_TrialZone);
  EM_TrialZone = nullptr;
}
