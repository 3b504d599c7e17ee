// The compiled experiment's record and zone (minimal form, see the header).
#include "runtime/experiment/CompiledExperiment.h"

#include "runtime/variables/EMVariables.h"

ExperimentType Experiment = {};
ExpZoneRec* imsZone = nullptr;

void Init_ZYM_IMS() {
  imsZone = NewExpZone(kIMSZoneSize);
  Experiment.Data = InitZYMList(sizeof(DataRecord), structure, 10);
  Init_EM_Variables();
}

void IMSCleanUp() {
  Free_EM_Variables();
  if (Experiment.Data) KillList(Experiment.Data);
  Experiment.Data = nullptr;
  if (imsZone) CloseExpZone(imsZone);
  imsZone = nullptr;
}

Ptr IMSMalloc(SInt32 size) { return static_cast<Ptr>(ExpZoneMalloc(imsZone, size)); }

Ptr IMSRealloc(Ptr ptr, SInt32 size) { return static_cast<Ptr>(ExpZoneRealloc(imsZone, ptr, size)); }

void IMSFree(LogicalAddress ptr) {
  if (ptr) ExpZoneFree(imsZone, ptr);
}
