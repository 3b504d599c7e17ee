// Drawing one set of a factor table into the grid's area: factor names,
// nested level titles across the top and down the left, cell lines, the
// selection and each cell's weight. Drawing is also where the geometry is
// made: leaf widths and heights, title and name rectangles for the hit
// tests, leaf weights, cell bytes and the counts of selected titles.
#pragma once

#include "builder_factors/grid/GridModel.h"
#include "platform/dialogs/Dialog.h"

constexpr const char* kNoFactorsText = "No Factors.";
constexpr const char* kTooManyCellsText = "Too many cells to show.";

void PlotGrid(WindowPtr wind, GridRec* wrec);
// The grid item's drawing procedure: the window's record is its reference
// value.
void DrawGrid(DialogPtr in_Dialog, short which);
// Scales leaf weights so that together they make the parent's weight.
void CorrectWeights(std::vector<GridWeight>* weights, GridWeight curWeight);
// The weight of a cell as it is written: a whole number, else the reduced
// fraction "n/d".
std::string CellWeightText(GridWeight hweight, GridWeight vweight, short base);
void DrawWeightInBox(const GridBox& box, GridWeight hweight, GridWeight vweight, short base);
void DottedOutlineBox(const Rect* box);
// ceil(n / d) - base, never below 0; 0 for d 0.
SInt32 DivideAndRound(SInt32 n, SInt32 d, SInt32 base);
void EncloseGridSelection(GridBox* box, GridRec* wrec);
// The leaf cells (columns times rows) the set lays out; saturates.
SInt32 GridLeafCells(GridData* data);
// Clamps a model coordinate into the window system's range.
short ClampPixel(SInt32 v);
Rect ToRect(const GridBox& box);
