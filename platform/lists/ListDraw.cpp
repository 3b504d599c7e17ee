// Drawing a list's cells through its definition, the standard text
// definition, hiliting, activation, scrolling and the scroll bars.
#include <algorithm>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/lists/ListInternal.h"

using namespace list_detail;

namespace {

// Whether the cell is drawn selected: selected, the list active, and with
// lNoNilHilite not an empty cell.
bool ShownSelected(const ListRec& l, Cell c) {
  // An inactive list keeps its selection in the store and merely stops showing it, so LActivate
  // can bring it back.
  int i = CellIndex(l, c);
  if (i < 0 || !l.store->selected[i] || !l.lActive) return false;
  return !((l.selFlags & lNoNilHilite) && CellLength(l, i) == 0);
}

// The index is not checked here and the port is not set: callers pass visible cells and hold a
// PortScope.
void Hilite(ListHandle lh, Cell c, bool shown) {
  ListRec& l = **lh;
  Rect r = CellRect(l, c);
  int i = CellIndex(l, c);
  l.listDefProc(lHiliteMsg, shown, &r, c, l.store->offsets[i], CellLength(l, i), lh);
}

void SetBar(ControlHandle bar, int16_t max, int16_t value, bool active) {
  if (!bar) return;
  // The maximum goes first because a control pins its value to its range; a value past the old
  // maximum would be cut. Unchanged settings are skipped to avoid redrawing the bar.
  if (GetControlMaximum(bar) != max) SetControlMaximum(bar, max);
  if (GetControlValue(bar) != value) SetControlValue(bar, value);
  int16_t hilite = active && max > 0 ? 0 : 255;
  if (GetControlHilite(bar) != hilite) HiliteControl(bar, hilite);
}

}  // namespace

void StandardListDefProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell, int32_t lDataOffset,
                         int16_t lDataLen, ListHandle lHandle) {
  switch (lMessage) {
    case lInitMsg: {
      // The text is drawn with its baseline one ascent below the cell's top, measured in the font
      // current when the definition is initialised.
      FontInfo fi;
      GetFontInfo(&fi);
      (**lHandle).indent = Point{fi.ascent, 5};
      break;
    }
    case lDrawMsg:
      EraseRect(lRect);
      if (lDataLen > 0) {
        MoveTo(static_cast<int16_t>(lRect->left + (**lHandle).indent.h),
               static_cast<int16_t>(lRect->top + (**lHandle).indent.v));
        DrawText(*(**lHandle).cells + lDataOffset, 0, lDataLen);
      }
      // Inverting works here because the cell has just been erased. lHiliteMsg inverts what is
      // already on screen, so it may be sent only when the shown state really flips; a second one
      // would undo the first.
      if (lSelect) InvertRect(lRect);
      break;
    case lHiliteMsg:
      InvertRect(lRect);
      break;
    default:
      break;
  }
}

// Expects the caller to have set up the port with a PortScope. A cell out of view is skipped, so
// callers need not test for it.
void list_detail::DrawCell(ListHandle lh, Cell c) {
  ListRec& l = **lh;
  if (!IsVisibleCell(l, c)) return;
  Rect r = CellRect(l, c);
  int i = CellIndex(l, c);
  l.listDefProc(lDrawMsg, ShownSelected(l, c), &r, c, l.store->offsets[i], CellLength(l, i), lh);
}

void list_detail::DrawAll(ListHandle lh) {
  ListRec& l = **lh;
  // Clears the strip beyond the last cells too, which no cell's own erasing reaches.
  EraseRect(&l.rView);
  for (int16_t v = l.visible.top; v < l.visible.bottom; ++v)
    for (int16_t h = l.visible.left; h < l.visible.right; ++h) DrawCell(lh, Cell{v, h});
}

bool list_detail::SetSelected(ListHandle lh, Cell c, bool on) {
  ListRec& l = **lh;
  int i = CellIndex(l, c);
  if (i < 0 || (l.store->selected[i] != 0) == on) return false;
  // The look is compared before and after, not the stored flag: selecting an empty cell under
  // lNoNilHilite, or a cell of an inactive list, changes the store but draws nothing.
  bool wasShown = ShownSelected(l, c);
  l.store->selected[i] = on;
  if (l.drawIt && IsVisibleCell(l, c) && ShownSelected(l, c) != wasShown) {
    PortScope scope(l);
    Hilite(lh, c, !wasShown);
  }
  return true;
}

void list_detail::Refit(ListHandle lh) {
  ListRec& l = **lh;
  const int16_t rows = Rows(l), cols = Columns(l);
  // The farthest scroll position uses full rows, so the last row can be brought wholly into view:
  // 50 rows from 0 in a view 100 high with rows of 16 give 6 full rows and a maxTop of 44. When
  // everything fits, maxTop is the first row and the list cannot scroll.
  int16_t maxTop = static_cast<int16_t>(l.dataBounds.top + std::max(0, rows - FullRows(l)));
  int16_t maxLeft = static_cast<int16_t>(l.dataBounds.left + std::max(0, cols - FullColumns(l)));
  l.visible.top = std::clamp(l.visible.top, l.dataBounds.top, maxTop);
  l.visible.left = std::clamp(l.visible.left, l.dataBounds.left, maxLeft);
  // Cells partly in view count as visible.
  int viewH = l.rView.bottom - l.rView.top, viewW = l.rView.right - l.rView.left;
  // Rounded up to take in the cut-off row: (100 + 15) / 16 is 7 rows, though 6 fit whole. The last
  // data row limits it below.
  int shownRows = l.cellSize.v > 0 ? (viewH + l.cellSize.v - 1) / l.cellSize.v : 0;
  int shownCols = l.cellSize.h > 0 ? (viewW + l.cellSize.h - 1) / l.cellSize.h : 0;
  l.visible.bottom = static_cast<int16_t>(std::min<int>(l.dataBounds.bottom, l.visible.top + shownRows));
  l.visible.right = static_cast<int16_t>(std::min<int>(l.dataBounds.right, l.visible.left + shownCols));
  // Bars count from 0, so the data's origin is taken off; ScrollAction adds it back.
  SetBar(l.vScroll, static_cast<int16_t>(maxTop - l.dataBounds.top),
         static_cast<int16_t>(l.visible.top - l.dataBounds.top), l.lActive);
  SetBar(l.hScroll, static_cast<int16_t>(maxLeft - l.dataBounds.left),
         static_cast<int16_t>(l.visible.left - l.dataBounds.left), l.lActive);
}

bool list_detail::ScrollTo(ListHandle lh, int32_t top, int32_t left) {
  ListRec& l = **lh;
  Rect before = l.visible;
  // Limited before narrowing, so a large step cannot wrap round to the other end. Refit then pins
  // the position to the data.
  l.visible.top = static_cast<int16_t>(std::clamp<int32_t>(top, -32767, 32767));
  l.visible.left = static_cast<int16_t>(std::clamp<int32_t>(left, -32767, 32767));
  Refit(lh);
  // Scrolling against an end changes nothing and so draws nothing.
  if (l.visible == before) return false;
  if (l.drawIt) {
    PortScope scope(l);
    DrawAll(lh);
  }
  return true;
}

void LScroll(int16_t dCols, int16_t dRows, ListHandle lHandle) {
  if (!lHandle) return;
  ScrollTo(lHandle, (**lHandle).visible.top + dRows, (**lHandle).visible.left + dCols);
}

void LAutoScroll(ListHandle lHandle) {
  if (!lHandle) return;
  Cell c{(**lHandle).dataBounds.top, (**lHandle).dataBounds.left};
  // A selected cell partly in view counts as visible and causes no scroll. Near the end Refit pins
  // the position: with 100 rows from 0 and 10 full ones, row 95 puts row 90 at the top.
  if (!LGetSelect(true, &c, lHandle) || IsVisibleCell(**lHandle, c)) return;
  ScrollTo(lHandle, c.v, c.h);
}

void LUpdate(RgnHandle theRgn, ListHandle lHandle) {
  if (!lHandle || !theRgn) return;
  ListRec& l = **lHandle;
  {
    // The block ends this scope before the scroll bars are drawn, since they lie outside the view.
    PortScope scope(l);
    Rect view = l.rView;
    if (RectInRgn(&view, theRgn)) {
      // The view's part beyond the last cells is left blank.
      Rect cells = CellRect(l, Cell{l.visible.top, l.visible.left});
      cells.bottom = static_cast<int16_t>(cells.top + (l.visible.bottom - l.visible.top) * l.cellSize.v);
      cells.right = static_cast<int16_t>(cells.left + (l.visible.right - l.visible.left) * l.cellSize.h);
      // What is erased is the view less the cells' rectangle, within theRgn; cells erase
      // themselves. If either region cannot be made, this step is skipped and the cells are still
      // drawn.
      RgnHandle blank = NewRgn(), covered = NewRgn();
      if (blank && covered) {
        RectRgn(blank, &view);
        RectRgn(covered, &cells);
        DiffRgn(blank, covered, blank);
        SectRgn(blank, theRgn, blank);
        EraseRgn(blank);
      }
      if (blank) DisposeRgn(blank);
      if (covered) DisposeRgn(covered);
    }
    for (int16_t v = l.visible.top; v < l.visible.bottom; ++v)
      for (int16_t h = l.visible.left; h < l.visible.right; ++h) {
        Rect r = CellRect(l, Cell{v, h});
        if (RectInRgn(&r, theRgn)) DrawCell(lHandle, Cell{v, h});
      }
  }
  for (ControlHandle bar : {l.vScroll, l.hScroll}) {
    if (!bar) continue;
    Rect r = (**bar).contrlRect;
    if (RectInRgn(&r, theRgn)) Draw1Control(bar);
  }
}

// Draws whatever the drawing mode, which holds back automatic redrawing after changes.
void LDraw(Cell theCell, ListHandle lHandle) {
  if (!lHandle || !IsVisibleCell(**lHandle, theCell)) return;
  PortScope scope(**lHandle);
  DrawCell(lHandle, theCell);
}

// Turning drawing on does not show changes made meanwhile; the caller follows with LUpdate or
// LDraw.
void LSetDrawingMode(Boolean drawIt, ListHandle lHandle) {
  if (lHandle) (**lHandle).drawIt = drawIt;
}

void LDoDraw(Boolean drawIt, ListHandle lHandle) { LSetDrawingMode(drawIt, lHandle); }

void LActivate(Boolean act, ListHandle lHandle) {
  if (!lHandle || ((**lHandle).lActive != 0) == (act != 0)) return;
  ListRec& l = **lHandle;
  // The cells that show selected while the list is active.
  l.lActive = 1;
  // Gathered with the list marked active, as ShownSelected answers false for an inactive one.
  // These are the visible cells whose look flips in either direction, so each is hilited once.
  std::vector<Cell> shown;
  for (int16_t v = l.visible.top; v < l.visible.bottom; ++v)
    for (int16_t h = l.visible.left; h < l.visible.right; ++h)
      if (ShownSelected(l, Cell{v, h})) shown.push_back(Cell{v, h});
  l.lActive = act ? 1 : 0;
  if (l.drawIt && !shown.empty()) {
    PortScope scope(l);
    for (Cell c : shown) Hilite(lHandle, c, act != 0);
  }
  // Passes the new active state on to the scroll bars.
  Refit(lHandle);
}

void LSize(int16_t listWidth, int16_t listHeight, ListHandle lHandle) {
  if (!lHandle) return;
  ListRec& l = **lHandle;
  // What the bars lack of the view's length (room for a grow box) stays.
  int16_t vShort = l.vScroll ? static_cast<int16_t>(l.rView.bottom + 1 - (**l.vScroll).contrlRect.bottom) : 0;
  int16_t hShort = l.hScroll ? static_cast<int16_t>(l.rView.right + 1 - (**l.hScroll).contrlRect.right) : 0;
  // The view changes only after both shortfalls have been read from the old one.
  l.rView.right = static_cast<int16_t>(l.rView.left + std::max<int16_t>(0, listWidth));
  l.rView.bottom = static_cast<int16_t>(l.rView.top + std::max<int16_t>(0, listHeight));
  if (l.vScroll) {
    MoveControl(l.vScroll, l.rView.right, static_cast<int16_t>(l.rView.top - 1));
    // A full bar is the view's height plus 2, one pixel beyond each end. If the view ended at 200
    // and the bar at 186, vShort is 201 - 186 = 15, and the resized bar again stops 15 short.
    SizeControl(l.vScroll, kListScrollBarWidth, static_cast<int16_t>(listHeight + 2 - vShort));
  }
  if (l.hScroll) {
    MoveControl(l.hScroll, static_cast<int16_t>(l.rView.left - 1), l.rView.bottom);
    SizeControl(l.hScroll, static_cast<int16_t>(listWidth + 2 - hShort), kListScrollBarWidth);
  }
  Refit(lHandle);
  if (l.drawIt) {
    PortScope scope(l);
    DrawAll(lHandle);
  }
}

void LCellSize(Point cSize, ListHandle lHandle) {
  // A size of 0 or less is ignored and the old one stays.
  if (!lHandle || cSize.h <= 0 || cSize.v <= 0) return;
  (**lHandle).cellSize = cSize;
  // The top left cell keeps its place unless larger full counts pull the position back.
  Refit(lHandle);
  if ((**lHandle).drawIt) {
    PortScope scope(**lHandle);
    DrawAll(lHandle);
  }
}
