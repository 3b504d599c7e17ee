// Reading factor tables: a "Tables" list of an entry becomes one array of
// `Table` records, each completed with its sub-tables, nesting, weights,
// cell weights, deletion, order procedure and access time; the cell index
// of crossings; the weights and trial count; copying and freeing records;
// and the cache that reads each table entry once per reading.
//
// Records and their arrays come from `ExpMalloc` in the current zone; the
// records of one list lie in one block.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/tables/Table.h"

namespace factor {

// One cached table, with the chain of what its reading consulted.
struct OptimizeRec {
  Table table;
  VersionMarker* vm;
};

// Numbers every record the reader makes or takes from its cache, for the
// life of the program. 32 bits wide, so that unrelated tables never come
// to share an identity.
extern UInt32 tableIdCount;
extern ZYMList pureTables;  // OptimizeRec, while a reading is in progress
extern SInt16 pureTableReadStart;

// The tables of `entry`'s "Tables", in one cached reading; `*count`
// receives their number. `checkBuiltIn` lets names be attributes of
// `entry`. What was consulted is appended to `*vm` when given.
Table* ReadTableStructure(EntryRef* entry, SInt16* count, SInt16 checkBuiltIn, VersionMarker** vm);

// The reader. With `count` it reads `entry`'s "Tables", without it `entry`
// itself as one table. `needReal` clear (the nesting reader only): a
// record taken from the cache shares its arrays with the cache, so the
// caller copies it with `DuplicateTables` and frees only the block.
// `unnest` receives the number of "-" marks met.
Table* DoReadSomeTableStructure(EntryRef* entry, SInt16* count, SInt16 checkBuiltIn, VersionMarker** vm,
                                SInt16 needReal, SInt16* unnest);

// Copies `n` records into `target`, or into a new block when it is none;
// the copies keep the sources' `id`s and get their own order state.
Table* DuplicateTables(Table* recs, SInt16 n, Table* target);
// Releases what `n` records own; `FreeTables` also frees their block.
void DoFreeTables(Table* recs, SInt16 n);
void FreeTables(Table* recs, SInt16 n);

// Bracket a cached reading; they nest.
void StartOptimizeTableReading();
void EndOptimizeTableReading();
// 0 when two `OptimizeRec`s hold the same entry.
SInt16 ComparePureTab(const void* item, const void* stored);

// Recomputes `flatWeights`, `weights` and the trial count, nested tables
// whose `miscFlags` ask for it first.
void RecalcWeightTrialCount(Table* t);

// Every cell of a crossing with the sub-table level that makes it, as
// f(sub-table, cell, level): for each sub-table in order (the first most
// significant), the cells in index order.
template <typename F>
void EachCrossingCell(Table* t, F f) {
  SInt64 width = t->count;
  SInt64 sections = 1;
  for (SubT j = 0; t->subTables && j < t->stCount; ++j) {
    Table* sub = &t->subTables[j];
    const SInt64 levels = sub->count > 0 ? sub->count : 1;
    width /= levels;
    if (width < 1) return;  // more cells than the record could hold
    for (SInt64 k = 0; k < sections; ++k)
      for (SInt64 l = 0; l < levels; ++l)
        for (SInt64 m = 0; m < width; ++m)
          f(sub, static_cast<CountT>((k * levels + l) * width + m), static_cast<CountT>(l));
    sections *= levels;
  }
}

// The next identity.
SInt32 NextTableId();

// After records moved (grown, shifted), their sub-tables point back at
// their new places.
void RepointSubTables(Table* recs, SInt16 n);

}  // namespace factor
