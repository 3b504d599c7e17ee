// Which block and which condition a new trial comes from: the walk down
// the tree of blocks with the continuation of each level, the time left of
// timed nested blocks, and the choice among the conditions of a block
// counted by factor tables.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

// The block of `blocks` (listed by `entry`'s "Blocks") to take the next
// trial from; `*cont` and `*cur` carry the level's continuation, `*timed`
// is set to 0. The block returned has its `trialsRunSoFar` raised once.
BlockDef* GetNextBlockToUse(BlockDef* blocks, SInt16 count, EntryRef* entry, SInt16 multiplier, SInt16* cont,
                            SInt16* cur, SInt16* timed);
// Whether the current nested block of `def` has run out of time.
SInt16 SubblockDurationDone(BlockDef* def);
// The condition of `def`, a block counted by tables, to build next;
// `list` is its "Templates" attribute.
SInt16 SelectTrialByCellsUsed(BlockDef* def, EntryRef* list);

// The access mode of a "Templates" list: 0 the first with trials left,
// 1 weighted by trials left, 2 uniform.
SInt16 ConditionAccessMode(EntryRef* list);

}  // namespace factor
