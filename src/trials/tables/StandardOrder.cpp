// The factor-table order procedures, one module registered as
// "Random(stdr:TORD)/BlockingRandom(Rbrd:TORD)/Sequential(Rseq:TORD)/
// BlockingSequential(Rbsq:TORD)/RandomWithReplace(Rrwr:TORD)/
// CycleRandom(Rcyr:TORD)/LeastUsedRandom(Rlur:TORD)" that acts by the ID
// it was reached under. It hands out no message table: every message
// reaches the main.
//
// Each variant keeps its state in the table's `data` from 'Rini' to
// 'Rdin'; every copy of a table gets its own at 'Rdup'. Every access
// ('Racc') first keeps the last cell while "Grip" allows, then lets the
// variant choose, then counts the grip. Random choices come from the
// script's generator, so a run with the same seed makes the same choices.
#include <cstring>

#include "foundations/memory/ExpZone.h"
#include "foundations/system/ExpRandom.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "trials/TrialsModules.h"
#include "trials/tables/Table.h"
#include "trials/tables/TableSupport.h"

namespace factor {

// Random, BlockingRandom, RandomWithReplace and LeastUsedRandom.
struct StandardOrderRec {
  WeightT grip;      // "Grip"
  CountT last;       // the cell chosen last, -1 before the first choice
  WeightT gripUsed;  // accesses in a row that gave `last`
};

// Sequential and BlockingSequential.
struct SeqOrderRec {
  StandardOrderRec std;
  CountT offset;  // the first cell, from 0
  CountT step;    // the stride
};

// CycleRandom: its own uses of each cell against the weights the table
// had when it was read, whatever its crossing later does to them.
struct CycleRandOrderRec {
  StandardOrderRec std;
  WeightT* origWeights;  // [count]
  WeightT* accesses;     // [count]
};

namespace {

constexpr SInt32 kBlockingRandom = 'Rbrd';
constexpr SInt32 kSequential = 'Rseq';
constexpr SInt32 kBlockingSequential = 'Rbsq';
constexpr SInt32 kRandomWithReplace = 'Rrwr';
constexpr SInt32 kCycleRandom = 'Rcyr';
constexpr SInt32 kLeastUsedRandom = 'Rlur';

bool UsesLeft(const Table* t, CountT cell) {
  return t->accesses && t->weights && cell >= 0 && cell < t->count && t->accesses[cell] < t->weights[cell];
}

// The standard record leads every variant's state.
StandardOrderRec* State(Table* t) { return static_cast<StandardOrderRec*>(t->data); }
SeqOrderRec* SeqState(Table* t) { return static_cast<SeqOrderRec*>(t->data); }
CycleRandOrderRec* CycleState(Table* t) { return static_cast<CycleRandOrderRec*>(t->data); }

SInt32 RandomBelow(SInt32 n) {
  ExpRandomRec* generator = scriptRandom ? scriptRandom : globalRandom;
  return n > 0 && generator ? ExpRandomInt(generator, n) : 0;
}

// ---- The steps every variant shares --------------------------------------------------

void StandardInit(OrderInitRec* init, size_t size) {
  Table* t = init->table;
  if (!t->data) {
    t->data = ExpMalloc(static_cast<SInt32>(size));
    if (t->data) std::memset(t->data, 0, size);
  }
  StandardOrderRec* st = State(t);
  if (!st) return;
  st->grip = init->orderAttrib ? GetAttribNumberWithVersions(init->orderAttrib, "Grip", 0, 0, init->vm) : 0;
  st->last = -1;
  st->gripUsed = 0;
}

// The grip step: true when the access keeps the last cell.
bool Gripped(Table* t) {
  const StandardOrderRec* st = State(t);
  if (!st || st->grip <= 0 || st->gripUsed <= 0 || st->gripUsed >= st->grip || !UsesLeft(t, st->last)) return false;
  t->current = st->last;
  return true;
}

void KeepRecord(Table* t) {
  StandardOrderRec* st = State(t);
  if (!st) return;
  if (st->gripUsed < st->grip && t->current == st->last)
    ++st->gripUsed;
  else
    st->gripUsed = 1;
  st->last = t->current;
}

// The copy gets state of its own, equal to the source's.
void StandardDuplicate(OrderDupPair* pair, size_t size) {
  const StandardOrderRec* from = State(pair->src);
  if (!from) return;
  if (!pair->dest->data) {
    pair->dest->data = ExpMalloc(static_cast<SInt32>(size));
    if (pair->dest->data) std::memset(pair->dest->data, 0, size);
  }
  if (StandardOrderRec* to = State(pair->dest)) *to = *from;
}

void StandardDispose(Table* t) {
  if (t->data) ExpFree(t->data);
  t->data = nullptr;
}

// ---- Random, BlockingRandom, RandomWithReplace, LeastUsedRandom -------------------------

// The r-th cell with uses left, r at random, each such cell with the same
// chance; cell 0 when there is none.
void ChooseRandom(Table* t) {
  CountT open = 0;
  for (CountT c = 0; c < t->count; ++c)
    if (UsesLeft(t, c)) ++open;
  CountT r = RandomBelow(open);
  t->current = 0;
  for (CountT c = 0; c < t->count && open > 0; ++c) {
    if (!UsesLeft(t, c)) continue;
    if (r-- == 0) {
      t->current = c;
      return;
    }
  }
}

// Uses up the last cell before it moves to another.
void ChooseBlockingRandom(Table* t) {
  const StandardOrderRec* st = State(t);
  if (st && st->last >= 0 && UsesLeft(t, st->last)) {
    t->current = st->last;
    return;
  }
  ChooseRandom(t);
}

// Any cell, whatever its weight.
void ChooseWithReplace(Table* t) { t->current = RandomBelow(t->count); }

// At random among the cells with uses left that were used least. The
// search starts above every count a cell can reach, so a cell used very
// often is still chosen when it is the only one left.
void ChooseLeastUsed(Table* t) {
  WeightT least = INT32_MAX;
  bool any = false;
  for (CountT c = 0; c < t->count; ++c)
    if (UsesLeft(t, c) && (!any || t->accesses[c] < least)) {
      least = t->accesses[c];
      any = true;
    }
  CountT n = 0;
  for (CountT c = 0; any && c < t->count; ++c)
    if (UsesLeft(t, c) && t->accesses[c] == least) ++n;
  CountT r = RandomBelow(n);
  t->current = 0;
  for (CountT c = 0; c < t->count && n > 0; ++c) {
    if (!UsesLeft(t, c) || t->accesses[c] != least) continue;
    if (r-- == 0) {
      t->current = c;
      return;
    }
  }
}

// ---- Sequential and BlockingSequential -------------------------------------------------

SInt64 Wrap(SInt64 v, SInt64 n) {
  if (n <= 0) return 0;
  const SInt64 r = v % n;
  return r < 0 ? r + n : r;
}

// `last` before the first access of a round: the blocking variant stays
// on `offset`, the other steps onto it. The grip count starts over too, so
// the round really starts at `offset`.
void StartRound(Table* t, bool blocking) {
  SeqOrderRec* st = SeqState(t);
  if (!st) return;
  st->std.last = blocking ? st->offset : static_cast<CountT>(Wrap(SInt64{st->offset} - st->step, t->count));
  st->std.gripUsed = 0;
}

void SequentialInit(OrderInitRec* init, bool blocking) {
  Table* t = init->table;
  const CountT count = t->count > 0 ? t->count : 1;
  SInt64 offset = 1;
  SInt64 step = 1;
  if (init->orderAttrib) {
    offset = GetAttribNumberWithVersions(init->orderAttrib, "Offset", 0, 1, init->vm);
    step = GetAttribNumberWithVersions(init->orderAttrib, "Step", 0, 1, init->vm);
  }
  if (step == 0) step = 1;
  if (step < 0) step = Wrap(step, count);
  StandardInit(init, sizeof(SeqOrderRec));
  SeqOrderRec* st = SeqState(t);
  if (!st) return;
  st->offset = static_cast<CountT>(Wrap(offset - 1, count));
  st->step = static_cast<CountT>(step);
  StartRound(t, blocking);
  t->orderFlags.flag.notifyReset = 1;
}

// From the start cell by `step` until a cell has uses left; a walk that
// comes back to its start moves on one cell. The walk is bounded: after
// `count` moves the cells are scanned in order from the start, and when
// none has uses left the start cell is chosen.
void ChooseSequential(Table* t, bool blocking) {
  const SeqOrderRec* st = SeqState(t);
  const CountT count = t->count > 0 ? t->count : 1;
  const SInt64 step = st ? st->step : 1;
  const SInt64 last = st ? st->std.last : -1;
  const CountT start = static_cast<CountT>(blocking ? Wrap(last, count) : Wrap(last + step, count));
  CountT cell = start;
  for (CountT moves = 0; moves < count; ++moves) {
    if (UsesLeft(t, cell)) {
      t->current = cell;
      return;
    }
    cell = static_cast<CountT>(Wrap(SInt64{cell} + step, count));
    if (cell == start) cell = static_cast<CountT>(Wrap(SInt64{cell} + 1, count));
  }
  for (CountT k = 0; k < count; ++k) {
    cell = static_cast<CountT>(Wrap(SInt64{start} + k, count));
    if (UsesLeft(t, cell)) {
      t->current = cell;
      return;
    }
  }
  t->current = start;
}

void SequentialDuplicate(OrderDupPair* pair) {
  const SeqOrderRec* from = SeqState(pair->src);
  if (!from) return;
  StandardDuplicate(pair, sizeof(SeqOrderRec));
  if (SeqOrderRec* to = SeqState(pair->dest)) {
    to->offset = from->offset;
    to->step = from->step;
  }
}

// ---- CycleRandom -----------------------------------------------------------------------

void CycleDispose(Table* t) {
  if (CycleRandOrderRec* st = CycleState(t)) {
    FreeTableArray(st->origWeights);
    FreeTableArray(st->accesses);
  }
  StandardDispose(t);
}

void CycleInit(OrderInitRec* init) {
  Table* t = init->table;
  StandardInit(init, sizeof(CycleRandOrderRec));
  CycleRandOrderRec* st = CycleState(t);
  if (!st) return;
  st->origWeights = NewTableArray<WeightT>(t->count);
  st->accesses = NewTableArray<WeightT>(t->count);
  if (st->origWeights && t->weights)
    std::memcpy(st->origWeights, t->weights, sizeof(WeightT) * static_cast<size_t>(t->count));
}

// Each cell at most its original weight per cycle, among the cells the
// table still lets it use; Random when the cycle offers none.
void ChooseCycle(Table* t) {
  CycleRandOrderRec* st = CycleState(t);
  if (!st || !st->origWeights || !st->accesses) {
    ChooseRandom(t);
    return;
  }
  bool cycleDone = true;
  for (CountT c = 0; c < t->count && cycleDone; ++c) cycleDone = st->accesses[c] >= st->origWeights[c];
  if (cycleDone) std::memset(st->accesses, 0, sizeof(WeightT) * static_cast<size_t>(t->count));
  auto open = [&](CountT c) { return st->accesses[c] < st->origWeights[c] && UsesLeft(t, c); };
  CountT n = 0;
  for (CountT c = 0; c < t->count; ++c)
    if (open(c)) ++n;
  if (n == 0) {
    ChooseRandom(t);
    return;
  }
  CountT r = RandomBelow(n);
  t->current = 0;
  for (CountT c = 0; c < t->count; ++c) {
    if (!open(c)) continue;
    if (r-- == 0) {
      t->current = c;
      st->accesses[c] = AddWeight(st->accesses[c], 1);
      return;
    }
  }
}

WeightT* CopyCells(const WeightT* from, CountT n) {
  if (!from) return nullptr;
  WeightT* copy = NewTableArray<WeightT>(n);
  if (copy) std::memcpy(copy, from, sizeof(WeightT) * static_cast<size_t>(n));
  return copy;
}

void CycleDuplicate(OrderDupPair* pair) {
  const CycleRandOrderRec* from = CycleState(pair->src);
  if (!from) return;
  StandardDuplicate(pair, sizeof(CycleRandOrderRec));
  if (CycleRandOrderRec* to = CycleState(pair->dest)) {
    to->origWeights = CopyCells(from->origWeights, pair->dest->count);
    to->accesses = CopyCells(from->accesses, pair->dest->count);
  }
}

// ---- One variant's answers -------------------------------------------------------------

SInt16 Answer(SInt32 id, SInt32 msg, void* block) {
  const bool sequential = id == kSequential || id == kBlockingSequential;
  const bool blocking = id == kBlockingSequential;
  switch (msg) {
    case kOrderInit: {
      auto* init = static_cast<OrderInitRec*>(block);
      if (sequential) {
        SequentialInit(init, blocking);
      } else if (id == kCycleRandom) {
        CycleInit(init);
      } else {
        StandardInit(init, sizeof(StandardOrderRec));
        if (id == kRandomWithReplace) init->table->orderFlags.flag.noTrackAccesses = 1;
      }
      return 1;
    }
    case kOrderAccess: {
      auto* t = static_cast<Table*>(block);
      if (!Gripped(t)) {
        if (sequential)
          ChooseSequential(t, blocking);
        else if (id == kBlockingRandom)
          ChooseBlockingRandom(t);
        else if (id == kRandomWithReplace)
          ChooseWithReplace(t);
        else if (id == kCycleRandom)
          ChooseCycle(t);
        else if (id == kLeastUsedRandom)
          ChooseLeastUsed(t);
        else
          ChooseRandom(t);
      }
      KeepRecord(t);
      return 1;
    }
    case kOrderReset:
      if (sequential) StartRound(static_cast<Table*>(block), blocking);
      return 1;
    case kOrderDuplicate: {
      auto* pair = static_cast<OrderDupPair*>(block);
      if (sequential)
        SequentialDuplicate(pair);
      else if (id == kCycleRandom)
        CycleDuplicate(pair);
      else
        StandardDuplicate(pair, sizeof(StandardOrderRec));
      return 1;
    }
    case kOrderDispose: {
      auto* t = static_cast<Table*>(block);
      if (id == kCycleRandom)
        CycleDispose(t);
      else
        StandardDispose(t);
      return 1;
    }
    default:
      return 0;
  }
}

bool IsVariant(SInt32 id) {
  switch (id) {
    case kRandomOrder:
    case kBlockingRandom:
    case kSequential:
    case kBlockingSequential:
    case kRandomWithReplace:
    case kCycleRandom:
    case kLeastUsedRandom:
      return true;
    default:
      return false;
  }
}

}  // namespace

}  // namespace factor

SInt16 StandardOrderMain(SInt32 msg, SInt16, void* block, SInt32 ID) {
  if (msg == kQORXInit) {
    InitAllTables(block);
    return 1;
  }
  if (msg == kQORXDeinit) return 1;
  if (!block || !factor::IsVariant(ID)) return 0;
  return factor::Answer(ID, msg, block);
}
