// Clicks, drags and arrow keys in the factor-table grid (see the header).
#include "builder_factors/grid/GridClicks.h"

#include <algorithm>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/factor/TypedFactorWindows.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/grid/GridDrawing.h"
#include "builder_factors/grid/GridEdits.h"
#include "builder_factors/grid/GridWindow.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Turns mouse presses, drags and arrow keys into counters on the grid's cells and titles. A press
// is tried against the cells, then the level titles, then the factor boxes, and anywhere else it
// clears the selection. While a range is dragged out, the last range is taken back from the
// counters before the new one is added, so cells the drag has left return to their earlier state.
// At the end the counters are cut to 0 or 1 and `newSelection` gets the time, from which the quiet
// period before the names are handed on is measured.
constexpr short kCommand = 0x0100, kShift = 0x0200, kOption = 0x0800, kControl = 0x1000;
constexpr char kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31;

// The last click, for telling double clicks: both halves fall in one grid
// (a window or a view), so a click in another never completes one.
const GridRec* lastRec = nullptr;
short lastKind = -1;
// Its meaning depends on `lastKind`: a cell's position (row times columns plus column), or the
// one-based index of a title or a factor.
SInt32 lastHit = -1;
UInt32 lastWhen = 0;

// Counters are read modulo 3. Adding 1 takes 0 to 1 and 1 to 2, both selected. Adding 2 takes 0 to
// 2, selected, but 1 to 3, not selected, which makes it a toggle.
bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

bool IsDoubleClick(const GridRec* rec, short kind, SInt32 hit, UInt32 when) {
  // The times are unsigned, so the difference stays right when the tick count wraps.
  return lastRec == rec && lastKind == kind && lastHit == hit && when - lastWhen < GetDblTime();
}

void Remember(const GridRec* rec, short kind, SInt32 hit, UInt32 when) {
  lastRec = rec;
  lastKind = kind;
  lastHit = hit;
  lastWhen = when;
}

GridRec* RecOf(WindowPtr wind) { return wind ? reinterpret_cast<GridRec*>(GetWRefCon(wind)) : nullptr; }

void Touch(GridRec* rec) {
  rec->grid->updateVersion++;
  rec->updateVersion++;
}

SInt32 Columns(GridRec* rec) { return static_cast<SInt32>(rec->graph->widths.size()); }
SInt32 Rows(GridRec* rec) { return static_cast<SInt32>(rec->graph->heights.size()); }

// Bounds are inclusive. The range {32767, 32767, 0, 0} stands for empty: joined with a range of
// ordinary indices it leaves that range as it is, and its top above its bottom makes loops over it
// do nothing.
GridBox Union(const GridBox& a, const GridBox& b) {
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

bool SameRange(const GridBox& a, const GridBox& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

GridBox PointBox(Point p) { return {p.v, p.h, p.v, p.h}; }

void NormaliseCells(GridData* g) {
  // The toggle needs counters of 0 or 1 to start from: a selected cell left at 2 would go to 4 and
  // stay selected, where 1 goes to 3 and is dropped.
  for (unsigned char& b : g->selected) b = Selected(b) ? 1 : 0;
}

// Every item of the table, nested ones included.
template <typename F>
void ForEachItem(GridItem* chain, F&& f) {
  for (GridItem* i = chain; i; i = i->next) {
    f(i);
    for (ColumnRec& c : i->columns) ForEachItem(c.subs, f);
  }
}

void SelectOnlyFactor(GridData* g, GridItem* only) {
  ForEachItem(g->top, [&](GridItem* i) { i->on = i == only ? 1 : 0; });
}

// The grid item's rectangle: a still mouse inside it is only waited on.
bool StillInside(WindowPtr wind, GridRec* rec, Point mouse, Point last) {
  // A still mouse outside the item is not waited on, so the tracking loops go on and can keep
  // scrolling.
  if (!(mouse == last)) return false;
  Rect area{};
  GetDItemRect(wind, rec->ditem, &area);
  return PtInRect(mouse, &area);
}

// The leaf index under `edge` along `sizes` from `start`: the one whose
// middle is at or past it.
SInt32 FirstCovered(const std::vector<SInt32>& sizes, SInt32 start, SInt32 edge) {
  // With sizes 10, 10, 10 from 100, an edge at 107 lies past the first middle (105) but not the
  // second (115), so the result is 1. When no middle is reached the result is the number of
  // leaves, which makes the range empty.
  SInt32 x = start;
  for (SInt32 i = 0; i < static_cast<SInt32>(sizes.size()); i++) {
    const SInt32 s = sizes[static_cast<size_t>(i)];
    if (x + s / 2 >= edge) return i;
    x += s;
  }
  return static_cast<SInt32>(sizes.size());
}

// Leaves whose middle lies before `edge`, less one: the last one covered.
SInt32 LastCovered(const std::vector<SInt32>& sizes, SInt32 start, SInt32 edge) {
  // With the same sizes an edge at 120 gives 1, as the middles 105 and 115 lie before it and 125
  // does not. No leaf covered gives -1.
  SInt32 x = start, last = -1;
  for (SInt32 i = 0; i < static_cast<SInt32>(sizes.size()); i++) {
    const SInt32 s = sizes[static_cast<size_t>(i)];
    if (x + s / 2 >= edge) break;
    last = i;
    x += s;
  }
  return last;
}

void Redraw(WindowPtr wind, GridRec* rec) { PlotGrid(wind, rec); }

}  // namespace

short FindFactorHit(WindowPtr, GridRec* rec, Point mouse, GridItem** grid_out, short blank_ok) {
  GridGraph* gr = rec->graph;
  if (!gr->gridBoxes) return 0;
  short index = 0;
  for (GridItem* i = rec->grid->top; i; i = i->next) {
    // Counted before the tests below, so items that cannot be hit take a number too and the result
    // less one is the position in the chain, as the reordering needs it.
    index++;
    if (!i->ref && !blank_ok) continue;
    if (i->boxid < 0 || i->boxid >= static_cast<SInt32>(gr->gridBoxes->size())) continue;
    const GridBox& b = (*gr->gridBoxes)[static_cast<size_t>(i->boxid)];
    if (mouse.h >= b.left && mouse.h < b.right && mouse.v >= b.top && mouse.v < b.bottom) {
      if (grid_out) *grid_out = i;
      return index;
    }
  }
  return 0;
}

short FindGridCell(GridRec* rec, Point mouse, Point* cell) {
  GridGraph* gr = rec->graph;
  auto index = [](const std::vector<SInt32>& sizes, SInt32 start, SInt32 at) {
    if (at < start) return SInt32{-1};
    SInt32 x = start, i = 0;
    for (; i < static_cast<SInt32>(sizes.size()); i++) {
      if (at < x + sizes[static_cast<size_t>(i)]) break;
      x += sizes[static_cast<size_t>(i)];
    }
    return i;
  };
  const SInt32 col = index(gr->widths, gr->h_start, mouse.h);
  const SInt32 row = index(gr->heights, gr->v_start, mouse.v);
  // Written even when the point is off the cells: -1 stands for before the first, the row or
  // column count for past the last. A drag relies on this to clamp to the nearest edge.
  if (cell) *cell = Point{ClampPixel(row), ClampPixel(col)};
  return col >= 0 && row >= 0 && col < Columns(rec) && row < Rows(rec) ? 1 : 0;
}

void GetCellBox(GridRec* rec, SInt32 pos, GridBox* box) {
  if (box) *box = GridCellBox(rec, pos);
}

short MySectRect(const GridBox& mouse, const GridBox& box) {
  // Touching edges count, which lets a point, a box with no width or height, meet a title at all.
  // A point on an edge shared by two titles meets both.
  return mouse.left <= box.right && box.left <= mouse.right && mouse.top <= box.bottom && box.top <= mouse.bottom
             ? 1
             : 0;
}

short SearchForTitleBox(const std::vector<GridBox>& boxes, short start, const GridBox& mouse, GridBox* box_out) {
  for (size_t i = static_cast<size_t>(std::max<short>(start, 0)); i < boxes.size() && i < 32767; i++)
    if (MySectRect(mouse, boxes[i])) {
      if (box_out) *box_out = boxes[i];
      // One past the index found: 0 is free to mean no hit, and the result can be passed back as
      // `start` to go on with the next box.
      return static_cast<short>(i + 1);
    }
  return 0;
}

short SearchForTitleBoxByPoint(const std::vector<GridBox>& boxes, Point mouse, GridBox* box_out) {
  return SearchForTitleBox(boxes, 0, PointBox(mouse), box_out);
}

void FindRangeForColumn(GridRec* rec, const GridBox& rect, GridBox* range, short init_range) {
  GridGraph* gr = rec->graph;
  if (init_range) *range = {32767, 32767, 0, 0};
  // Leaves are found by their middles: nested widths are whole divisions of
  // their title's, so a title's edge need not meet a leaf's exactly.
  GridBox cover{};
  // A title that begins at or right of the first cell column heads columns and covers all rows;
  // one further left heads rows and covers all columns.
  if (rect.left >= gr->h_start) {
    cover = {0, FirstCovered(gr->widths, gr->h_start, rect.left), Rows(rec) - 1,
             LastCovered(gr->widths, gr->h_start, rect.right)};
  } else {
    cover = {FirstCovered(gr->heights, gr->v_start, rect.top), 0, LastCovered(gr->heights, gr->v_start, rect.bottom),
             Columns(rec) - 1};
  }
  // A title too narrow to hold a leaf's middle adds nothing and leaves `range` as it was.
  if (cover.left > cover.right || cover.top > cover.bottom) return;
  *range = Union(*range, cover);
}

short FindRangeSelection(GridRec* rec, const GridBox& mouse, std::vector<short>* out_rgn, GridBox* range) {
  out_rgn->clear();
  *range = {32767, 32767, 0, 0};
  if (!rec->graph->boxesPos) return 0;
  const std::vector<GridBox>& boxes = *rec->graph->boxesPos;
  short last = 0;
  GridBox box{};
  // A box can meet several titles, nested ones included. Their ranges are joined, and the last one
  // met is the result.
  for (short at = SearchForTitleBox(boxes, 0, mouse, &box); at; at = SearchForTitleBox(boxes, at, mouse, &box)) {
    out_rgn->push_back(at);
    FindRangeForColumn(rec, box, range, 0);
    last = at;
  }
  return last;
}

void SelectGridRange(std::vector<unsigned char>* selected, SInt32 width, const GridBox& range, short add) {
  if (width <= 0) return;
  for (SInt32 r = std::max<SInt32>(range.top, 0); r <= range.bottom; r++)
    for (SInt32 c = std::max<SInt32>(range.left, 0); c <= range.right && c < width; c++) {
      // Cells are stored row by row: with a width of 4, row 2 and column 1 is position 9.
      // Positions only grow from here, so the first one past the end can stop the whole pass.
      const auto pos = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
      if (pos >= selected->size()) return;
      (*selected)[pos] = static_cast<unsigned char>((*selected)[pos] + add);
    }
}

void SelectTitleRange(GridRec* wrec, const GridBox& range, short select, short mode, short all_instances,
                      short factor_too) {
  GridData* g = wrec->grid;
  if (!g->boxes || !wrec->graph->boxesPos) return;
  // Copies: the pass must not see the lists change under it.
  std::vector<TitleRec>& titles = *g->boxes;
  const std::vector<GridBox> rects = *wrec->graph->boxesPos;
  const size_t n = std::min(titles.size(), rects.size());
  // A nonzero mode ignores `range`: above zero it cuts the counters to 0 or 1, below zero it
  // clears them.
  if (mode != 0) {
    for (size_t i = 0; i < n; i++) titles[i].selected = mode > 0 && Selected(titles[i].selected) ? 1 : 0;
    return;
  }
  SInt32 last = -1;
  for (size_t i = 0; i < n; i++)
    if (MySectRect(range, rects[i])) {
      titles[i].selected = static_cast<short>(titles[i].selected + select);
      last = static_cast<SInt32>(i);
    }
  if (last < 0) return;
  const TitleRec chosen = titles[static_cast<size_t>(last)];
  // The last title met decides. Every title of the same factor item and level takes its counter,
  // so the instances agree, and the cells under each one are counted as well. Without this only
  // the title's own counter changes, and the caller counts the cells.
  if (all_instances) {
    for (size_t i = 0; i < n; i++) {
      if (titles[i].grid != chosen.grid || titles[i].col != chosen.col) continue;
      titles[i].selected = chosen.selected;
      GridBox cells{};
      FindRangeForColumn(wrec, rects[i], &cells, 1);
      if (cells.top <= cells.bottom) SelectGridRange(&g->selected, Columns(wrec), cells, select);
    }
  }
  if (factor_too && chosen.grid && chosen.grid->ref) SelectOnlyFactor(g, chosen.grid);
}

void MakeBoxFromPoints(GridBox* box, Point one, Point two) {
  *box = {std::min(one.v, two.v), std::min(one.h, two.h), std::max(one.v, two.v), std::max(one.h, two.h)};
}

short EqualGridRgn(const std::vector<short>& a, const std::vector<short>& b) { return a == b ? 1 : 0; }

void ForgetGridClick(const GridRec* rec) {
  // `lastRec` is only compared, never followed. If it were kept after its record is gone, a new
  // record at the same address could complete a double click it never began.
  if (rec && lastRec == rec) Remember(nullptr, -1, -1, 0);
}

short DoGridClick(WindowPtr wind, Point mouse, short modifiers, UInt32 when) {
  GridRec* rec = RecOf(wind);
  if (!rec || !rec->grid || !rec->graph || !rec->grid->top) return 0;
  GridData* g = rec->grid;
  bool command = (modifiers & kCommand) != 0, shift = (modifiers & kShift) != 0;
  const bool option = (modifiers & kOption) != 0;
  bool control = (modifiers & kControl) != 0;
  const short add = command ? 2 : 1;
  if (shift && command) {
    control = true;
    shift = command = false;
  }
  bool extend = shift;
  PortSwitch port(wind);
  GlobalToLocal(&mouse);
  const SInt32 cols = Columns(rec);

  Point cell{};
  GridBox start{}, prevRange{};
  std::vector<short> prevTitles;
  GridBox prevRect = PointBox(mouse);
  bool titleMode = false;
  if (FindGridCell(rec, mouse, &cell)) {
    const SInt32 pos = cell.v * cols + cell.h;
    if (!option && !command && IsDoubleClick(rec, GRID_VALUE_CLICK, pos, when)) return 1;
    Remember(rec, GRID_VALUE_CLICK, pos, when);
    // A plain press on a selected cell keeps the rest of the selection: `extend` skips the
    // deselection below, and adding 1 takes this cell from 1 to 2, still selected.
    if (!shift && !command && static_cast<size_t>(pos) < g->selected.size() &&
        Selected(g->selected[static_cast<size_t>(pos)]))
      extend = true;
    start = {cell.v, cell.h, cell.v, cell.h};
    prevRange = start;
    GridBox current{};
    if (shift && GetCurrentSelectRange(rec, &current)) {
      // The first and last selected cells, whichever sides they lie on.
      start = Union(start, {std::min(current.top, current.bottom), std::min(current.left, current.right),
                            std::max(current.top, current.bottom), std::max(current.left, current.right)});
    }
  } else {
    const short hit = FindRangeSelection(rec, prevRect, &prevTitles, &start);
    if (!hit) {
      if (CheckFactorClick(wind, rec, mouse, when)) return 0;
      // The time is set only if cells were selected, so a click on empty ground with nothing to
      // clear does not announce a change. It has to come before the fill, which wipes what is
      // tested.
      if (std::any_of(g->selected.begin(), g->selected.end(), [](unsigned char b) { return Selected(b); }))
        g->newSelection = TickCount();
      std::fill(g->selected.begin(), g->selected.end(), 0);
      DeselectEverything(rec);
      ForEachItem(g->top, [](GridItem* i) { i->on = 0; });
      Touch(rec);
      Redraw(wind, rec);
      return 0;
    }
    if (!option && !command && IsDoubleClick(rec, COLUMN_CLICK, hit, when)) {
      if (rec->vscroll) RenameSelectedLevel(rec, static_cast<short>(hit - 1));
      return 0;
    }
    Remember(rec, COLUMN_CLICK, hit, when);
    prevRange = start;
    titleMode = true;
  }
  const Point anchor = mouse;
  Touch(rec);
  if (!extend && !command && !control) DeselectEverything(rec);
  // With an add of 1 this keeps only selected cells inside the range. Such a cell goes from 1 to 0
  // and back to 1, and a selected one outside ends at 0. An unselected one wraps to 255, a
  // multiple of 3 and so not selected, and inside the range it returns to 0.
  if (control)
    for (unsigned char& b : g->selected) b = static_cast<unsigned char>(b - 1);

  auto finish = [&] {
    NormaliseCells(g);
    if (titleMode) SelectTitleRange(rec, {}, 0, 1, 0, 0);
    g->newSelection = TickCount();
    return short{0};
  };
  if (titleMode) {
    SelectTitleRange(rec, PointBox(mouse), add, 0, option ? 0 : 1, 1);
    // All instances of the level are counted by now, so shift or command leaves nothing to drag.
    // With option the press goes on to the range tracking below.
    if (!option && (extend || command)) {
      Redraw(wind, rec);
      return finish();
    }
  }
  // Left out for a title pressed without option, whose cells are counted already. Setting `extend`
  // makes an option press draw out a range instead of dragging the title.
  if (!(titleMode && !option)) {
    if (start.top <= start.bottom) SelectGridRange(&g->selected, cols, start, add);
    if (titleMode && !command) extend = true;
  }
  Redraw(wind, rec);
  if (titleMode && !extend && !command && !control) {
    DoTitleDrag(wind, rec, anchor);
    // The drag may have re-read the grid.
    if (RecOf(wind) != rec) return 0;
    return finish();
  }

  Point last = mouse;
  Point now = mouse;
  auto track = [&] {
    GetMouse(&now);
    if (StillInside(wind, rec, now, last)) return;
    last = now;
    GridBox range{};
    std::vector<short> titles;
    GridBox rect{};
    if (titleMode) {
      MakeBoxFromPoints(&rect, anchor, now);
      FindRangeSelection(rec, rect, &titles, &range);
    } else {
      Point at{};
      FindGridCell(rec, now, &at);
      // A mouse past the cells selects up to the nearest row or column.
      const SInt32 r = std::clamp<SInt32>(at.v, 0, std::max<SInt32>(Rows(rec) - 1, 0));
      const SInt32 c = std::clamp<SInt32>(at.h, 0, std::max<SInt32>(cols - 1, 0));
      range = {r, c, r, c};
    }
    if (!SameRange(range, prevRange) || (titleMode && !EqualGridRgn(titles, prevTitles))) {
      // Takes back what the last pass, or the press itself, added. `start` is in both ranges, so
      // the first cell or the older shift range stays in. Byte counters wrap, so taking away and
      // adding the same amount restores a value even across 0.
      SelectGridRange(&g->selected, cols, Union(prevRange, start), static_cast<short>(-add));
      SelectGridRange(&g->selected, cols, Union(range, start), add);
      if (titleMode && g->boxes) {
        for (short t : prevTitles)
          if (t >= 1 && static_cast<size_t>(t) <= g->boxes->size())
            (*g->boxes)[static_cast<size_t>(t - 1)].selected =
                static_cast<short>((*g->boxes)[static_cast<size_t>(t - 1)].selected - add);
        for (short t : titles)
          if (t >= 1 && static_cast<size_t>(t) <= g->boxes->size())
            (*g->boxes)[static_cast<size_t>(t - 1)].selected =
                static_cast<short>((*g->boxes)[static_cast<size_t>(t - 1)].selected + add);
      }
      prevRange = range;
      prevTitles = std::move(titles);
      prevRect = rect;
      Redraw(wind, rec);
    }
    if (rec->vscroll) ScrollGridForDrag(wind, now);
  };
  while (StillDown()) track();
  return finish();
}

short CheckFactorClick(WindowPtr wind, GridRec* wrec, Point mouse, UInt32 when) {
  GridItem* item = nullptr;
  const short index = FindFactorHit(wind, wrec, mouse, &item, 0);
  if (!index) return 0;
  GridData* g = wrec->grid;
  if (IsDoubleClick(wrec, FACTOR_CLICK, index, when) && wrec->vscroll) {
    Touch(wrec);
    // Forgotten, so a third quick click begins a new pair.
    Remember(nullptr, -1, -1, 0);
    if (item->external)
      OpenTypedFactor(item->ref, nullptr);
    else
      RenameSelectedFactor(wind, item, g);
    return 1;
  }
  Remember(wrec, FACTOR_CLICK, index, when);
  SelectOnlyFactor(g, item);
  Redraw(wind, wrec);
  GridItem* target = nullptr;
  short targetIndex = 0;
  auto track = [&] {
    Point now{};
    GetMouse(&now);
    GridItem* over = nullptr;
    // Pseudo-factors cannot be picked up, but they are allowed here as places to drop on.
    short at = FindFactorHit(wind, wrec, now, &over, 1);
    if (over == item) over = nullptr;
    if (!over) at = 0;
    if (over == target) return;
    if (target) target->on = 0;
    // -2 marks the drop target in the drawing. Going back to 0 is right because the press left
    // only the dragged factor on.
    if (over) over->on = -2;
    target = over;
    targetIndex = at;
    Redraw(wind, wrec);
  };
  while (StillDown()) track();
  Touch(wrec);
  if (target) {
    target->on = 0;
    Redraw(wind, wrec);
    // Both indices become zero-based chain positions. `item` and `target` are not used after this
    // call, which may change the chain.
    RearrangeFactorOrder(wind, wrec, static_cast<short>(index - 1), static_cast<short>(targetIndex - 1));
  }
  return index;
}

void DoTitleDrag(WindowPtr wind, GridRec* wrec, Point start) {
  GridData* g = wrec->grid;
  if (!g->boxes || !wrec->graph->boxesPos) return;
  const short hit = SearchForTitleBoxByPoint(*wrec->graph->boxesPos, start, nullptr);
  if (!hit || static_cast<size_t>(hit) > g->boxes->size()) return;
  // Frozen: the drawings during the drag keep the list and its order.
  const TitleRec dragged = (*g->boxes)[static_cast<size_t>(hit - 1)];
  SInt32 target = -1;
  Point last = start;
  auto track = [&] {
    Point now{};
    GetMouse(&now);
    if (StillInside(wind, wrec, now, last)) return;
    last = now;
    SInt32 over = SearchForTitleBoxByPoint(*wrec->graph->boxesPos, now, nullptr) - 1;
    if (over >= static_cast<SInt32>(g->boxes->size())) over = -1;
    if (over >= 0) {
      const TitleRec& t = (*g->boxes)[static_cast<size_t>(over)];
      // Only another real level of the same factor item is a target.
      const auto realLevel = [&](SInt32 col) {
        return col >= 0 && static_cast<size_t>(col) < dragged.grid->columns.size() &&
               !dragged.grid->columns[static_cast<size_t>(col)].not_here;
      };
      if (!dragged.grid || t.grid != dragged.grid || t.col == dragged.col || !realLevel(t.col) ||
          !realLevel(dragged.col))
        over = -1;
    }
    if (over != target) {
      // The marker lives in the title's own counter, so it is cleared whenever the target changes
      // and again after the drag.
      if (target >= 0) (*g->boxes)[static_cast<size_t>(target)].selected = 0;
      if (over >= 0) (*g->boxes)[static_cast<size_t>(over)].selected = -2;
      target = over;
      Redraw(wind, wrec);
    }
    if (wrec->vscroll) ScrollGridForDrag(wind, now);
  };
  while (StillDown()) track();
  if (target < 0) return;
  const SInt32 to = (*g->boxes)[static_cast<size_t>(target)].col;
  (*g->boxes)[static_cast<size_t>(target)].selected = 0;
  Redraw(wind, wrec);
  GridItem* item = dragged.grid;
  EntryRef* factor = item ? item->ref : nullptr;
  if (!factor || item->external || !ValidRef(factor)) return;
  const short levels = forms::TokenCount(factor);
  const auto from = static_cast<short>(dragged.col);
  // Column numbers come from the grid and the tokens from the script, so both positions are
  // checked against the script's count before anything is changed.
  if (from >= levels || to >= levels) return;
  StartScriptUndoable(wind, "Move Level");
  // Weights are positional: pad them to the levels so the moved level's
  // weight goes with it.
  EntryRef* weights = forms::Sub(factor, BuilderString(_str_WEIGHTS));
  if (weights) forms::FillTokens(weights, levels, "1");
  auto move = [&](EntryRef* list) {
    // Taking the token out first makes it land on the index the target had: a b c d with 0 to 2
    // becomes b c a d, and 3 to 1 becomes a d b c. For the last place the shortened list has no
    // such index, so the token is appended.
    const std::string token = forms::TokenText(list, from);
    forms::KillToken(list, from);
    if (to >= forms::TokenCount(list))
      forms::AppendToken(list, token);
    else
      forms::InsertToken(list, static_cast<short>(to), token);
  };
  move(factor);
  if (weights) move(weights);
  EndScriptUndoable();
}

void DoGridArrow(WindowPtr wind, short hit, short modifiers) {
  GridRec* rec = RecOf(wind);
  if (!rec || !rec->grid || !rec->graph) return;
  GridData* g = rec->grid;
  const SInt32 cols = Columns(rec), rows = Rows(rec);
  const SInt32 cells = cols * rows;
  if (g->selected.empty() || cells <= 0 || static_cast<SInt32>(g->selected.size()) < cells) return;
  const bool extend = (modifiers & kShift) != 0;
  std::vector<SInt32> targets;
  const bool any = std::any_of(g->selected.begin(), g->selected.end(), [](unsigned char b) { return Selected(b); });
  if (!any) {
    targets.push_back(0);
  } else {
    // Left and up start from the first selected cell, right and down from the last, so without
    // shift the outermost cell in that direction leads.
    const bool forward = hit == kLeftArrow || hit == kUpArrow;
    for (SInt32 k = 0; k < cells; k++) {
      const SInt32 pos = forward ? k : cells - 1 - k;
      if (!Selected(g->selected[static_cast<size_t>(pos)])) continue;
      const SInt32 c = pos % cols, r = pos / cols;
      SInt32 to = -1;
      if (hit == kLeftArrow && c > 0) to = pos - 1;
      if (hit == kUpArrow && r > 0) to = pos - cols;
      if (hit == kRightArrow && c < cols - 1) to = pos + 1;
      if (hit == kDownArrow && r < rows - 1) to = pos + cols;
      // A cell at the edge is passed over for the next one. With 3 columns and cells 4 and 5
      // selected, the right arrow skips 5 and moves from 4 to 5. If none can move, the selection
      // stays as it is.
      if (to < 0) continue;
      targets.push_back(to);
      if (!extend) break;
    }
  }
  if (!targets.empty()) {
    if (!extend) DeselectEverything(rec);
    bool scrolled = false;
    const Rect& view = rec->graph->view;
    // The targets were gathered before the selection changes, so with shift a newly selected cell
    // does not pass the step on.
    for (SInt32 t : targets) {
      unsigned char& b = g->selected[static_cast<size_t>(t)];
      if (Selected(b)) continue;
      b = 1;
      const GridBox box = GridCellBox(rec, t);
      // Only the first new cell out of view scrolls the grid; later ones would pull it away again.
      if (!scrolled && !(box.top >= view.top && box.left >= view.left && box.bottom <= view.bottom &&
                         box.right <= view.right)) {
        ScrollRectIntoView(rec, &box);
        scrolled = true;
      }
    }
    Redraw(wind, rec);
    g->newSelection = TickCount();
  }
  Touch(rec);
}
