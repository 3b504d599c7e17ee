// The factor-table order procedures, one module registered as
// "Random(stdr:TORD)/BlockingRandom(Rbrd:TORD)/..." that acts by the ID it
// was reached under. It hands out no message table: every message reaches
// the main.
//
// Random ('stdr'), every table's default, is complete: it chooses among
// the cells with uses left, each with the same chance, and with "Grip" n
// keeps a chosen cell for up to n accesses in a row while it has uses
// left. The other variants answer no table message until the table-engine
// work brings them; a table naming one keeps its cell.
#include <cstring>

#include "foundations/memory/ExpZone.h"
#include "foundations/system/ExpRandom.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"
#include "runtime/extensions/ResidentModules.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "trials/tables/Table.h"

namespace factor {

// The state of Random and the other variants that choose at random.
struct StandardOrderRec {
  WeightT grip;      // "Grip"
  CountT last;       // the cell chosen last, -1 before the first choice
  WeightT gripUsed;  // accesses in a row that gave `last`
};

namespace {

bool UsesLeft(const Table* t, CountT cell) {
  return t->accesses && t->weights && cell >= 0 && cell < t->count && t->accesses[cell] < t->weights[cell];
}

StandardOrderRec* State(Table* t) { return static_cast<StandardOrderRec*>(t->data); }

void StandardInit(OrderInitRec* init) {
  Table* t = init->table;
  if (!t->data) t->data = ExpMalloc(sizeof(StandardOrderRec));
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

// The r-th cell with uses left, r at random; cell 0 when there is none.
void ChooseRandom(Table* t) {
  CountT open = 0;
  for (CountT c = 0; c < t->count; ++c)
    if (UsesLeft(t, c)) ++open;
  // The script's generator, so a run with the same seed makes the same
  // choices.
  ExpRandomRec* generator = scriptRandom ? scriptRandom : globalRandom;
  CountT r = open > 0 && generator ? ExpRandomInt(generator, open) : 0;
  t->current = 0;
  for (CountT c = 0; c < t->count && open > 0; ++c) {
    if (!UsesLeft(t, c)) continue;
    if (r-- == 0) {
      t->current = c;
      return;
    }
  }
}

void StandardDuplicate(OrderDupPair* pair) {
  const StandardOrderRec* from = State(pair->src);
  if (!from) return;
  if (!pair->dest->data) pair->dest->data = ExpMalloc(sizeof(StandardOrderRec));
  if (StandardOrderRec* to = State(pair->dest)) *to = *from;
}

void StandardDispose(Table* t) {
  if (t->data) ExpFree(t->data);
  t->data = nullptr;
}

SInt16 RandomOrder(SInt32 msg, void* block) {
  switch (msg) {
    case kOrderInit:
      StandardInit(static_cast<OrderInitRec*>(block));
      return 1;
    case kOrderAccess: {
      auto* t = static_cast<Table*>(block);
      if (!Gripped(t)) ChooseRandom(t);
      KeepRecord(t);
      return 1;
    }
    case kOrderReset:
      return 1;
    case kOrderDuplicate:
      StandardDuplicate(static_cast<OrderDupPair*>(block));
      return 1;
    case kOrderDispose:
      StandardDispose(static_cast<Table*>(block));
      return 1;
    default:
      return 0;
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
  if (ID == factor::kRandomOrder) return factor::RandomOrder(msg, block);
  return 0;
}
