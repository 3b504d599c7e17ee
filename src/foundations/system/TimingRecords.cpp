// Timing records: the list of records, their measurements and reports.
#include "foundations/system/TimingRecords.h"

#include "platform/time/Clock.h"

#include <ctime>

#include "foundations/lists/ListUtils.h"

namespace {

// Measures repeated steps with start and end calls and reports their times in seconds.
// InitTimingRecord must come first, as it makes the one shared list and the record. A start stores
// a clock reading in the record, an end folds the difference into its count, total, minimum and
// maximum, and OutputTimingInfo divides those by the record's units per second.
constexpr SInt16 kTicksPerSecond = 60;
constexpr SInt16 kRecordListStep = 64;

ZYMList gTimingRecords = nullptr;  // made by the first InitTimingRecord

TimedProcRecord* recordAt(SInt16 index) {
  if (!gTimingRecords || index < 0 || index >= gTimingRecords->count) return nullptr;
  return static_cast<TimedProcRecord*>(GetFromList(gTimingRecords, index));
}

TimedProcRecord* recordFor(SInt16 which, SInt32 id) { return recordAt(id ? FindTimingRecord(id) : which); }

UInt32 clockNow(const TimedProcRecord* rec) { return rec->timer ? rec->timer() : TickCount(); }

void resetRecord(TimedProcRecord* rec, SInt32 id, TimingClockProc timer, SInt16 scale) {
  *rec = TimedProcRecord{};
  rec->id = id;
  rec->timer = timer;
  // The largest SInt32, so the first shorter measurement replaces it; max starts from the 0 set by
  // the reset above.
  rec->min = kTimingMinUnset;
  rec->scale = timer ? scale : kTicksPerSecond;
}

}  // namespace

SInt16 InitTimingRecord(SInt32 id, TimingClockProc timer, SInt16 scale) {
  if (!gTimingRecords) {
    gTimingRecords = InitZYMList(sizeof(TimedProcRecord), structure, kRecordListStep);
    if (!gTimingRecords) return -1;
  }
  SInt16 index = FindTimingRecord(id);
  if (index >= 0) {
    // The record keeps its place, so an index handed out earlier stays good, but its results and a
    // running measurement are lost.
    resetRecord(recordAt(index), id, timer, scale);
    return index;
  }
  TimedProcRecord fresh;
  resetRecord(&fresh, id, timer, scale);
  return AddToZYMList(gTimingRecords, &fresh, 0);
}

SInt16 FindTimingRecord(SInt32 id) {
  if (!gTimingRecords) return -1;
  for (SInt16 i = 0; i < gTimingRecords->count; ++i)
    if (static_cast<TimedProcRecord*>(GetFromList(gTimingRecords, i))->id == id) return i;
  return -1;
}

void StartTimedProcedure(SInt16 which, SInt32 id) {
  TimedProcRecord* rec = recordFor(which, id);
  if (!rec) return;
  rec->state = timer_started;
  // The clock is read last, so the linear search for the record is not part of the measured time.
  rec->curStart = clockNow(rec);
}

void EndTimedProcedure(SInt16 which, SInt32 id) {
  TimedProcRecord* rec = recordFor(which, id);
  // An end without a start measures from the previous start; before any
  // start there is nothing to measure from, only the clock's zero.
  if (!rec || (rec->state != timer_started && rec->count == 0)) return;
  // A 32-bit difference stays right across a wrap of the clock.
  auto elapsed = static_cast<SInt32>(clockNow(rec) - rec->curStart);
  ++rec->count;
  rec->total += elapsed;
  if (elapsed < rec->min) rec->min = elapsed;
  if (elapsed > rec->max) rec->max = elapsed;
  rec->state = timer_off;
}

double OutputTimingInfo(SInt16 which, SInt32 id, SInt16 what) {
  const TimedProcRecord* rec = recordFor(which, id);
  // A zero scale can only come with a caller's own clock and would divide by zero below.
  if (!rec || rec->count == 0 || rec->scale == 0) return 0;
  double scale = rec->scale;
  switch (what) {
    case timer_out_TOTAL:
      return static_cast<double>(rec->total) / scale;
    case timer_out_MIN:
      return rec->min / scale;
    case timer_out_MAX:
      return rec->max / scale;
    case timer_out_AVG:
      // Measurements of 30 and 90 ticks give 120 / (60 * 2) = 1 second.
      return static_cast<double>(rec->total) / (scale * rec->count);
    default:
      return 0;
  }
}
