// Handing recorded responses to the data filters (minimal form, see the
// header).
#include "runtime/data/StoreData.h"

#include "runtime/experiment/CompiledExperiment.h"
#include "shell/ShellGlobals.h"

namespace {
SInt16 start_pos = 0;
}  // namespace

void StoreData() {
  if (VelmarEnv.expMode & (CHECK_MODE | PRACTICE_MODE)) return;
  start_pos = Experiment.Data ? Experiment.Data->count : SInt16{0};
}

SInt16 StoreDataStartPos() { return start_pos; }

void ResetStoreData() { start_pos = 0; }
