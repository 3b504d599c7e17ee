// Block and condition selection for a new trial.
#include "trials/factor/design/BlockChoice.h"

#include <cctype>

#include "foundations/system/ExpRandom.h"
#include "script/lists/ListAccess.h"
#include "script/values/AttribLocation.h"
#include "script/values/ValuePools.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/design/TrialCounts.h"
#include "trials/tables/TableEngine.h"

namespace factor {

namespace {

// Walks down the block tree to the definition the next trial comes from, and picks a condition
// within a block counted by tables. GetNextBlockToUse enters at Choose, which stays with the
// level's current block or takes a new one through TakeNewBlock; Descend then repeats the choice
// among nested blocks. Each level keeps its place in its own cont and cur, where a cont of 0
// forces a new choice. That state lives on between trials, so the walk depends on the calls before
// it.
bool Timed(const BlockDef* def) { return def->duration != -1; }

// A plain cast would wrap 40000 to -25536, and TakeNewBlock would then take a large count for a
// negative one and pass the block over.
SInt16 Clamp16(SInt32 n) { return static_cast<SInt16>(n > kMaxTrialCount ? kMaxTrialCount : n < -32768 ? -32768 : n); }

SInt32 Draw(SInt32 n) { return n > 0 ? ExpRandomInt(scriptRandom, n) : 0; }

BlockDef* Choose(BlockDef* blocks, SInt16 count, EntryRef* entry, SInt16 mult, SInt16* cont, SInt16* cur,
                 SInt16* timed);

// A block with nested blocks hands the choice on to them.
BlockDef* Descend(BlockDef* def, SInt16* timed) {
  if (!def->subBlocks || def->subBlockCount <= 0) return def;
  return Choose(def->subBlocks, def->subBlockCount, def->entry, def->blockMult, &def->cont, &def->cur, timed);
}

// Takes a new block from the "Blocks" list of `entry`.
BlockDef* TakeNewBlock(BlockDef* blocks, SInt16 count, EntryRef* entry, SInt16 mult, SInt16* cont, SInt16* cur,
                       SInt16* timed, bool* found) {
  *found = false;
  EntryRef* list = Attrib(entry, "Blocks");
  if (!list) {
    FactorError("I lost the \"Blocks\" attribute.{FACT4}");
    return &blocks[count - 1];
  }
  // The last block is the fallback. When the list names an entry that none of the definitions has,
  // it is returned with cont 0 and `found` false, so no timer starts and the next trial chooses
  // again.
  BlockDef* def = &blocks[count - 1];
  // A count that comes out negative takes the next block; a list of such
  // blocks only is given up after one round rather than walked for ever.
  for (SInt16 round = 0; round <= count; ++round) {
    AccessList(list);
    EntryRef* chosen = GetCurrentReference(list);
    SInt16 at = -1;
    for (SInt16 i = 0; i < count && at < 0; ++i)
      if (chosen && ReferenceSameEntry(blocks[i].entry, chosen)) at = i;
    if (at < 0) {
      *cont = 0;
      return def;
    }
    def = &blocks[at];
    *found = true;
    // Here cont is a mark, not a count: 1 means the block goes on, and Choose asks the tables
    // before each later trial whether any are left.
    if (def->byTable) {
      *cont = 1;
      *cur = at;
      return def;
    }
    // With trialCount 10, useMult set, mult 3 and a FigureBlockCount of 2, the count is 10 * 3 * 2
    // = 60; the trial now being chosen takes one, which leaves cont at 59.
    const SInt32 scaled = def->useMult ? static_cast<SInt32>(def->trialCount) * mult : def->trialCount;
    const SInt32 n = scaled * FigureBlockCount(def->subBlocks, def->subBlockCount, def->blockMult);
    *cont = Clamp16(n);
    if (*cont >= 0) {
      *cur = at;
      def = Descend(def, timed);
      --*cont;
      return def;
    }
  }
  *cont = 0;
  return def;
}

BlockDef* Choose(BlockDef* blocks, SInt16 count, EntryRef* entry, SInt16 mult, SInt16* cont, SInt16* cur,
                 SInt16* timed) {
  if (!blocks || count <= 0) return nullptr;
  // An imposed block bypasses this level's cont and cur, so they still hold their old place when
  // the imposition ends. A name that matches no definition gives the last block.
  if (Imposed(&StateFuncTable::blockOn) && factorStateFuncs->BlockFunc) {
    EntryRef* named = factorStateFuncs->BlockFunc(entry, 1);
    BlockDef* def = &blocks[count - 1];
    for (SInt16 i = 0; i < count; ++i)
      if (named && ReferenceSameEntry(blocks[i].entry, named)) {
        def = &blocks[i];
        break;
      }
    return Descend(def, timed);
  }

  BlockDef* def = nullptr;
  if (*cont != 0 && *cur >= 0 && *cur < count) {
    def = &blocks[*cur];
    if (def->byTable) {
      if (FindMaxRemainBlockTrial(def, def->trialCount) < 1) *cont = 0;
    } else if (!Timed(def)) {
      if (SubblockDurationDone(def)) --*cont;
    } else if (def->continueBlock == 0) {
      *cont = 0;
      RemoveDurationBlock(def);
    }
  } else {
    *cont = 0;
  }

  // Tested afresh instead of as an else, because the checks above may just have ended the current
  // block.
  if (*cont == 0) {
    bool found = false;
    def = TakeNewBlock(blocks, count, entry, mult, cont, cur, timed, &found);
    if (found && Timed(def)) {
      StartDurationBlock(def);
      *cont = -1;
    }
  } else if (!def->byTable) {
    def = Descend(def, timed);
    if (!Timed(def))
      --*cont;
    else
      def->continueBlock = 0;
  }
  return def;
}

}  // namespace

// Answers null when there are no blocks. The count is raised on the block where the walk ends, not
// on the blocks above it.
BlockDef* GetNextBlockToUse(BlockDef* blocks, SInt16 count, EntryRef* entry, SInt16 multiplier, SInt16* cont,
                            SInt16* cur, SInt16* timed) {
  BlockDef* def = Choose(blocks, count, entry, multiplier, cont, cur, timed);
  if (timed) *timed = 0;
  // Raised once per trial, so the count of a nested block counted by its
  // tables stays what was run and a run whose length follows it ends.
  if (def) ++def->trialsRunSoFar;
  return def;
}

// Follows the chain of current nested blocks downwards, so a timed block at any depth whose
// continueBlock is 0 gives 1. A level without nested blocks or with cur out of range ends the
// search with 0.
SInt16 SubblockDurationDone(BlockDef* def) {
  if (!def || !def->subBlocks || def->subBlockCount <= 0 || def->cur < 0 || def->cur >= def->subBlockCount) return 0;
  BlockDef* sub = &def->subBlocks[def->cur];
  if (Timed(sub) && sub->continueBlock == 0) return 1;
  return SubblockDurationDone(sub);
}

// Judged by the first two letters in either case: "Random" gives 1, "RR" gives 2, and an absent
// type or another first letter gives 0.
SInt16 ConditionAccessMode(EntryRef* list) {
  const char* type = Token(Attrib(list, "AccessType"), 0);
  if (!type || std::toupper(static_cast<unsigned char>(type[0])) != 'R') return 0;
  return std::toupper(static_cast<unsigned char>(type[1])) == 'R' ? 2 : 1;
}

SInt16 SelectTrialByCellsUsed(BlockDef* def, EntryRef* list) {
  if (!def || def->cCount < 2) return 0;
  const SInt16 mode = ConditionAccessMode(list);
  if (mode == 2) return static_cast<SInt16>(Draw(def->cCount));
  // Floored at 0, so a condition used beyond its count does not eat into the weights of the
  // others.
  auto remaining = [&](SInt16 i) -> SInt32 {
    const ConditionRec& c = def->conditions[i];
    const SInt32 n = c.fact ? GetMaxRemainTrialCount(c.fact, c.fCount, def->trialCount) : def->trialCount - c.usedOnce;
    return n > 0 ? n : 0;
  };
  SInt32 sum = 0;
  for (SInt16 i = 0; i < def->cCount; ++i) {
    sum += remaining(i);
    if (mode == 0 && sum != 0) return i;
  }
  // With every condition used up the weights say nothing, so the draw is uniform.
  if (sum == 0) return static_cast<SInt16>(Draw(def->cCount));
  // For 3, 0 and 2 trials left the sum is 5. A draw of 3 fails 3 > 3 and becomes 0, fails 0 > 0,
  // then passes 2 > 0 and picks index 2; a condition with nothing left cannot be picked.
  SInt32 r = Draw(sum);
  for (SInt16 i = 0; i < def->cCount; ++i) {
    const SInt32 n = remaining(i);
    if (n > r) return i;
    r -= n;
  }
  return 0;
}

}  // namespace factor
