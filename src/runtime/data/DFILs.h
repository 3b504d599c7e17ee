// The data-filter protocol: the parameter block and the three messages a
// data filter answers, 'Dopn' when a run opens, 'Ddat' after each stored
// response and 'Dcls' when the run ends.
//
// Minimal form until the data-filter manager's own work: the block and the
// codes only; nothing sends them yet.
#pragma once

#include "platform/base/Types.h"
#include "platform/time/DateTime.h"
#include "runtime/experiment/CompiledExperiment.h"

enum : SInt32 {
  kDFILOpen = 'Dopn',
  kDFILData = 'Ddat',
  kDFILClose = 'Dcls',
};

// A filter answers each message as a procedure (short n, DFILParams*);
// 'Ddat' carries the number of new records in n and the first of them in
// `data` (the records lie one after the other). No pointer into the
// records may be kept past the message.
struct DFILParams {
  DataRecord* data;  // null at 'Dopn'
  char* scriptFile;
  DateTimeRec startDate;
  DateTimeRec endDate;
  SInt32 startTime;
  SInt32 endTime;
  SInt16 numRests;
  SInt32 restPeriod;
  SInt32 randomSeed;
};
