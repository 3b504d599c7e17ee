// The grid's edits of factors, levels and sets that its buttons, Edit menu
// and set pop-up start.
//
// Minimal form until the grid-edits work: every edit does nothing, and
// asking for a new set's name answers that the user cancelled.
#pragma once

#include "builder_factors/grid/GridModel.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

void AddGridFactor(WindowPtr wind, short import);
void AddFactorLevel(WindowPtr wind);
void DeleteGridFactor(WindowPtr wind);
void DeleteSelectedLevels(WindowPtr wind);
void DeleteCurrentSet(WindowPtr wind);
// 1 when a set was created (its name into `name` when given), 0 cancelled.
short GetNewSetName(EntryRef* templ, char* name);
// The renames a double click starts and the factor-name drag's move;
// `pos` indexes the data's titles, `hit` and `drag_to` the chain from `top`.
void RenameSelectedFactor(WindowPtr wind, GridItem* grid, GridData* rec);
void RenameSelectedLevel(GridRec* wrec, short pos);
void RearrangeFactorOrder(WindowPtr wind, GridRec* wrec, short hit, short drag_to);
