// The factor-table record `Table`: one occurrence of a factor (an entry
// with "Levels", one cell per level), a crossing of other tables (one cell
// per combination of their cells) or a single cell, with the weights that
// say how often each cell is used, the tables nested in its cells and the
// state of its order procedure. Also the parameter blocks of the messages
// the table engine sends to order ('TORD') and deletion ('TDEL') modules.
//
// The old engine's set record already carries the name `Factorization`
// here, so the table record goes by `Table` alone.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

using WeightT = SInt32;
using CountT = SInt32;
using IndexT = SInt32;
using SubT = SInt16;

// Access times (`Table::when`).
enum : SInt16 {
  at_TRIAL = 0,
  at_TRIAL_USED = 1,
  at_EVERY_USE = 2,
  at_EVERY_USE_THEN_RESET = 3,
  at_FORCED = 4,
};

// What one access reports.
enum : SInt16 {
  kTableAccessed = 1,  // an order procedure chose a cell, here or in a sub-table
  kTableCounted = 2,   // `trialsUsed` went up
};

// Messages to order and deletion procedures.
enum : SInt32 {
  kOrderInit = 'Rini',
  kOrderAccess = 'Racc',
  kOrderReset = 'Racr',
  kOrderDuplicate = 'Rdup',
  kOrderDispose = 'Rdin',
  kDeletionDelete = 'Ddel',
};
constexpr SInt32 kOrderGroup = 'TORD';
constexpr SInt32 kDeletionGroup = 'TDEL';
constexpr SInt32 kRandomOrder = 'stdr';

// Set by order procedures at 'Rini'.
struct OrderFlagBits {
  UInt8 doSubsFirst : 1;             // a crossing's sub-tables choose before its own order
  UInt8 justStdClean : 1;            // 'Rdup' and 'Rdin' go to 'stdr'
  UInt8 noTrackAccesses : 1;         // uses are neither counted nor reset
  UInt8 notifyReset : 1;             // 'Racr' after every reset of the uses
  UInt8 needNestedStates : 1;        // never a sub-table chosen through its crossing
  UInt8 dontIncrementTableUsed : 1;  // accesses do not count in `trialsUsed`
};
union OrderFlags {
  OrderFlagBits flag;
  UInt16 all;  // clears every bit at once
};

struct Table {
  EntryRef* ref;  // the entry or built-in attribute; one share held
  char name[256];
  UInt8 freeObject : 1;  // an entry (by name or reference), not a built-in attribute
  UInt8 factor : 1;      // has "Levels": its cells are the levels
  UInt8 collapsed : 1;   // shown as a single cell; nothing here sets it
  UInt8 nestIndep : 1;
  UInt8 nestAutoWeight : 1;
  UInt8 tcFromWeights : 1;  // the trial count follows the weights (no true "Fixed")
  SInt32 id;                // copies of one occurrence share it
  SInt32 deletion;          // deletion procedure ID, 0 for none
  SInt32 order;             // order procedure ID, 0 for none
  OrderFlags orderFlags;
  void* data;  // the order procedure's state, none until its 'Rini'
  SInt16 when;
  CountT count;  // cells, at least 1
  WeightT trialCount;
  SInt16 tcParam;  // the "TrialCount" number
  WeightT trialsUsed;
  WeightT* addWeights;   // [count] additive part of each cell's own weight
  WeightT* multWeights;  // [count] multiplicative part
  WeightT* flatWeights;  // [count] own weight, mult + add
  WeightT* weights;      // [count] weight in use: own weight times auto-weighted nested trial counts
  WeightT* accesses;     // [count] uses since the last reset
  CountT current;
  Table** nested;      // [count] arrays of the tables nested in each cell; none without nesting
  SubT* nestedCounts;  // [count]
  SubT stCount;
  Table* subTables;  // [stCount] the crossed tables; none when stCount is 0
  SInt16 factorCount;
  SInt32 miscFlags;  // the used flag; while nested tables are read, 1 asks for their weights again
  Table* partOf;     // for a sub-table, the crossing that holds it
};

// 'Ddel'.
struct TableDeletionRec {
  Table* table;
  EntryRef* deletionAttrib;
  VersionMarker** vm;  // the table's chain
};

// 'Rini'.
struct OrderInitRec {
  Table* table;
  EntryRef* orderAttrib;  // none when the table has no "Order"
  VersionMarker** vm;
};

// 'Rdup': the copy's `data` is none when it arrives.
struct OrderDupPair {
  Table* src;
  Table* dest;
};

inline bool HasCellArrays(const Table* t) {
  return t->accesses && t->weights && t->flatWeights && t->addWeights && t->multWeights;
}

// True when tables are nested in `cell`.
inline bool HasNestedAt(const Table* t, CountT cell) {
  return t->nested && t->nestedCounts && cell >= 0 && cell < t->count && t->nested[cell] && t->nestedCounts[cell] > 0;
}

}  // namespace factor
