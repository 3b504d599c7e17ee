// Trial counts: the count attributes of the script, a block's trial count,
// multiplier and duration, the three count modes (blocks, tables, direct),
// the count of a run with its corrections, timed blocks, and the console's
// texts and its one number.
//
// Counts are 16-bit in the records; sums and products are worked in 32
// bits and a run's count beyond 32767 is held there, with a warning.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

constexpr SInt32 kMaxTrialCount = 32767;

// Count attributes, looked for with the prefix "Practice" first in a
// practice (`practice` nonzero), then plainly.
EntryRef* GetCountAttrib(EntryRef* entry, SInt16 practice, SInt16* scaleable, SInt16 make);
EntryRef* GetScaleAttrib(EntryRef* entry, SInt16 practice, SInt16 make);
EntryRef* GetBlockDurAttrib(EntryRef* entry, SInt16 practice);
EntryRef* GetCountTypeAttrib(EntryRef* entry, SInt16 practice);

void ReadBlockCycles(BlockDef* def, VersionMarker** vm);
void ReadBlockMultipliers(EntryRef* entry, VersionMarker** vm, SInt16* multiplier);
// Reads again the counts whose attributes changed, nested blocks included.
void UpdateBlockCounts(BlockDef* defs, SInt16 count);
SInt32 FindMaxRemainBlockTrial(BlockDef* def, SInt32 multiplier);
SInt32 FigureBlockCount(BlockDef* defs, SInt16 count, SInt32 multiplier);

void StartDurationBlock(BlockDef* def);
void RemoveDurationBlock(BlockDef* def);
void CheckDurationBlocks();

// A run's count beyond 32767 is reported once for each new value; 'BPRE'
// starts over.
void ForgetCountWarning();

// 'BCNT': the run's trial count, kept in `factTrialCount`.
SInt16 FactorCountTrials(SInt16* count, SInt16 practice, VersionMarker** vm);

// The console: 'BDEF', 'BSCR', 'BSCP', 'BCSR', 'BCSP'.
SInt16 FactDoGetConsoleDef(char* info, char* mode, VersionMarker** vm);
SInt16 FactDoScriptToConRun(SInt16* count, VersionMarker** vm);
SInt16 FactDoScriptToConPr(SInt16* count, VersionMarker** vm);
void FactDoConToScriptRun(SInt16* count);
void FactDoConToScriptPr(SInt16* count);
SInt16 FactReadScriptNumber(EntryRef* attribute, SInt16* count, VersionMarker** vm);
SInt16 FactWriteScriptNumber(EntryRef* attribute, SInt16 count);

}  // namespace factor
