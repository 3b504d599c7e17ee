// The grid's edits of factors, levels and sets that its buttons, Edit menu
// and set pop-up start.
//
// Moving a factor, deleting a factor, deleting levels, creating a set and
// deleting the set shown are real. The other edits keep their minimal forms until the rest
// of the grid-edits work: they do nothing, and asking for a new set's name
// answers that the user cancelled.
#pragma once

#include "builder_factors/grid/GridCellUpkeep.h"
#include "builder_factors/grid/GridModel.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

void AddGridFactor(WindowPtr wind, short import);
void AddFactorLevel(WindowPtr wind);
// Deletes the factor of the first selected title, else the selected
// factor: its token and type, its levels (or, for an external factor, its
// link and its one-factor set in the template's factor list) and its cell
// components.
void DeleteGridFactor(WindowPtr wind);
// Deletes the levels of the selected titles: their tokens, weights, nested
// structures and the cells that name them.
void DeleteSelectedLevels(WindowPtr wind);
void TrashSelectedColumns(GridItem* grid);
// Deletes the set shown: its factors with their levels, its tokens in the
// per-set lists, its Latin attribute and its cells.
void DeleteCurrentSet(WindowPtr wind);
// Creates a set (the first free number, asked for when names are asked):
// 1 when created (its name into `name` when given), 0 cancelled.
short GetNewSetName(EntryRef* templ, char* name);
// The longest set name whose cells the trials find.
constexpr size_t kMaxSetNameChars = 48;
// The check of a level or set name (`data` a TokCountPair): its old name
// in any case, else no "_" when refused and none of the names ignoring
// case; a refusal is reported.
short AlreadyToken(char* name, LogicalAddress data, SInt32* check_value);
// The renames a double click starts and the factor-name drag's move;
// `pos` indexes the data's titles, `hit` and `drag_to` the chain from `top`
// (pseudo-factors included). The move is one undoable step "Move Factor":
// the factor's token (and "FactTypes" token) goes next to the target's,
// the set's cell names follow, and "TopCount" changes when the factor
// crosses between top and left.
void RenameSelectedFactor(WindowPtr wind, GridItem* grid, GridData* rec);
void RenameSelectedLevel(GridRec* wrec, short pos);
void RearrangeFactorOrder(WindowPtr wind, GridRec* wrec, short hit, short drag_to);
// Adds the existing factor entry `factor` to the set `setName` of the
// template `ref` (a new set first when `setName` is null): 1, or 0 when the
// set does not exist or no set was made.
short OutsiderAddFactorToTable(EntryRef* ref, EntryRef* factor, char* setName);
