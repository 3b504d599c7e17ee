// The compiled experiment: the record `Experiment` with its eighteen lists
// and their item records, the zone everything else it owns lives in, the
// trial list `IMS`, and two queries (a readable line per trial, the context
// text of run-time error messages).
//
// Records refer to one another by 16-bit list index, -1 for none. Trial
// records, event records, actions, input masks and every index array are
// added with duplicates refused, so equal ones are stored once and shared
// by every trial that uses them; `Events` and `Data` are never shared.
#pragma once


#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/time/DateTime.h"
#include "runtime/expressions/ExprElements.h"

// ---- Item records -------------------------------------------------------------

// Trial states (`TrialType::Status`).
enum : SInt16 {
  TRIAL_NOT_RUN = 0,
  TRIAL_INITIALIZED = 1,
  TRIAL_ABORTED = 2,
  TRIAL_RAN = 3,
};

// Event states (`Qor_EventType::Status`).
enum : SInt16 {
  ON_DECK = 0,
  LOADED = 1,
  ON_QUEUE = 2,
  RUNNING = 3,
  SHOWING = 4,
  MASKED = 5,
  CLEARED = 6,
  ABORTED = 7,
  ENDED = 8,
};

// One built trial: an item of `IMS` and of the trial loop's list.
struct TrialType {
  SInt16 TrialNumber;  // 1 for the first trial; 0 marks a start trial
  SInt16 Rec;          // index in `TrialRecs`
  SInt16 FirstEvent;   // index in `Events` of the trial's event 0
  SInt16 Status;
};

// The flag byte of the shared trial and event records: `Inited` is its top
// bit, as compiled experiment files store it.
struct RecordFlags {
  UInt8 unused : 7;
  UInt8 Inited : 1;  // the record has been through per-trial preparation
};
static_assert(sizeof(RecordFlags) == 1);

// A shared trial description. Equal when all fields but `Flags` are.
struct TrialRec {
  SInt16 NumEvents;         // event 0 included
  SInt16 Condition;         // index in `ConditionNames`
  SInt32 MinLoadTime;
  SInt16 ActionArrayIndex;  // index in `ActionIndexArrays` of the trial's own actions
  RecordFlags Flags;
};

// The flag byte of an event's run-time state; `expr_duration` is its top bit.
struct EventFlags {
  UInt8 unused : 7;
  UInt8 expr_duration : 1;  // `Duration` holds a parsed expression
};
static_assert(sizeof(EventFlags) == 1);

// The run-time state of one event of one built trial: event k of a trial
// is `Events[FirstEvent + k]`. Never shared.
struct Qor_EventType {
  SInt16 Status;
  SInt16 EventNumber;
  SInt16 Rec;             // index in `EventRecs`
  SInt32 Stimulus;        // the output device's stimulus reference
  SInt32 ActualOnset;     // milliseconds of the experiment clock
  SInt32 ActualDuration;
  SInt32 Duration;        // milliseconds or a duration code
  EventFlags Flags;
  // The parsed duration while `Flags.expr_duration` is set: a pointer does
  // not fit `Duration`'s 32 bits on this host.
  ExprElem* DurationExpr = nullptr;
};

// A shared event description. Equal when all fields before `ClearType` are.
struct EventRec {
  SInt16 Name;              // index in `EventNames`
  SInt16 Tag;               // index in `EventNames`
  SInt32 Type;              // the event's output device, -1 for none
  SInt32 LoadTime;
  SInt16 OnsetRef;          // index in `EventRefStrings`
  SInt16 EndRef;            // index in `EventRefStrings`
  SInt16 ClearTypeIndex;    // index in `FlagStrings`
  SInt16 DurationIndex;     // index in `EventRefStrings`
  SInt16 ActionArrayIndex;  // index in `ActionIndexArrays`
  SInt16 ClearType;         // clear-type flag bits, derived at preparation
  RecordFlags Flags;
};

// A condition of an action: the input device, the device's mask, and the
// time of the first response. Equal when `type` and `mask` are. `matched`
// says whether `time` holds a response, so one at clock time 0 counts.
struct InputMask {
  SInt32 type;
  SInt32 mask;
  SInt32 time;
  SInt16 matched = 0;
};

// Every action function and every scheduled call has this form.
using EMActionProc = void (*)(SInt16 paramc, Ptr* params, SInt16 event_ref, SInt16 put_up_by_event);

// The call part of an action or of a scheduled call.
struct QueueFunc {
  EMActionProc ptr;
  Ptr* params;            // parameter values
  SInt16 name;            // index in `ParamStrings` of the action's name
  SInt16 paramc;
  SInt16 paramIndIndex;   // index in `ParamIndexLists`
  SInt16 paramInfoIndex;  // index in `ParamIndexLists`
  SInt16 EventRefIndex;   // index in `EventRefStrings`
  SInt16 PutUpByEvent;
  SInt16 EventRef;
};

// A compiled action. The call pointer, parameter values, `qf.paramc`,
// `qf.PutUpByEvent`, `numMasks` and `masks` are filled per trial and take no
// part in the comparison.
struct Action {
  QueueFunc qf;
  SInt16 instances;
  SInt16 maskIndicesIndex;  // index in `InputMaskIndexArrays`
  SInt16 numMasks;
  InputMask* masks;
  SInt32 start;  // mask of the condition "START", -1 for none
  SInt32 end;    // mask of the condition "END", -1 for none
};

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

// ---- The record -----------------------------------------------------------------

// The log-file field has the size of a designation; only its first 16 bits
// are used, for the index in `FileNames` of the LOG file's name.
union ExpLogFile {
  SInt16 index;
  FileRec space;
};

// Fields in the order compiled experiment files store them.
struct ExperimentType {
  SInt16 Flags;   // index in `FlagStrings` until the experiment is initialised, then flag bits
  SInt16 Status;
  ZYMList EventNames;        // C strings, matched ignoring case
  ZYMList ConditionNames;    // C strings, matched ignoring case
  ZYMList EventRefStrings;   // C strings, matched ignoring case
  ZYMList FlagStrings;       // C strings, case-sensitive
  ZYMList ParamStrings;      // C strings, case-sensitive
  ZYMList FileNames;         // C strings, case-sensitive
  ZYMList ParamIndexLists;   // index arrays into `ParamStrings`
  ZYMList KeyMaskArrays;     // index arrays of key masks
  ZYMList TrialRecs;
  ZYMList Events;            // Qor_EventType, never shared
  ZYMList EventRecs;
  ZYMList EventIndexArrays;
  ZYMList Actions;
  ZYMList ActionIndexArrays;
  ZYMList InputMasks;
  ZYMList InputMaskIndexArrays;
  ZYMList ResourceFiles;     // C strings, matched ignoring case
  ZYMList Data;              // DataRecords, in the order recorded
  char* Title;               // 256 bytes in the zone
  FileRec script_file;
  ExpLogFile log_file;
  SInt16 instruction_file;   // index in `FileNames`, -1 for none
  SInt16 debrief_file;       // index in `FileNames`, -1 for none
  char* DataFieldSeparator;  // not used by the run-time
  char* DataRecordSeparator;
  DateTimeRec StartDate;
  DateTimeRec EndDate;
  SInt32 StartTime;          // experiment clock when the first trial was about to run; -1 until then
  SInt32 EndTime;
  SInt16 NumRests;           // trials between rests, 0 for none
  SInt32 RestPeriod;         // shortest rest in milliseconds, 0 for none
};

extern ExperimentType Experiment;
// The trials built so far for the open experiment, in run order; null
// while none is being built.
extern ZYMList IMS;
// The compiled experiment's zone: 300,000 bytes, growing by more zones.
extern ExpZoneRec* imsZone;
constexpr SInt32 kIMSZoneSize = 300000;

// ---- Creation and release -------------------------------------------------------

// Makes the zone, the lists and the default records (event record 0, trial
// records 0 and 1), the default-duration list, the function table's names
// and the variable table.
void Init_ZYM_IMS();
// Purges the extensions nobody holds, then releases all of it and clears
// the list fields of `Experiment`; releasing twice is harmless.
void IMSCleanUp();

// Blocks of the compiled experiment's zone; null when it fails.
Ptr IMSMalloc(SInt32 size);
Ptr IMSRealloc(Ptr ptr, SInt32 size);
void IMSFree(LogicalAddress ptr);

// Compare procedures of the shared lists: 0 when the records are the same.
SInt16 CompareTrialRecs(const void* item, const void* stored);
SInt16 CompareEventRecs(const void* item, const void* stored);
SInt16 CompareActions(const void* item, const void* stored);
SInt16 CompareInputMasks(const void* item, const void* stored);

// ---- Queries ----------------------------------------------------------------------

// Appends a readable line for trial `which` of `IMS`: "<StartTrial>" for a
// start trial, nothing for a negative trial number, else the condition and
// each event with its stimulus text or "(NULL)".
void GetEventsInTrial(SInt16 which, infstr buffer);

// Selectors of `GetErrorContext`.
enum : SInt16 {
  kErrorContextEvent = 0,   // (short trial from 1, short event): "Trial %hd, Event %s"
  kErrorContextSource = 1,  // (Ptr attribute source, short which): "Entry: %s"
};
// The context text of a run-time error message, in one static buffer of
// 256 characters that the next call overwrites; null for another selector.
char* GetErrorContext(SInt16 selector, ...);
