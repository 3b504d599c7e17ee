// A cell server that tests drive in place of a grid: it registers as the
// server of a table's "CrossingValues" attribute, hands out the cells it
// was given (each named by one or more names) and tells every editor on
// the table about each new choice.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "foundations/lists/ListUtils.h"
#include "script/values/AttribLocation.h"

struct TestGrid {
  EntryRef* table;           // one share
  EntryRef* crossingValues;  // the served attribute (the server list's share)
  SInt32 tag;                // the server's key in the server list
  std::vector<std::vector<std::string>> cells;
};

// The choice as two new lists: cell names (one leading byte each) and
// CrossingDestRec.
inline void TestGridLists(TestGrid* grid, ZYMList* names, ZYMList* cells) {
  *names = InitZYMList(0, Cstring, 4);
  *cells = InitZYMList(sizeof(CrossingDestRec), structure, 4);
  for (const auto& cell : grid->cells) {
    CrossingDestRec rec{};
    rec.start = (*names)->count;
    rec.count = static_cast<short>(cell.size());
    std::string shown;
    for (const std::string& name : cell) {
      const std::string item = "\x01" + name;
      AddToZYMList(*names, item.c_str(), 0);
      shown += (shown.empty() ? "" : " ") + name;
    }
    std::snprintf(rec.display, sizeof rec.display, "%s", shown.c_str());
    AddToZYMList(*cells, &rec, 0);
  }
}

inline short ServeTestChoice(EntryRef*, LogicalAddress data, ZYMList* names, ZYMList* cells) {
  TestGridLists(static_cast<TestGrid*>(data), names, cells);
  return 1;
}

inline TestGrid* OpenTestGrid(EntryRef* table) {
  EntryRef* values = table ? LocateOrCreateAttrib(table, "CrossingValues") : nullptr;
  if (!values) return nullptr;
  static SInt32 lastTag = 1000000;  // clear of the grid windows' tags
  auto* grid = new TestGrid{table, values, ++lastTag, {}};
  UntrashRef(table);
  HierInstallOutputDestServer(values, ServeTestChoice, grid, grid->tag);
  return grid;
}

inline void TestGridChoose(TestGrid* grid, const std::vector<std::vector<std::string>>& cells) {
  grid->cells = cells;
  ZYMList names = nullptr, recs = nullptr;
  TestGridLists(grid, &names, &recs);
  RedirectTableSetting(grid->crossingValues, recs, names);
  KillList(names);
  KillList(recs);
}

inline void CloseTestGrid(TestGrid* grid) {
  if (!grid) return;
  RemoveOutputDestServer(grid->tag);
  TrashRef(grid->table);
  delete grid;
}
