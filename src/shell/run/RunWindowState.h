// The run window's settings, 'RWST' 0 of the home resource file: run or
// practice mode, the two trial counts and the run flags. The stored record
// is 18 bytes, big-endian, written and read field by field; the trials
// builders read the counts through `GetDefTrials`.
#pragma once

#include "platform/base/Types.h"

// Run-window modes.
enum : short { RW_RUN_MODE = 2, RW_PRACTICE_MODE = 3 };

struct RunWindowData {
  short mode = RW_RUN_MODE;
  short precompile = 0;
  short trialCount = 1;
  short practiceCount = 1;
  short checkMode = 0;
  short autoReset = 0;
  short monitor = 0;
  short step = 0;
  // Flag byte 1: bits 7-5 extraFlags1, bit 4 forceCount, bits 3-1
  // extraFlags2, bit 0 loadCheckStims.
  UInt8 extraFlags1 = 0;
  UInt8 forceCount = 0;
  UInt8 extraFlags2 = 0;
  UInt8 loadCheckStims = 0;
  // Flag byte 2: the same layout with showStats and showEvents.
  UInt8 extraFlags3 = 0;
  UInt8 showStats = 0;
  UInt8 extraFlags4 = 0;
  UInt8 showEvents = 0;
};
constexpr SInt32 kRunWindowDataSize = 18;

extern RunWindowData RunWindowState;

// The stored bytes of `data`.
void EncodeRunWindowData(const RunWindowData& data, UInt8 out[kRunWindowDataSize]);
// Fills `data` from `size` stored bytes; a record shorter than 18 bytes
// gives the fields it holds whole and the defaults for the rest.
void DecodeRunWindowData(const UInt8* bytes, SInt32 size, RunWindowData* data);
// The defaults of a missing record; `forceCount` keeps its value.
void SetRunWindowDefaults(RunWindowData* data);

// Loads 'RWST' 0 from the resource chain into `RunWindowState`, else the
// defaults.
void GetRWState();
// Stores `RunWindowState` as 'RWST' 0 of the home resource file, then
// both counts into the script (unless counts are overridden).
void PutRWState();
// The count the trials builders use when given none: 1 while the run
// window is closed, else the stored practice (nonzero `mode`) or run count.
SInt16 GetDefTrials(SInt16 mode);
