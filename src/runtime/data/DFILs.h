// The data-filter protocol and its manager: the parameter block and the
// three messages a data filter answers ('Dopn' when a run opens, 'Ddat'
// after each stored response, 'Dcls' when the run ends), and the calls
// that connect the experiment's filters and send them those messages.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/time/DateTime.h"
#include "runtime/experiment/CompiledExperiment.h"

struct EntryRef;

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

// One connected filter: its extension ID and its name's index in `dfilNames`.
struct DFILItem {
  SInt32 id;
  SInt16 name;
};

// The connected filters (one item per ID, in the order connected), their
// names as connected, and the index in `Experiment.Data` of the first
// record not yet delivered.
extern ZYMList dfils;
extern ZYMList dfilNames;
extern SInt16 start_pos;

// The one block every message of a run points at: a filter that keeps the
// pointer it got with 'Dopn' sees the end date and time after the close.
DFILParams* DataFilterParams();

// Loads and secures the data filter `name`: 1, or 0 without a message when
// the name is null or loads nothing. A filter connected twice is listed once.
SInt32 ConnectDataFilter(char* name);
// Connects each filter the experiment entry `exp` names in "DataFilters",
// or "StandardData" when it names none. A name that loads nothing is
// reported with its name; OK goes on without it, Cancel cancels.
void ConnectExperimentDataFilters(EntryRef* exp);
// 'Dopn' to every filter (none in check and practice runs); a filter that
// does not answer cancels the start of the run.
void OpenDataFilters();
// 'Ddat' with the records stored since the last delivery.
void DeliverStoredData();
// Records stored since the last delivery wait (never in check and practice runs).
bool DataWaiting();
// The waiting records delivered, then 'Dcls' to every filter (none in
// check and practice runs) and the release of each; then both lists go.
void CloseDataFilters();
// Destroys both lists (also a cancel procedure while the attributes are read).
void CleanUpDataFilters();
