// The compiled experiment: its record, its memory zone and the recorded
// responses.
//
// Minimal form until the compiled experiment's own work: the record holds
// only the response list, and opening makes the zone, that list and the
// variable table; the other lists, the function table and the default
// durations come with that work.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "platform/base/Types.h"

// One recorded response, an item of `Experiment.Data`. The run-time type
// "Response" describes this layout field by field (the 'dfld' "RT").
struct DataRecord {
  SInt16 Trial;
  SInt16 PutUpByEvent;
  SInt16 DuringEvent;
  SInt16 RemovedByEvent;
  SInt16 RelativeEvent;
  SInt16 Label;
  SInt32 time;
  Ptr IDEVdata;  // the input devices' data at the response, in the zone
};

struct ExperimentType {
  ZYMList Data;  // DataRecords, in the order recorded
};

extern ExperimentType Experiment;
// The compiled experiment's zone: 300,000 bytes, growing by more zones.
extern ExpZoneRec* imsZone;
constexpr SInt32 kIMSZoneSize = 300000;

// Makes the zone, the response list and the variable table.
void Init_ZYM_IMS();
// Releases all of it.
void IMSCleanUp();

// Blocks of the compiled experiment's zone; null when it fails.
Ptr IMSMalloc(SInt32 size);
Ptr IMSRealloc(Ptr ptr, SInt32 size);
void IMSFree(LogicalAddress ptr);
