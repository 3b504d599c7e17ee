// Minimal forms of the grid's clicks (see the header).
#include "builder_factors/grid/GridClicks.h"

#include <algorithm>

#include "builder_factors/grid/GridDrawing.h"
#include "platform/graphics/port/Port.h"

short FindGridCell(GridRec* rec, Point mouse, Point* cell) {
  GridGraph* gr = rec->graph;
  SInt32 col = -1, row = -1;
  if (mouse.h >= gr->h_start) {
    SInt32 x = gr->h_start;
    col = 0;
    for (; col < static_cast<SInt32>(gr->widths.size()); col++) {
      if (mouse.h < x + gr->widths[static_cast<size_t>(col)]) break;
      x += gr->widths[static_cast<size_t>(col)];
    }
  }
  if (mouse.v >= gr->v_start) {
    SInt32 y = gr->v_start;
    row = 0;
    for (; row < static_cast<SInt32>(gr->heights.size()); row++) {
      if (mouse.v < y + gr->heights[static_cast<size_t>(row)]) break;
      y += gr->heights[static_cast<size_t>(row)];
    }
  }
  if (cell) *cell = Point{ClampPixel(row), ClampPixel(col)};
  return col >= 0 && row >= 0 && col < static_cast<SInt32>(gr->widths.size()) &&
                 row < static_cast<SInt32>(gr->heights.size())
             ? 1
             : 0;
}

short DoGridClick(WindowPtr wind, Point mouse, short, UInt32) {
  auto* rec = reinterpret_cast<GridRec*>(GetWRefCon(wind));
  if (!rec || !rec->grid || !rec->grid->top || rec->grid->selected.empty()) return 0;
  PortSwitch port(wind);
  GlobalToLocal(&mouse);
  Point cell{};
  const bool hit = FindGridCell(rec, mouse, &cell) != 0;
  DeselectEverything(rec);
  if (hit) {
    const size_t pos = static_cast<size_t>(cell.v) * rec->graph->widths.size() + static_cast<size_t>(cell.h);
    if (pos < rec->grid->selected.size()) rec->grid->selected[pos] = 1;
  }
  rec->grid->updateVersion++;
  rec->updateVersion++;
  PlotGrid(wind, rec);
  return 0;
}

void DoGridArrow(WindowPtr, short, short) {}
