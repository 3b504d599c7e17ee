// Display data of a factor table, and a grid that serves a table's cell
// choice to the editors.
//
// Least form until the factor-table grid lands: the display data records
// only its table, and the grid is a record without a window that tests
// drive: it registers as the server of its table's "CrossingValues"
// attribute, hands out its choice of cells and spreads each new choice.
#pragma once

#include <string>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// A new copy of display data (null for null); released with FreeTableData.
void* DuplicateTableData(void* data);
// Releases display data; null is accepted.
void FreeTableData(void* data);
// New display data of the factor table `table` (one share of it).
void* NewTableData(EntryRef* table);
// Display data records alive.
extern SInt32 tableDataCount;

// One open grid: its table template and the chosen cells, each cell named
// by one or more names.
struct TestGrid {
  EntryRef* table;                          // one share
  EntryRef* crossingValues;                 // the served attribute (the server list's share)
  SInt32 tag;                               // the grid's key in the server list
  std::vector<std::vector<std::string>> cells;
};

// Opens a grid on a table template: "CrossingValues" is created when
// missing and the grid registers as its server.
TestGrid* OpenTestGrid(EntryRef* table);
// Chooses cells and tells every editor on the table.
void TestGridChoose(TestGrid* grid, const std::vector<std::vector<std::string>>& cells);
// The grid's choice as two new lists: cell names (one leading byte each)
// and CrossingDestRec.
void TestGridLists(TestGrid* grid, ZYMList* names, ZYMList* cells);
void CloseTestGrid(TestGrid* grid);
