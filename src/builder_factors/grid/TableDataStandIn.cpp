// Least form of the factor-table display data and grid (see the header).
#include "builder_factors/grid/TableDataStandIn.h"

#include <cstdio>

#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/values/AttribLocation.h"

// Keeps display data records that count themselves while alive, and serves a grid's choice of
// cells to the editors on its table. Opening a grid registers a server under the grid's tag, and
// closing removes it by the same tag. One routine builds the name and cell lists, both when the
// server is asked and when a new choice is spread. Records and grids each hold a share of their
// table until they are released.
SInt32 tableDataCount = 0;

namespace {

struct TableData {
  EntryRef* table;
};

short ServeChoice(EntryRef*, LogicalAddress data, ZYMList* names, ZYMList* cells) {
  TestGridLists(static_cast<TestGrid*>(data), names, cells);
  return 1;
}

}  // namespace

void* NewTableData(EntryRef* table) {
  auto* data = reinterpret_cast<TableData*>(Malloc(sizeof(TableData)));
  if (!data) return nullptr;
  // This share is given back in FreeTableData; a duplicate passes through here too and so takes
  // its own.
  if (table) UntrashRef(table);
  data->table = table;
  tableDataCount++;
  return data;
}

void* DuplicateTableData(void* data) {
  return data ? NewTableData(static_cast<TableData*>(data)->table) : nullptr;
}

void FreeTableData(void* data) {
  if (!data) return;
  auto* d = static_cast<TableData*>(data);
  if (d->table) TrashRef(d->table);
  Free(d);
  tableDataCount--;
}

TestGrid* OpenTestGrid(EntryRef* table) {
  EntryRef* values = table ? LocateOrCreateAttrib(table, "CrossingValues") : nullptr;
  if (!values) return nullptr;
  static SInt32 lastTag = 0;
  auto* grid = new TestGrid{table, values, ++lastTag, {}};
  UntrashRef(table);
  HierInstallOutputDestServer(values, ServeChoice, grid, grid->tag);
  return grid;
}

void TestGridLists(TestGrid* grid, ZYMList* names, ZYMList* cells) {
  *names = InitZYMList(0, Cstring, 4);
  *cells = InitZYMList(sizeof(CrossingDestRec), structure, 4);
  for (const auto& cell : grid->cells) {
    CrossingDestRec rec{};
    // Index of the cell's first name in the shared list: cells {A, B} and {C} give start 0, count
    // 2 and start 2, count 1.
    rec.start = (*names)->count;
    rec.count = static_cast<short>(cell.size());
    std::string shown;
    for (const std::string& name : cell) {
      // Each name follows one leading byte.
      const std::string item = "\x01" + name;
      AddToZYMList(*names, item.c_str(), 0);
      shown += (shown.empty() ? "" : " ") + name;
    }
    std::snprintf(rec.display, sizeof rec.display, "%s", shown.c_str());
    AddToZYMList(*cells, &rec, 0);
  }
}

void TestGridChoose(TestGrid* grid, const std::vector<std::vector<std::string>>& cells) {
  grid->cells = cells;
  ZYMList names = nullptr, recs = nullptr;
  TestGridLists(grid, &names, &recs);
  RedirectTableSetting(grid->crossingValues, recs, names);
  // The lists are still owned here after the call, so they are released here.
  KillList(names);
  KillList(recs);
}

void CloseTestGrid(TestGrid* grid) {
  if (!grid) return;
  // The server entry holds the grid's pointer, so it goes before the grid is deleted.
  RemoveOutputDestServer(grid->tag);
  TrashRef(grid->table);
  delete grid;
}
