// The grid's edits of factors, levels and sets that its buttons, Edit menu,
// double clicks, drags and set pop-up start: each writes the factor table
// and the set's cell names straight into the script and ends with the
// window's idle pass, which reads the grid again.
#pragma once

#include "builder_factors/grid/GridCellUpkeep.h"
#include "builder_factors/grid/GridModel.h"
#include "builder_factors/grid/GridNaming.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

// New Factor (import 0) and Import Factor (1): into the set shown, or
// under the selected level when the user says so; the prompt's Another
// adds more, its Cancel takes them back.
void AddGridFactor(WindowPtr wind, short import);
// Writes one factor into structure `ref` at `position` (-1 appends),
// under `col` when given: its token, its level list or its link (an
// external factor joins the template's factor list as a one-factor "Omit"
// set), "FactTypes", the set's count and a wildcard in every cell. 1 when
// written.
short AddTheFactor(GridData* rec, EntryRef* ref, short position, ColumnRec* col, char* name, short import,
                   short create, short accessType);
// The factor prompt's Another button (`data` an AARec).
short AnotherFactorButton(char* name, LogicalAddress data, short* access, short* isList);
// Adds the factor entry `factor` at the end of set `setName` of `ref`'s
// table, a new set when `setName` is null or empty: 1, or 0 when the set
// does not exist or none was made.
short OutsiderAddFactorToTable(EntryRef* ref, EntryRef* factor, char* setName);
// New Level: to the factor of the first selected title, else of the
// selected name.
void AddFactorLevel(WindowPtr wind);
// The level prompt (when names are asked) and the level; `name_ignored`
// is not read.
void AddLevelToThisList(EntryRef* factor, char* name_ignored);
// Appends level `name` of `weight`, the weights padded with "1" first.
void AddALevel(EntryRef* factor, char* name, short weight);
// The level prompt's Another button (`data` a TokCountPair with `factor`).
short AnotherLevelButton(char* name, LogicalAddress data, short* weight, short* unused);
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
// The renames a double click starts (one undoable step "Rename" each, the
// factor's access type and the level's weight asked with the name) and
// the factor-name drag's move;
// `pos` indexes the data's titles, `hit` and `drag_to` the chain from `top`
// (pseudo-factors included). The move is one undoable step "Move Factor":
// the factor's token (and "FactTypes" token) goes next to the target's,
// the set's cell names follow, and "TopCount" changes when the factor
// crosses between top and left.
void RenameSelectedFactor(WindowPtr wind, GridItem* grid, GridData* rec);
void RenameSelectedLevel(GridRec* wrec, short pos);
void RearrangeFactorOrder(WindowPtr wind, GridRec* wrec, short hit, short drag_to);
