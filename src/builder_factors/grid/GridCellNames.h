// The cell names of a grid selection and the grid as the output server of
// its template's cells: the fewest wildcard cell names that together cover
// exactly the selected cells, grouped with the most specific name (the one
// written into) first and its generalisations after it, handed to the
// hierarchy after a change of selection, when the cells are opened, and on
// the hierarchy's request.
#pragma once

#include <vector>

#include "builder_factors/grid/GridModel.h"
#include "foundations/lists/ListUtils.h"

// The template's "CrossingValues" (created when missing) into `attrib`;
// with some but not all cells selected, new lists of names (each after one
// byte counting its fixed components) and `CrossingDestRec` groups, else
// both null.
void GetGridCellSelection(GridRec* wrec, EntryRef** attrib, ZYMList* names, ZYMList* crossings);
// Fills `names` and `crossings` for the selected cells' specs `arrays`
// (cell order); `flags` (one per spec, zeroed) count how often a cell was
// covered.
void FindMinimalNameSet(GridRec* rec, ZYMList crossings, ZYMList names, GridNames* strings,
                        const std::vector<std::vector<SInt32>>& arrays, std::vector<short>* flags);
// How many of the specs `mask` matches; `add` is added to their flags.
SInt32 CheckAllMatches(const std::vector<SInt32>& mask, const std::vector<std::vector<SInt32>>& arrays,
                       std::vector<short>* flags, short add);
// How many cells of the chain `grid` the pattern matches from triple `*k`
// on (advanced past the triples consumed).
SInt32 CalcWildPossibles(GridItem* grid, const GridNames& strings, const std::vector<SInt32>& mask, size_t* k);
// Orders names by their count byte, the larger first.
bool SortByGenerality(const char* a, const char* b);

// The output server's query: the current names and crossings; 1.
short CurrentGridQuery(EntryRef* ref, LogicalAddress rec, ZYMList* names, ZYMList* crossings);
void InstallOutputServer(EntryRef* ref, GridRec* rec);
void RemoveOutputServer(GridRec* rec);
// Hands a changed selection to the hierarchy: after `pauseTime` seconds
// of quiet, at once with `force`.
void ReadSelectedGridCells(WindowPtr wind, short force);
// Opens the trial-type window on the selected cells.
void OpenSelectedGridCells(WindowPtr wind);
