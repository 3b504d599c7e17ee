// What the Original builder reads of the experiment entry: the caching
// switches, block mode and the block list, the trial count of a run, the
// count attributes the run window's console reads and writes, and the
// console's two texts.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "trials/original/OriginalState.h"

namespace original {

// `optimizeTrials`, `optimizeEvents` and `optimizeAny` from "Optimize", else
// from "OptimizeTrials" and "OptimizeEvents".
void CheckOptimizations(VersionMarker** vm);
// `blockModeOn` from "BlockMode".
void CheckBlockMode(VersionMarker** vm);

// What a run builds from: outside block mode the experiment entry (one
// share), in block mode a new `blockList` (an older one is released).
// `*isBlocks` says which; none when there is no experiment.
void* GetFromForTrials(VersionMarker** vm, SInt16* isBlocks);
// Gives back what `GetFromForTrials` made.
void ReleaseFrom(void* from, SInt16 isBlocks);
// The trials a block gives: its count, times `blockMultiplier` when it is
// counted in blocks; never below 0.
SInt32 BlockTrials(const BlockDef& def);

// 'BCNT'.
SInt16 OriginalCountTrials(SInt16* requested, SInt16 mode, VersionMarker** vm);

// 'BSCR' and 'BSCP': the script's count into `*count`; 1 when found.
SInt16 DoScriptToConRun(SInt16* count, VersionMarker** vm);
SInt16 DoScriptToConPr(SInt16* count, VersionMarker** vm);
// 'BCSR' and 'BCSP': the count into the first count attribute there is;
// 1 when written.
SInt16 DoConToScriptRun(SInt16* count);
SInt16 DoConToScriptPr(SInt16* count);
// 'BDEF': the console's caching text into `info`, its mode text into `count`.
SInt16 DoOrigGetConsoleDef(char* info, char* count, VersionMarker** vm);

}  // namespace original
