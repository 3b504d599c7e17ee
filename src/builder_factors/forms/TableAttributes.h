// The factor-table form of a table template: "FactorTable" with its sets,
// factors, levels, weights and nested factor structures, the template's
// "CrossingValues" cells and the grid's "TopCount" in the template's
// builder data. Owns the reading of the set shown with the table's
// defaults, "TopCount", level weights, the set prefix of cell names, the
// cell-name composer and a checker of the invariants every writer keeps.
#pragma once

#include <string>
#include <vector>

#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The set of a factor table that the grid shows, with the table's defaults.
struct TableSetInfo {
  short set = 0;        // the set shown (0 when the asked one does not exist)
  short setCount = 1;   // sets of the table (1 without "Sets")
  short start = 0;      // position of its first factor
  short length = 0;     // its factors
  short type = 1;       // crossing type (normal)
  short access = 8;     // access type (factor)
  short baseWeight = 1;
  std::string name;     // its "SetNames" token, else its 1-based number
};

// The template's "FactorTable", or null.
EntryRef* GetFactorTable(EntryRef* templ);
// Reads set `shown` of the template's table; false when it has no table.
bool ReadTableSet(EntryRef* templ, short shown, TableSetInfo* info, VersionMarker** vm);
// The cell-name prefix of set `set`: its name cut to 48 characters and "_",
// or its 1-based number and "_".
std::string TableSetPrefix(EntryRef* table, short set);

// How many of set `set`'s first factors the grid draws across the top (1
// when not written).
short GetTopCount(EntryRef* templ, short set, VersionMarker** vm);
// Writes it, padding the earlier sets with "1".
void SetTopCount(EntryRef* templ, short set, short count);
// Where the factors of a set of `length` factors go for a top count:
// `top` factors across the top and whether the pseudo-factor "Trials:"
// stands across the top (no factor there) or down the left (all there).
struct TableSides {
  short top;
  bool trialsOnTop;
  bool trialsOnLeft;
};
TableSides SidesForTopCount(short topCount, short length);

// The weight of level `level` of factor attribute `factor` (1 for a token
// that is no number, 0 or less, or missing).
short GetLevelWeight(EntryRef* factor, short level);
// Changes level `level`'s weight (the levels before it padded with "1").
void SetLevelWeight(EntryRef* factor, short level, short weight);
// The weight of a level just added at `level`: the list is first padded
// with "1" up to `previousLevels` tokens, then the weight goes in at the
// level's place.
void AddLevelWeight(EntryRef* factor, short level, short weight, short previousLevels);

// One factor's part of a cell name, in table order: a fixed level (with
// the picks of the factors nested under it) or a wildcard.
struct CellPick {
  std::string level;  // empty: any level
  std::vector<CellPick> nested;
};
// The cell name of `picks` in a set with prefix `prefix`: "_" (every cell
// of the table) when no pick fixes a level.
std::string ComposeCellName(const std::string& prefix, const std::vector<CellPick>& picks);

// Checks what every writer of the table keeps: one token per set in each
// per-set list and one "FactTypes" token per factor (at every nesting
// depth), and every cell name made of a set prefix and one component per
// factor of the set. False with the first fault described in `problem`.
bool CheckTableInvariants(EntryRef* templ, std::string* problem);
