// Clicks, drags and arrow keys in the factor-table grid: the hit tests on
// the geometry the last drawing laid out, the selection gestures on cells,
// level titles and factor names, dragging a factor name onto another
// (handed to the grid's factor move) and dragging a level title onto
// another of its factor ("Move Level"). Every change is drawn at once.
//
// During a gesture cell bytes and title selections are counters: what the
// gesture touches gets `add` (1, or 2 with Command), what it leaves loses it
// again, and at its end a counter is selected when it is positive and not
// a multiple of 3. So Command toggles, and Control keeps only what was
// selected inside the range.
#pragma once

#include <vector>

#include "builder_factors/grid/GridModel.h"

// Kinds of the remembered click.
enum : short {
  GRID_VALUE_CLICK = 0,
  COLUMN_CLICK = 1,
  FACTOR_CLICK = 2,
};

// Handles a click at the global point `mouse`; 1 for a double click on a
// cell (the caller opens the selected cells), else 0.
short DoGridClick(WindowPtr wind, Point mouse, short modifiers, UInt32 when);
// A grid going away (its window closed, its view freed) takes its last
// click with it, so a grid opened later at the same address never finds it.
void ForgetGridClick(const GridRec* rec);
// Moves or extends the cell selection: `hit` 28 left, 29 right, 30 up, 31 down.
void DoGridArrow(WindowPtr wind, short hit, short modifiers);
// A click at the local point `mouse` on a factor name: its 1-based index in
// the chain, 0 when no name was hit.
short CheckFactorClick(WindowPtr wind, GridRec* wrec, Point mouse, UInt32 when);
// Drags the level title under the local point `start` onto another title of
// its factor and moves the level there ("Move Level").
void DoTitleDrag(WindowPtr wind, GridRec* wrec, Point start);

// The 1-based chain index of the item whose name rectangle holds the local
// point, the item through `grid_out`; pseudo-factors only with `blank_ok`.
short FindFactorHit(WindowPtr wind_ignored, GridRec* rec, Point mouse, GridItem** grid_out, short blank_ok);
// 1 when the local point lies in the cell area; the cell's row (`v`) and
// column (`h`) through `cell`: -1 before the first, the count past the last.
short FindGridCell(GridRec* rec, Point mouse, Point* cell);
void GetCellBox(GridRec* rec, SInt32 pos, GridBox* box);
// 1 when the rectangles overlap, touching edges included.
short MySectRect(const GridBox& mouse, const GridBox& box);
// The 1-based index of the first title rectangle from `start` (0-based) on
// that overlaps `mouse`, its rectangle through `box_out`; 0 for none.
short SearchForTitleBox(const std::vector<GridBox>& boxes, short start, const GridBox& mouse, GridBox* box_out);
short SearchForTitleBoxByPoint(const std::vector<GridBox>& boxes, Point mouse, GridBox* box_out);
// Widens the cell range `range` (rows top..bottom, columns left..right,
// ends included) by the cells under the title rectangle `rect`; with
// `init_range` it starts from an empty range.
void FindRangeForColumn(GridRec* rec, const GridBox& rect, GridBox* range, short init_range);
// Every title overlapping `mouse`: their 1-based indices into `out_rgn`
// (cleared first), the union of their cell ranges into `range`; the last
// index, 0 for none.
short FindRangeSelection(GridRec* rec, const GridBox& mouse, std::vector<short>* out_rgn, GridBox* range);
// Adds `add` to every cell byte of `range`; `width` is the leaf columns.
void SelectGridRange(std::vector<unsigned char>* selected, SInt32 width, const GridBox& range, short add);
// `mode` 1 normalises every title counter, -1 clears them; 0 adds `select`
// to the titles overlapping `range` and, with `all_instances`, gives every
// repetition of the last one's level its counter and `select` to their
// cells; with `factor_too` that title's factor becomes the selected one.
void SelectTitleRange(GridRec* wrec, const GridBox& range, short select, short mode, short all_instances,
                      short factor_too);
void MakeBoxFromPoints(GridBox* box, Point one, Point two);
short EqualGridRgn(const std::vector<short>& a, const std::vector<short>& b);
