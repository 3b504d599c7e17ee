// The design levels above the trial: from the experiment through the
// chosen groups down to the count entry (the entry that holds the blocks
// or the counts), the factors of every level on the way, and the tree of
// block definitions with their conditions; and its release.
//
// Every attribute read with a version-marker chain given is recorded in
// it, so that the caller can tell later whether the result still holds.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

// Nested "Group"/"Groups" choices deeper than this are a script error.
constexpr SInt16 kMaxGroupDepth = 64;

// The top-level block definitions (`blockList`); with `fullGet` the
// previous structure is freed first and factors and conditions are read.
BlockDef* FactGetFromForTrials(SInt16 fullGet, VersionMarker** vm);
// 1 when it established the count entry now; 0 when it existed already,
// cannot be found, or `freeCount` released it again.
SInt16 CheckBlockMode(VersionMarker** vm, SInt16 getFactors, SInt16 freeCount);
// The group chosen below `entry`; `*final` set when `entry` is itself the
// last level.
EntryRef* FindTheGroup(EntryRef* entry, SInt16* final, VersionMarker** vm);
EntryRef* GetfactorCountEntry(VersionMarker** vm, SInt16 getFactors);

BlockDef* ReadInBlocks(SInt16* count, EntryRef* entry, VersionMarker** vm, VersionMarker** countMarkers,
                       SInt16* multiplier, SInt16 fullGet, BlockDef* owner, Scope* scope);
void ReadABlockIn(BlockDef* def, BlockDef* owner, EntryRef* entry, SInt16 fullGet, SInt16 getFactors,
                  VersionMarker** vm, Scope* scope);
// The block's conditions; answers its "Templates" attribute, or none.
EntryRef* ReadConditions(EntryRef* entry, ConditionRec** conditions, SInt16* count, Scope* scope,
                         VersionMarker** vm);
void FillInConditionRecord(ConditionRec* condition, SInt16 withFactors, Scope* scope, VersionMarker** vm);

void FactFreeBlockMode(BlockDef* structure);
void FreeBlockDef(BlockDef* def);
void FreeConditions(ConditionRec* conditions, SInt16 count);
void FreeCountAndPreCountStuff();

// 'BCRF': `*ok` 0 when a top-level block entry is no longer valid.
void FactCheckRefs(SInt16* ok);

}  // namespace factor
