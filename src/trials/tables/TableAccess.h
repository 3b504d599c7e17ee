// Moving factor tables from cell to cell. An access lets the table's order
// procedure choose the next current cell (only at the table's own access
// time), counts the cell's use against its weight, starts the table over
// when every cell is used up, chooses the cells of crossed sub-tables and
// of the tables nested in the current cell, and keeps the copies of a
// nested table (one `id`) consistent.
//
// A forced access (the script action NextCrossing, the advance of the list
// forms a trial used) also runs the order procedure of a table whose time
// is `at_FORCED`, so such a table moves only when forced.
#pragma once

#include "platform/base/Types.h"
#include "trials/tables/Table.h"

namespace factor {

// An access at `time` with the tables nested in the current cell; the new
// current cell.
SInt16 AccessTable(Table* t, SInt16 time, SInt16 forced = 0);
// The access itself: `kTableAccessed` and `kTableCounted` as they apply.
SInt16 DoAccessTable(Table* t, SInt16 time, SInt16 withNesting, SInt16 forced);

// The sub-tables' current cells, from the crossing's.
void PropogateCurrentIndex(Table* t);
// The sub-tables' own copies of nested table `n` follow the copy the
// crossing `t` accessed.
void PropogateNestedCurrentIndex(Table* t, Table* n);
// The copies of `n` in the other cells of `t` (all but `skip`; -1 for
// none) take its use counts.
void PropogateNestedAccess(Table* t, Table* n, CountT skip);
// Sets every use back to 0 (nothing for a table that does not count them).
void ResetTableAccesses(Table* t);

}  // namespace factor
