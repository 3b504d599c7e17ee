// Accesses of factor tables.
#include "trials/tables/TableAccess.h"

#include "foundations/messages/Messages.h"
#include "trials/tables/TableSupport.h"

namespace factor {

namespace {

// Chooses a cell of a table and counts its use, recursing through crossed sub-tables and nested
// tables. One access has a fixed order: reset spent uses, let the sub-tables choose, let the
// table's own order procedure choose, access what is nested in the chosen cell, then count. The
// propagating functions then bring the other holders of the same state into line: the `current` of
// sub-tables, and copies of a nested table that share an `id`.
bool OwnTime(const Table* t, SInt16 time, SInt16 forced) {
  return t->when == time || (forced && t->when == at_FORCED);
}

bool UsedUp(const Table* t) {
  for (CountT c = 0; c < t->count; ++c)
    if (t->accesses[c] < t->weights[c]) return false;
  return true;
}

// An order procedure answers a cell of the table; anything else would
// index past the arrays.
void CheckCurrent(Table* t) {
  if (t->current >= 0 && t->current < t->count) return;
  AssertFailure("table->current >= 0 && table->current < table->count", __LINE__, __FILE__);
  t->current = 0;
}

}  // namespace

SInt16 DoAccessTable(Table* t, SInt16 time, SInt16 withNesting, SInt16 forced) {
  if (!t) return 0;
  const bool arrays = HasCellArrays(t);
  // Runs before the choice, so the order procedure finds cells with uses left; a table whose
  // weights are all 0 resets on every access.
  if (arrays && !t->orderFlags.flag.noTrackAccesses && UsedUp(t)) ResetTableAccesses(t);

  bool accessed = false;
  bool countedBelow = true;
  // The sub-tables choose: each sees, for each of its levels, the summed
  // weights and uses of the part of the crossing the earlier choices leave.
  if (!t->order || t->orderFlags.flag.doSubsFirst) {
    // In a 2 by 3 crossing `width` goes 6, 3, 1; choices 1 and 2 move `base` to 3, then 5, the
    // cell chosen.
    SInt64 base = 0;
    SInt64 width = t->count;
    for (SubT j = 0; t->subTables && j < t->stCount; ++j) {
      Table* sub = &t->subTables[j];
      width /= sub->count > 0 ? sub->count : 1;
      if (width < 1) break;
      if (arrays && HasCellArrays(sub))
        for (CountT l = 0; l < sub->count; ++l) {
          SInt64 weight = 0;
          SInt64 uses = 0;
          for (SInt64 m = 0; m < width; ++m) {
            const SInt64 cell = base + l * width + m;
            weight += t->weights[cell];
            uses += t->accesses[cell];
          }
          sub->weights[l] = HoldWeight(weight);
          sub->accesses[l] = HoldWeight(uses);
        }
      if (sub->orderFlags.flag.needNestedStates)
        AssertFailure("!subtab->orderFlags.flag.needNestedStates", __LINE__, __FILE__);
      // Nesting is off here because the tables nested in the crossing's own cell are accessed
      // further down.
      const SInt16 bits = DoAccessTable(sub, time, 0, forced);
      if (bits & kTableAccessed) accessed = true;
      if (!(bits & kTableCounted)) countedBelow = false;
      base += static_cast<SInt64>(sub->current) * width;
    }
    t->current = static_cast<CountT>(base);
  }

  // Outside its own time the table keeps its earlier `current`, yet the tables nested there are
  // still accessed.
  if (t->order && OwnTime(t, time, forced)) {
    SendToOrder(t, kOrderAccess, t);
    CheckCurrent(t);
    accessed = true;
  }

  if (withNesting && HasNestedAt(t, t->current)) {
    const CountT cell = t->current;
    for (SubT i = 0; i < t->nestedCounts[cell]; ++i) {
      Table* n = &t->nested[cell][i];
      const SInt16 bits = DoAccessTable(n, time, 1, forced);
      if (t->stCount > 0) PropogateNestedCurrentIndex(t, n);
      if (!n->nestIndep && (bits & kTableAccessed)) PropogateNestedAccess(t, n, cell);
      // An auto-weighted nested table that counted no trial holds back this table's count too, so
      // the cell is not used up early.
      if (n->nestAutoWeight && !(bits & kTableCounted)) countedBelow = false;
    }
  }

  SInt16 result = 0;
  if (accessed) {
    result |= kTableAccessed;
    if (arrays && !t->orderFlags.flag.noTrackAccesses && countedBelow)
      t->accesses[t->current] = AddWeight(t->accesses[t->current], 1);
    // The order procedure chose a whole cell, so the sub-tables' levels are derived from it; with
    // `doSubsFirst` they have already chosen.
    if (t->stCount > 0 && !t->orderFlags.flag.doSubsFirst) PropogateCurrentIndex(t);
    if (!t->orderFlags.flag.dontIncrementTableUsed && countedBelow) {
      t->trialsUsed = AddWeight(t->trialsUsed, 1);
      result |= kTableCounted;
    }
  }
  return result;
}

SInt16 AccessTable(Table* t, SInt16 time, SInt16 forced) {
  if (!t) return 0;
  DoAccessTable(t, time, 1, forced);
  return static_cast<SInt16>(t->current);
}

void PropogateCurrentIndex(Table* t) {
  SInt64 width = t->count;
  for (SubT j = 0; t->subTables && j < t->stCount; ++j) {
    Table* sub = &t->subTables[j];
    const SInt64 length = width;
    width /= sub->count > 0 ? sub->count : 1;
    if (width < 1 || length < 1) return;
    // Cell 5 of a 2 by 3 crossing gives 5 % 6 / 3 = 1, then 5 % 3 / 1 = 2.
    sub->current = static_cast<CountT>((t->current % length) / width);
    if (sub->stCount > 0) PropogateCurrentIndex(sub);
  }
}

void PropogateNestedCurrentIndex(Table* t, Table* n) {
  for (SubT j = 0; t->subTables && j < t->stCount; ++j) {
    Table* sub = &t->subTables[j];
    if (!HasNestedAt(sub, sub->current)) continue;
    bool held = false;
    for (SubT i = 0; i < sub->nestedCounts[sub->current]; ++i) {
      Table* copy = &sub->nested[sub->current][i];
      // A copy with fewer cells than the choice needs is left alone, which keeps its `current` in
      // range.
      if (copy->id != n->id || n->current >= copy->count) continue;
      copy->current = n->current;
      PropogateCurrentIndex(copy);
      held = true;
    }
    if (held && sub->stCount > 0) {
      PropogateNestedCurrentIndex(sub, n);
      return;
    }
  }
}

// Copies the uses of `n` to its namesakes in the other cells, so they share one count; `skip` is
// the cell just accessed, -1 for none.
void PropogateNestedAccess(Table* t, Table* n, CountT skip) {
  if (!t->nested || !t->nestedCounts) return;
  for (CountT c = t->count - 1; c >= 0; --c) {
    if (c == skip || !HasNestedAt(t, c)) continue;
    for (SubT i = 0; i < t->nestedCounts[c]; ++i) {
      Table* other = &t->nested[c][i];
      if (other == n || other->id != n->id) continue;
      if (other->accesses && n->accesses) {
        const CountT cells = other->count < n->count ? other->count : n->count;
        std::memcpy(other->accesses, n->accesses, sizeof(WeightT) * static_cast<size_t>(cells));
      }
      if (!HasNestedAt(n, n->current)) continue;
      for (SubT x = 0; x < n->nestedCounts[n->current]; ++x) {
        Table* inner = &n->nested[n->current][x];
        if (!inner->nestIndep) PropogateNestedAccess(other, inner, -1);
      }
    }
  }
}

void ResetTableAccesses(Table* t) {
  if (!t || t->orderFlags.flag.noTrackAccesses) return;
  // Cleared before the notice, so the order procedure already sees zero uses.
  if (t->accesses) std::memset(t->accesses, 0, sizeof(WeightT) * static_cast<size_t>(t->count));
  if (t->orderFlags.flag.notifyReset) SendToOrder(t, kOrderReset, t);
}

}  // namespace factor
