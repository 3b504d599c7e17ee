// Clicks and arrow keys in the factor-table grid.
//
// Minimal form until the grid's hit testing is built: a click in the cell
// area selects the cell under it alone (anywhere else it clears the
// selection), titles, names, drags and double clicks do nothing, and arrow
// keys do nothing.
#pragma once

#include "builder_factors/grid/GridModel.h"

// 1 for a double click on a cell (never, in this form), else 0.
short DoGridClick(WindowPtr wind, Point mouse, short modifiers, UInt32 when);
void DoGridArrow(WindowPtr wind, short hit, short modifiers);
// 1 when the local point lies in the cell area; the cell's row and column.
short FindGridCell(GridRec* rec, Point mouse, Point* cell);
