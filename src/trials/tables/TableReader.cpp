// Reading factor tables into `Table` records, copying and freeing them,
// their weights and trial counts, and the reading cache.
#include "trials/tables/TableReader.h"

#include <string>
#include <vector>

#include "foundations/messages/ErrorRecovery.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/tables/TableCells.h"
#include "trials/tables/TableMessages.h"
#include "trials/tables/TableSupport.h"

namespace factor {

// A list of tables becomes a block of records in DoReadSomeTableStructure, which hands each to
// CompleteRecord; that in turn calls the list reader again for the table's own "Tables", so
// crossings are built from the inside out. ReadTableStructure brackets such a reading with the
// cache, which lets an entry met twice be copied instead of read again. The steps in
// CompleteRecord depend on their order: counts size the arrays, and the weights must be settled
// before the trial count and the order procedure use them. The counter, the cache and the stack of
// entries being read are shared by every reading.
UInt32 tableIdCount = 0;
ZYMList pureTables = nullptr;
SInt16 pureTableReadStart = 0;

namespace {

// The entries whose records are being completed, innermost last. A table
// that lists or nests itself would otherwise be read for ever.
std::vector<EntryRef*> tablesBeingRead;

// Ties the stack entry to a scope, so each way of returning pops it. Copying is deleted because a
// copy's destructor would pop an entry it never pushed.
struct ReadingStep {
  explicit ReadingStep(EntryRef* ref) { tablesBeingRead.push_back(ref); }
  ~ReadingStep() { tablesBeingRead.pop_back(); }
  ReadingStep(const ReadingStep&) = delete;
  ReadingStep& operator=(const ReadingStep&) = delete;
};

// Looks for the entry among the table being completed and those enclosing it. A finished table is
// off the stack, so the same table may still appear twice side by side in one list.
bool BeingRead(EntryRef* ref) {
  for (EntryRef* r : tablesBeingRead)
    if (ReferenceSameEntry(r, ref)) return true;
  return false;
}

// The first value of `attr` as text into `buffer` (256 bytes), read into
// `vm`; none when there is no attribute or no value.
const char* FirstToken(EntryRef* attr, VersionMarker** vm, char* buffer) {
  if (!attr) return nullptr;
  const char* text = Token(attr, 0, vm);
  if (!text) return nullptr;
  std::snprintf(buffer, 256, "%s", text);
  return buffer;
}

// A flag attribute of `owner`: `absent` when there is none.
bool ReadFlag(EntryRef* owner, const char* name, bool absent, VersionMarker** vm) {
  // `absent` stands only for a missing attribute; one that is there without a value goes to
  // TableFlag as no text, with false as its default.
  EntryRef* attr = Attrib(owner, name);
  if (!attr) return absent;
  char buffer[256];
  return TableFlag(FirstToken(attr, vm, buffer), false);
}

// Both tests are needed: the list outlives a reading and is merely emptied, so the depth tells
// whether one is in progress.
bool CacheActive() { return pureTables && pureTableReadStart > 0; }

// One table a list names, with a share held while the list is read.
struct Found {
  EntryRef* ref;
  // Clear only for a table found as an attribute of the listing entry itself; set for references
  // and for names found by LocateEntry.
  bool freeObject;
};

// What one list reading holds, given back by its cancel procedure.
struct ListReading {
  std::vector<Found> found;
  Table* recs = nullptr;
  SInt16 n = 0;
  bool needReal = true;
};

// Serves both endings. On a cancel `recs` is still set and the records go too; on a normal end the
// reader has cleared `recs`, so only the list's shares are given back. Completed records hold a
// share of their own.
void ReleaseListReading(ListReading* reading) {
  if (reading->recs) {
    // Records that share the cache's arrays own nothing of their own.
    if (reading->needReal) DoFreeTables(reading->recs, reading->n);
    FreeTableArray(reading->recs);
  }
  for (const Found& f : reading->found) Unshare(f.ref);
  reading->found.clear();
}

void ReleaseListOnCancel(LogicalAddress info) { ReleaseListReading(static_cast<ListReading*>(info)); }

void EndReadingOnCancel(LogicalAddress) { EndOptimizeTableReading(); }

WeightT* CopyWeights(const WeightT* src, CountT n) {
  if (!src) return nullptr;
  auto* copy = NewTableArray<WeightT>(n);
  if (copy) std::memcpy(copy, src, sizeof(WeightT) * static_cast<size_t>(n));
  return copy;
}

// A crossing's `multWeights`: the product of the own weights of the
// sub-table levels that make each cell.
void MultiplyCrossingWeights(Table* t) {
  // With sub-tables of 2 and 3 levels, cell 4 is made by level 1 of each (1 * 3 + 1). Own weights
  // 1, 2 and 1, 3, 1 therefore give that cell 2 * 3 = 6.
  if (!t->multWeights) return;
  EachCrossingCell(t, [&](Table* sub, CountT cell, CountT level) {
    // Takes `flatWeights`, not `weights`: the latter already include the trial counts of nested
    // tables, which the crossing applies itself through its nested copies. Using them here would
    // count the nesting twice.
    if (sub->flatWeights) t->multWeights[cell] = MulWeight(t->multWeights[cell], sub->flatWeights[level]);
  });
}

// A factor's "Levels" > "Weights": whole numbers multiply the first levels.
void MultiplyLevelWeights(Table* t, EntryRef* levels) {
  EntryRef* attr = Attrib(levels, "Weights");
  if (!attr || !t->multWeights) return;
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(attr, &n, nullptr);
  if (!values) return;
  // Surplus weights are ignored, and levels without a weight or with an unreadable one keep their
  // 1: three levels with the weights 2 and 3 end as 2, 3, 1.
  for (SInt16 i = 0; i < n && i < t->count; ++i) {
    char text[256];
    SInt32 w = 0;
    if (ReadLong(ValueText(values[i], text), &w)) t->multWeights[i] = MulWeight(t->multWeights[i], w);
  }
  FreeToks(values, n);
}

// The crossing's cells start with copies of the tables its sub-tables
// nest in the levels that make them. Every sub-table's tables are kept: a
// later sub-table adds to a cell instead of replacing what an earlier one
// nested there, so no nested table of the script is lost.
void CopySubTableNesting(Table* t) {
  // Every cell made by a level gets its own copies, since DoFreeTables frees nested tables cell by
  // cell. In a 2 by 3 crossing, what level 1 of the first sub-table nests goes to cells 3, 4 and
  // 5.
  EachCrossingCell(t, [&](Table* sub, CountT cell, CountT level) {
    if (!sub->nested || !sub->nestedCounts || sub->nestedCounts[level] <= 0) return;
    AddNestedCopies(t, cell, sub->nested[level], sub->nestedCounts[level]);
  });
}

void ReadDeletion(Table* t, VersionMarker** vm) {
  EntryRef* attr = Attrib(t->ref, "Deletion");
  char buffer[256];
  const char* token = FirstToken(attr, vm, buffer);
  // Zero means no deletion and stays in place after either error, so a bad name never leaves an id
  // behind.
  t->deletion = 0;
  if (!token || SameText(token, "None")) return;
  const SInt32 id = LoadQORX(token, 0);
  if (!id) {
    TableError(ts_DELETION_NOT_FOUND, "Deletion type not found: \"%.200s\"", token, kTableErrorOKOnly);
    return;
  }
  if (!QORXInGroup(id, kDeletionGroup)) {
    TableError(ts_BAD_DELETION, "Bad deletion type: \"%.200s\"", token, kTableErrorOKOnly);
    return;
  }
  // The id is stored before the message goes out, so the record in the block already carries it.
  t->deletion = id;
  TableDeletionRec block{t, attr, vm};
  SendQORXInGroup(id, 0, 1, kDeletionDelete, 0, &block);
}

// Needs `stCount` to be set already, as it decides the fallback.
void ReadOrder(Table* t, EntryRef* attr, VersionMarker** vm) {
  char buffer[256];
  const char* token = FirstToken(attr, vm, buffer);
  // A table of its own cells always chooses; a crossing without an order
  // lets its sub-tables choose.
  const SInt32 fallback = t->stCount > 0 ? 0 : kRandomOrder;
  if (!token) {
    t->order = fallback;
    return;
  }
  const SInt32 id = LoadQORX(token, 0);
  if (!id) {
    TableError(ts_ORDER_NOT_FOUND, "Order type not found: \"%.200s\"", token, kTableErrorOKOnly);
    t->order = fallback;
  } else if (!QORXInGroup(id, kOrderGroup)) {
    TableError(ts_BAD_ORDER, "Bad order type: \"%.200s\"", token, kTableErrorOKOnly);
    // Unlike a missing or unknown order, one from the wrong group gives random order even to a
    // crossing, whose sub-tables then do not choose for themselves.
    t->order = kRandomOrder;
  } else {
    t->order = id;
  }
}

// A missing value and an unknown one both end as at_TRIAL; only the unknown one is reported.
SInt16 ReadAccessTime(EntryRef* ref, VersionMarker** vm) {
  char buffer[256];
  const char* token = FirstToken(Attrib(ref, "AccessWhen"), vm, buffer);
  if (!token || SameText(token, "Trial")) return at_TRIAL;
  if (SameText(token, "TrialUsed")) return at_TRIAL_USED;
  if (SameText(token, "EveryUse")) return at_EVERY_USE;
  if (SameText(token, "EveryUseThenReset")) return at_EVERY_USE_THEN_RESET;
  if (SameText(token, "Forced")) return at_FORCED;
  TableError(ts_BAD_ACCESS_TIME, "Unknown access time specification: \"%.200s\"", token, kTableErrorOKOnly);
  return at_TRIAL;
}

// Copies the cached record of `ref` into `rec`; false when it has none.
bool TakeFromCache(Table* rec, EntryRef* ref, bool needReal, VersionMarker** vm) {
  if (!CacheActive()) return false;
  // ComparePureTab looks at nothing but the entry, so the rest of the key can stay zero.
  OptimizeRec key{};
  key.table.ref = ref;
  const SInt16 at = IsInList(pureTables, &key);
  if (at < 0) return false;
  OptimizeRec cached = *static_cast<OptimizeRec*>(GetFromList(pureTables, at));
  if (needReal)
    DuplicateTables(&cached.table, 1, rec);
  else
    *rec = cached.table;
  // DuplicateTables keeps the source's id, so a new one is given here; two uses of one entry would
  // otherwise count as the same record.
  rec->id = NextTableId();
  // The cached record's parent says nothing about this use; a caller building a crossing sets
  // `partOf` afterwards.
  rec->partOf = nullptr;
  // The cached chain is passed on as well, so a hit reports the same consulted entries as a full
  // reading.
  if (vm) *vm = AppendVersionMarkers(*vm, cached.vm);
  return true;
}

// Completes one record for the table `ref`.
void CompleteRecord(Table* rec, EntryRef* ref, bool freeObject, bool needReal, VersionMarker** vm) {
  if (TakeFromCache(rec, ref, needReal, vm)) return;

  // Stays on the stack until the function returns, so the readings of sub-tables and nested tables
  // below can recognize this entry.
  ReadingStep step(ref);
  rec->id = NextTableId();
  rec->partOf = nullptr;
  // The record's own share, given back by DoFreeTables; the list's share ends with the list.
  Share(ref);
  rec->ref = ref;
  GetEntryName(rec->name, ref);
  rec->freeObject = freeObject ? 1 : 0;
  rec->collapsed = 0;
  // A separate chain collects what this table alone consulted, so that it can be stored with the
  // cached record and also appended to the caller's.
  VersionMarker* tvm = nullptr;

  SInt16 subCount = 0;
  // A null result covers both no "Tables" and a list that yields no record; the entry is then read
  // as a factor or as a plain single cell.
  Table* subs = DoReadSomeTableStructure(ref, &subCount, 1, &tvm, 1, nullptr);
  EntryRef* levels = nullptr;
  if (subs) {
    rec->subTables = subs;
    rec->stCount = subCount;
    SInt64 cells = 1;
    SInt32 factors = 0;
    for (SInt16 i = 0; i < subCount; ++i) {
      // Both factors fit in 32 bits because of the clamp below, so the 64-bit product cannot
      // overflow. Counts 2 and 3 give 6 cells; a product beyond INT32_MAX is held there.
      cells *= subs[i].count;
      if (cells > INT32_MAX) cells = INT32_MAX;
      factors += subs[i].factorCount;
      subs[i].partOf = rec;
    }
    rec->count = static_cast<CountT>(cells);
    rec->factorCount = static_cast<SInt16>(factors > 32767 ? 32767 : factors);
    rec->factor = 0;
  } else {
    DoAppendOneVersion(&tvm, ref);
    levels = Attrib(ref, "Levels");
    if (levels) {
      rec->factor = 1;
      const SInt16 n = TokenCount(levels, &tvm);
      // An empty "Levels" still makes one cell, so a factor never brings a crossing's product to
      // zero.
      rec->count = n > 0 ? n : 1;
      rec->factorCount = 1;
      DoAppendOneVersion(&tvm, levels);
    } else {
      rec->count = 1;
      rec->factorCount = 0;
      rec->factor = 0;
    }
  }

  EntryRef* nestedAttr = Attrib(ref, "Nested");
  bool subNesting = false;
  for (SInt16 i = 0; i < rec->stCount; ++i) subNesting = subNesting || rec->subTables[i].nested;
  if (nestedAttr || subNesting) {
    rec->nested = NewTableArray<Table*>(rec->count);
    rec->nestedCounts = NewTableArray<SubT>(rec->count);
    // Nesting needs both arrays; if either allocation fails, both are released and the table goes
    // on without nested tables.
    if (!rec->nested || !rec->nestedCounts) {
      FreeTableArray(rec->nested);
      FreeTableArray(rec->nestedCounts);
    } else {
      // The sub-tables' copies go in first, so ReadNestedTables finds the cells already holding
      // them.
      if (subNesting) CopySubTableNesting(rec);
      if (nestedAttr) ReadNestedTables(rec, nestedAttr, &tvm);
    }
  } else {
    DoAppendOneVersion(&tvm, ref);
  }

  rec->accesses = NewTableArray<WeightT>(rec->count);

  // The value is a multiplier unless "Fixed" is set. With weights summing to 6, a "TrialCount" of
  // 2 gives 12 trials, or exactly 2 when fixed. A missing or unreadable number counts as 1.
  if (EntryRef* tc = Attrib(ref, "TrialCount")) {
    char buffer[256];
    SInt16 n = 1;
    if (!ReadShort(FirstToken(tc, &tvm, buffer), &n)) n = 1;
    rec->tcParam = n;
    if (ReadFlag(tc, "Fixed", false, &tvm)) {
      rec->tcFromWeights = 0;
      rec->trialCount = rec->tcParam;
    } else {
      rec->tcFromWeights = 1;
    }
  } else {
    DoAppendOneVersion(&tvm, ref);
    rec->tcFromWeights = 1;
    rec->tcParam = 1;
  }
  rec->trialsUsed = 0;

  rec->weights = NewTableArray<WeightT>(rec->count);
  rec->flatWeights = NewTableArray<WeightT>(rec->count);
  rec->addWeights = NewTableArray<WeightT>(rec->count);
  // These start at 1, not zero like a fresh array, because the steps below multiply into them.
  rec->multWeights = NewTableArray<WeightT>(rec->count);
  if (rec->multWeights)
    for (CountT c = 0; c < rec->count; ++c) rec->multWeights[c] = 1;
  if (rec->stCount > 0)
    MultiplyCrossingWeights(rec);
  else if (rec->factor)
    MultiplyLevelWeights(rec, levels);

  // Cell weights come once the multipliers have their starting values, and before
  // RecalcWeightTrialCount derives the totals from them.
  if (EntryRef* cw = Attrib(ref, "CellWeights"))
    ReadCellWeights(rec, cw, &tvm);
  else
    DoAppendOneVersion(&tvm, ref);

  ReadDeletion(rec, &tvm);
  EntryRef* orderAttr = Attrib(ref, "Order");
  ReadOrder(rec, orderAttr, &tvm);

  // Runs after cell weights and deletion so that their changes count, and before the order
  // procedure is set up with the resulting weights and trial count.
  RecalcWeightTrialCount(rec);
  rec->data = nullptr;
  rec->orderFlags.all = 0;
  if (rec->order) {
    OrderInitRec init{rec, orderAttr, &tvm};
    SendToOrder(rec, kOrderInit, &init);
  } else {
    // Without an order of its own, a crossing takes its flag from the first sub-table that has
    // either one. If that sub-table has both, only `noTrackAccesses` is taken over, and later
    // sub-tables are not looked at.
    for (SInt16 i = 0; i < rec->stCount; ++i) {
      const OrderFlagBits& bits = rec->subTables[i].orderFlags.flag;
      if (!bits.noTrackAccesses && !bits.needNestedStates) continue;
      if (bits.noTrackAccesses)
        rec->orderFlags.flag.noTrackAccesses = 1;
      else
        rec->orderFlags.flag.needNestedStates = 1;
      break;
    }
  }

  // This and the fields below are filled in after kOrderInit, so an order procedure's set-up must
  // not count on them.
  rec->when = ReadAccessTime(ref, &tvm);
  rec->nestIndep = ReadFlag(ref, "NestIndep", true, &tvm) ? 1 : 0;
  rec->nestAutoWeight = ReadFlag(ref, "NestAutoWeight", false, &tvm) ? 1 : 0;
  rec->miscFlags = 0;
  rec->current = 0;

  bool cached = false;
  if (CacheActive()) {
    // With `needReal` the cache gets a duplicate, since the caller will change and free its own
    // record; without it, both share the same arrays.
    OptimizeRec entry{};
    if (needReal)
      DuplicateTables(rec, 1, &entry.table);
    else
      entry.table = *rec;
    entry.vm = tvm;
    cached = AddToZYMList(pureTables, &entry, 0) >= 0;
    if (!cached && needReal) DoFreeTables(&entry.table, 1);
  }
  if (vm) *vm = AppendVersionMarkers(*vm, tvm);
  // A cached entry has taken over the chain, and EndOptimizeTableReading frees it. Otherwise it is
  // freed here, after the caller's chain has been extended.
  if (!cached) FreeVersionMarkers(tvm);
}

}  // namespace

// Counts before returning, so the first id is 1 and a zeroed record's id matches no early table.
SInt32 NextTableId() { return static_cast<SInt32>(++tableIdCount); }

// One level is enough: deeper sub-tables point to parents in blocks of their own, which did not
// move.
void RepointSubTables(Table* recs, SInt16 n) {
  for (SInt16 i = 0; i < n; ++i)
    for (SInt16 j = 0; recs[i].subTables && j < recs[i].stCount; ++j) recs[i].subTables[j].partOf = &recs[i];
}

Table* ReadTableStructure(EntryRef* entry, SInt16* count, SInt16 checkBuiltIn, VersionMarker** vm) {
  StartOptimizeTableReading();
  // Ends the cache bracket if the reading is cancelled. On a normal end it is popped first, so the
  // depth goes down once.
  PushCancelProc(EndReadingOnCancel, nullptr);
  Table* recs = DoReadSomeTableStructure(entry, count, checkBuiltIn, vm, 1, nullptr);
  PopCancelProc();
  // The records stay valid after the cache is emptied, because they were read with `needReal` set
  // and own their arrays.
  EndOptimizeTableReading();
  return recs;
}

Table* DoReadSomeTableStructure(EntryRef* entry, SInt16* count, SInt16 checkBuiltIn, VersionMarker** vm,
                                SInt16 needReal, SInt16* unnest) {
  // Cleared before anything else, so every early return leaves both results at zero.
  if (unnest) *unnest = 0;
  if (count) *count = 0;
  if (!entry) return nullptr;

  ListReading reading;
  reading.needReal = needReal != 0;
  std::vector<std::string> missing;  // names that make no record, with their message
  std::vector<bool> inItself;
  if (count) {
    EntryRef* list = Attrib(entry, "Tables");
    if (!list) {
      DoAppendOneVersion(vm, entry);
      return nullptr;
    }
    SInt16 n = 0;
    TokenValue* values = GetToksAndRefsWithVersions(list, &n, vm);
    if (!values) return nullptr;
    for (SInt16 i = 0; i < n; ++i) {
      EntryRef* table = RefValue(values[i]);
      bool freeObject = true;
      if (!table) {
        DoAppendOneVersion(vm, entry);
        char text[256];
        ValueText(values[i], text);
        // Any text beginning with a hyphen is a mark and not a table name; it makes no record and
        // is counted only when the caller asks.
        if (text[0] == '-') {
          if (unnest) ++*unnest;
          continue;
        }
        QuietReads quiet;
        // An attribute of the listing entry is tried before LocateEntry, so it hides a table of
        // the same name elsewhere.
        if (checkBuiltIn) table = Attrib(entry, text);
        if (table) {
          freeObject = false;
        } else {
          table = LocateEntry(text);
          if (!table) {
            missing.emplace_back(text);
            inItself.push_back(false);
            continue;
          }
        }
      }
      // If A lists B and B lists A, the stack holds A and B while B's list is read, so the inner A
      // is reported and left out instead of being entered again.
      if (BeingRead(table)) {
        char name[256];
        missing.emplace_back(NameOf(table, name));
        inItself.push_back(true);
        continue;
      }
      Share(table);
      reading.found.push_back({table, freeObject});
    }
    FreeToks(values, n);
  } else {
    EntryRef* self = GetThisForReference(entry);
    Share(entry);
    reading.found.push_back({entry, self && ReferenceSameEntry(self, entry)});
  }

  // Installed before the messages, because they offer Cancel and the shares taken above must then
  // be given back.
  PushCancelProc(ReleaseListOnCancel, &reading);
  for (size_t i = 0; i < missing.size(); ++i) {
    if (inItself[i])
      TableError(ts_TABLE_IN_ITSELF, "Table inside itself: \"%.200s\"", missing[i].c_str(), kTableErrorWithCancel);
    else
      TableError(ts_TABLE_NOT_FOUND, "Table not found: \"%.200s\"", missing[i].c_str(), kTableErrorWithCancel);
  }

  // The count is of tables found, not of names listed; with none, no block is allocated and the
  // result is null with a count of zero.
  const auto made = static_cast<SInt16>(reading.found.size());
  if (made > 0) reading.recs = NewTableArray<Table>(made);
  if (reading.recs) {
    // Records not yet completed are zero, which frees as nothing.
    reading.n = made;
    for (SInt16 i = 0; i < made; ++i)
      CompleteRecord(&reading.recs[i], reading.found[static_cast<size_t>(i)].ref,
                     reading.found[static_cast<size_t>(i)].freeObject, needReal != 0, vm);
  }
  PopCancelProc();

  Table* recs = reading.recs;
  const SInt16 n = reading.recs ? made : 0;
  // Ownership of the block passes to the caller here; the release below then drops only the list's
  // shares.
  reading.recs = nullptr;
  ReleaseListReading(&reading);
  if (count) *count = n;
  return n > 0 ? recs : nullptr;
}

Table* DuplicateTables(Table* recs, SInt16 n, Table* target) {
  if (!recs || n <= 0) return target;
  if (!target) target = NewTableArray<Table>(n);
  if (!target) return nullptr;
  for (SInt16 i = 0; i < n; ++i) {
    Table* src = &recs[i];
    Table* dest = &target[i];
    *dest = *src;
    Share(dest->ref);
    // `accesses` stands for all five arrays: a source without it gets none of them in its copy, so
    // the pointers taken over by the plain assignment are never shared.
    if (src->accesses) {
      dest->weights = CopyWeights(src->weights, src->count);
      dest->flatWeights = CopyWeights(src->flatWeights, src->count);
      dest->addWeights = CopyWeights(src->addWeights, src->count);
      dest->multWeights = CopyWeights(src->multWeights, src->count);
      dest->accesses = CopyWeights(src->accesses, src->count);
    } else {
      dest->weights = dest->flatWeights = dest->addWeights = dest->multWeights = dest->accesses = nullptr;
    }
    dest->nested = nullptr;
    dest->nestedCounts = nullptr;
    if (src->nested && src->nestedCounts) {
      dest->nested = NewTableArray<Table*>(src->count);
      dest->nestedCounts = NewTableArray<SubT>(src->count);
      if (!dest->nested || !dest->nestedCounts) {
        FreeTableArray(dest->nested);
        FreeTableArray(dest->nestedCounts);
      } else {
        for (CountT c = 0; c < src->count; ++c) {
          if (!src->nested[c] || src->nestedCounts[c] <= 0) continue;
          dest->nested[c] = DuplicateTables(src->nested[c], src->nestedCounts[c], nullptr);
          // A failed copy leaves its cell with a count of zero, so the count never promises tables
          // that are not there.
          dest->nestedCounts[c] = dest->nested[c] ? src->nestedCounts[c] : SubT{0};
        }
      }
    }
    if (src->subTables && src->stCount > 0) {
      dest->subTables = DuplicateTables(src->subTables, src->stCount, nullptr);
      if (!dest->subTables) dest->stCount = 0;
      // The plain assignment left the parents pointing at the source. The `partOf` of the top
      // records themselves still does so and is the caller's to set.
      for (SInt16 j = 0; j < dest->stCount; ++j) dest->subTables[j].partOf = dest;
    }
    // Cleared first, so the copy never holds the source's order state; the procedure then gets
    // both records and builds the copy's own. This comes last, when the copy's arrays and
    // sub-tables are in place.
    dest->data = nullptr;
    if (dest->order) {
      OrderDupPair pair{src, dest};
      SendToOrder(dest, kOrderDuplicate, &pair);
    }
  }
  return target;
}

// Also takes records that were never completed: they are zero, so each step finds nothing to do.
void DoFreeTables(Table* recs, SInt16 n) {
  if (!recs) return;
  for (SInt16 i = 0; i < n; ++i) {
    Table* t = &recs[i];
    Unshare(t->ref);
    t->ref = nullptr;
    FreeTableArray(t->weights);
    FreeTableArray(t->flatWeights);
    FreeTableArray(t->addWeights);
    FreeTableArray(t->multWeights);
    FreeTableArray(t->accesses);
    if (t->nested) {
      // `count` is the length of `nested`, so it must still have the value the array was allocated
      // with.
      for (CountT c = 0; c < t->count; ++c) {
        if (!t->nested[c]) continue;
        FreeTables(t->nested[c], t->nestedCounts ? t->nestedCounts[c] : SubT{0});
        t->nested[c] = nullptr;
      }
      FreeTableArray(t->nested);
    }
    FreeTableArray(t->nestedCounts);
    // The order procedure releases its state while `data` and the sub-tables are still there; both
    // go right after.
    if (t->order) SendToOrder(t, kOrderDispose, t);
    t->data = nullptr;
    if (t->subTables) FreeTables(t->subTables, t->stCount);
    t->subTables = nullptr;
    t->stCount = 0;
  }
}

// `recs` must be the start of a block. Records of one list share it and cannot be freed singly.
void FreeTables(Table* recs, SInt16 n) {
  if (!recs) return;
  DoFreeTables(recs, n);
  ExpFree(recs);
}

// Tells equal from different and gives no order, so it serves a search but not a sort.
SInt16 ComparePureTab(const void* item, const void* stored) {
  const auto* one = static_cast<const OptimizeRec*>(item);
  const auto* two = static_cast<const OptimizeRec*>(stored);
  return ReferenceSameEntry(one->table.ref, two->table.ref) ? 0 : 1;
}

void StartOptimizeTableReading() {
  ++pureTableReadStart;
  // The list is made once and reused by later readings. If it cannot be made, CacheActive stays
  // false and tables are read without a cache.
  if (pureTables) return;
  pureTables = InitZYMList(static_cast<SInt16>(sizeof(OptimizeRec)), structure + LIST_FLOATING, -40);
  if (pureTables) pureTables->compare = ComparePureTab;
}

void EndOptimizeTableReading() {
  if (pureTableReadStart > 0) --pureTableReadStart;
  // Only the end of the outermost bracket empties the cache; an inner reading leaves its records
  // for the outer one.
  if (pureTableReadStart > 0 || !pureTables) return;
  for (SInt16 i = static_cast<SInt16>(pureTables->count - 1); i >= 0; --i) {
    OptimizeRec rec = *static_cast<OptimizeRec*>(GetFromList(pureTables, i));
    DoFreeTables(&rec.table, 1);
    FreeVersionMarkers(rec.vm);
  }
  ZeroList(pureTables);
}

void RecalcWeightTrialCount(Table* t) {
  // `flatWeights` become multiplier plus addition, and `weights` also take in the nested tables.
  // With multiplier 2 and addition 3 a cell has 5 in both; a nested table with `nestAutoWeight`
  // and 4 trials raises `weights` alone to 20.
  if (!t || !HasCellArrays(t)) return;
  for (CountT c = 0; c < t->count; ++c)
    t->flatWeights[c] = t->weights[c] = AddWeight(t->multWeights[c], t->addWeights[c]);
  if (t->nested && t->nestedCounts) {
    for (CountT c = t->count - 1; c >= 0; --c) {
      for (SubT i = 0; t->nested[c] && i < t->nestedCounts[c]; ++i) {
        Table* n = &t->nested[c][i];
        // A nonzero `miscFlags` marks a nested table whose trial count is out of date. It is
        // recomputed before the cell multiplies by it, and the mark is cleared so that it is not
        // done again.
        if (n->miscFlags) {
          RecalcWeightTrialCount(n);
          n->miscFlags = 0;
        }
        if (n->nestAutoWeight) t->weights[c] = MulWeight(t->weights[c], n->trialCount);
      }
    }
  }
  // A fixed trial count is left as read. Otherwise the cell weights are added up in 64 bits, where
  // 32-bit sums could overflow, and multiplied by `tcParam`: weights 1, 2 and 3 with 2 give 12.
  if (t->tcFromWeights) {
    SInt64 sum = 0;
    for (CountT c = 0; c < t->count; ++c) sum += t->weights[c];
    t->trialCount = MulWeight(t->tcParam, HoldWeight(sum));
  }
}

}  // namespace factor
