// Ending and releasing a compiled file's run (see the header).
#include "runtime/files/CompiledRunEnd.h"

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/data/DFILs.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/timer/Timer.h"

namespace {

// Failed allocations offer Cancel while it lives.
struct CancelOnMemFail {
  SInt16 saved = MemFailCancelEnable;
  CancelOnMemFail() { MemFailCancelEnable = 1; }
  ~CancelOnMemFail() { MemFailCancelEnable = saved; }
};

}  // namespace

void ReleaseCompiledRun() {
  // Left open when a device's section failed after the initialisation.
  Close_EM_ResFiles();
  CloseTrialZone();
  FreeODEVs();
  DisconnectODEVs();
  DisconnectIDEVs();
  DisconnectTimer();
  CleanUpDataFilters();
  TrialList = nullptr;
  IMSCleanUp();
}

SInt16 EndCompiledRun() {
  TrialList = IMS;
  SInt16 result = 0;
  ShelterProc(
      [](Ptr data) -> SInt32 {
        CancelOnMemFail cancel;
        *reinterpret_cast<SInt16*>(data) = CloseExperiment();
        return 1;
      },
      reinterpret_cast<Ptr>(&result));
  ReleaseCompiledRun();
  return result;
}
