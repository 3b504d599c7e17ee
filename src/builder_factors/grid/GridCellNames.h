// The grid as the output server of its template's cells: where the
// hierarchy's editors write the values of the selected cells.
//
// Minimal form until the cell naming is built: the grid registers as the
// server of "CrossingValues" (creating it), answers every query with no
// cells (the objects' own attributes apply), hands no selection over and
// opens nothing.
#pragma once

#include "builder_factors/grid/GridModel.h"

void InstallOutputServer(EntryRef* ref, GridRec* rec);
void RemoveOutputServer(GridRec* rec);
void ReadSelectedGridCells(WindowPtr wind, short force);
void OpenSelectedGridCells(WindowPtr wind);
