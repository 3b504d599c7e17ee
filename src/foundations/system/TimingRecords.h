// Timing records: count, total, minimum, maximum and mean of a repeated step
// of a run ('COMP' compiling a trial, 'INIT' initialising it, 'LOAD' loading
// stimuli, 'RUN ' running it), each named by a four-character code and
// measured with the tick count or a clock of its own. Main thread only.
#pragma once

#include "platform/base/Types.h"

// A clock: its current reading in its own units.
using TimingClockProc = UInt32 (*)();

enum : SInt16 {
  timer_off = 0,
  timer_started = 1,
  timer_paused_start = 2,  // declared with the others; never set
};

// Report selectors of OutputTimingInfo.
enum : SInt16 {
  timer_out_TOTAL = 0,
  timer_out_MIN = 1,
  timer_out_MAX = 2,
  timer_out_AVG = 3,
};

constexpr SInt32 kTimingMinUnset = 2147483647;  // `min` while nothing was measured

struct TimedProcRecord {
  SInt32 id;              // the four-character code
  TimingClockProc timer;  // null: the tick count
  SInt32 count;           // completed measurements
  SInt16 state;           // timer_off or timer_started
  SInt32 max;             // in clock units
  SInt32 min;
  SInt64 total;           // wide, so a fine clock cannot overflow it in a long run
  SInt16 scale;           // clock units per second
  UInt32 curStart;        // the clock at the last start
  UInt32 pauseStart;      // declared for pausing; not used
};

// Makes the record for id, or resets the existing one; answers its index.
// Without a clock the tick count is used at 60 units a second.
SInt16 InitTimingRecord(SInt32 id, TimingClockProc timer, SInt16 scale);

// The index of the record for id, or -1.
SInt16 FindTimingRecord(SInt32 id);

// In the three calls below the record is the one for id when id is nonzero,
// else the one at index `which`; with no such record they do nothing.
void StartTimedProcedure(SInt16 which, SInt32 id);
// Ends the measurement begun by the last start. An end without a start
// measures from the previous start again; one with no start since the
// record was set up counts nothing.
void EndTimedProcedure(SInt16 which, SInt32 id);
// By `what`: total, minimum, maximum or mean, in seconds of the record's
// clock; 0 for a record never measured, an unknown selector or no record.
double OutputTimingInfo(SInt16 which, SInt32 id, SInt16 what);
