// Linked lists' clicks, drags and arrow keys: the selection rules of this
// program on top of the platform's list cells.
#include "toolkit/dialogs/ListClicks.h"

#include <algorithm>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/ArrowKeys.h"
#include "toolkit/dialogs/DialogLists.h"

namespace {

// Turns clicks, drags and arrow keys into selection changes on a platform list, passing over
// disabled cells. A click goes from its point to a cell through CellUnder, and ApplyListClick then
// deselects, selects or extends from there. Arrow keys go through MoveListSelection, which walks
// the cells with StepTo and hands the one it finds to TakeArrowCell. The selection lives in the
// list itself, while the result of a drag goes into the list's dialog record for the dialog to
// read.
bool InData(ListHandle list, Cell c) {
  const ListBounds& b = (**list).dataBounds;
  return c.v >= b.top && c.v < b.bottom && c.h >= b.left && c.h < b.right;
}

bool IsSelected(ListHandle list, Cell c) { return LGetSelect(false, &c, list); }

bool Selectable(ListHandle list, Cell c) { return InData(list, c) && !IsListCellDisabled(list, c); }

// The cell a click falls on by the view's grid, which lies outside the
// data when the click is below or beside every cell.
Cell CellUnder(ListHandle list, Point where) {
  Cell c = FindCellClicked(where, list);
  if (!(c == kNoCellClicked)) return c;
  const ListRec& l = **list;
  if (l.cellSize.v <= 0 || l.cellSize.h <= 0) return kNoCellClicked;
  // Rounds towards minus infinity, so a point just above the view gets a negative row offset: with
  // cells 16 high, -1 gives -1, where plain division would give 0 and name the first visible row.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  c.v = static_cast<short>(l.visible.top + floorDiv(where.v - l.rView.top, l.cellSize.v));
  c.h = static_cast<short>(l.visible.left + floorDiv(where.h - l.rView.left, l.cellSize.h));
  // FindCellClicked has already refused this point, so only positions outside the data go on, for
  // a Shift-click past the end.
  return InData(list, c) ? kNoCellClicked : c;
}

// Shift-click along the list's one dimension: from the clicked position up
// to the nearest selected one, looking towards the start first; cells that
// may not be selected are passed over.
void ExtendSelection(ListHandle list, Cell clicked) {
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  const bool horiz = rec && rec->horiz;
  const ListBounds& b = (**list).dataBounds;
  const int count = horiz ? b.right : b.bottom;
  const int pos = horiz ? clicked.h : clicked.v;
  auto at = [&](int p) { return horiz ? Cell{0, static_cast<short>(p)} : Cell{static_cast<short>(p), 0}; };
  int found = -1;
  // A click past the end starts the search at the last cell. With 5 rows, row 2 selected and a
  // click at position 7, it starts at 4 and finds 2; positions 3 to 7 are then tried and
  // Selectable drops those from 5 on.
  for (int p = std::min(pos, count) - 1; p >= 0 && found < 0; --p)
    if (IsSelected(list, at(p))) found = p;
  for (int p = pos + 1; p < count && found < 0; ++p)
    if (IsSelected(list, at(p))) found = p;
  int from = pos, to = pos;
  if (found < 0) {
    Cell any{0, 0};
    if (LGetSelect(true, &any, list)) to = count - 1;
  } else if (found < pos) {
    from = found + 1;
  } else {
    to = found - 1;
  }
  for (int p = from; p <= to; ++p)
    if (Selectable(list, at(p))) LSetSelect(true, at(p), list);
}

// Steps from `start` by (dv, dh) to the first cell inside the data that
// `wanted` accepts; false when the step leaves the data first.
template <typename Wanted>
bool StepTo(ListHandle list, Cell start, short dv, short dh, Wanted wanted, Cell* found) {
  // The start itself is not offered to `wanted`, so it may lie just outside the data. One of dv
  // and dh must be nonzero, or a rejected cell would be tried forever.
  Cell c = start;
  for (;;) {
    c.v = static_cast<short>(c.v + dv);
    c.h = static_cast<short>(c.h + dh);
    if (!InData(list, c)) return false;
    if (wanted(c)) {
      *found = c;
      return true;
    }
  }
}

// Selects `cell` and shows it just inside the view, as an arrow key does.
void TakeArrowCell(ListHandle list, Cell cell) {
  // lastClick is cleared afterwards so that a click after the key cannot pair with one before it
  // as a double click.
  LSetSelect(true, cell, list);
  ListAutoScroll(list, 1);
  (**list).lastClick = kNoCellClicked;
}

}  // namespace

Cell FindCellClicked(Point mouse, ListHandle list) {
  if (!list) return kNoCellClicked;
  const ListRec& l = **list;
  if (!PtInRect(mouse, &l.rView)) return kNoCellClicked;
  const ListBounds v = l.visible;
  for (short h = v.left; h < v.right; ++h)
    for (short row = v.top; row < v.bottom; ++row) {
      const Cell c{row, h};
      if (!InData(list, c)) continue;
      Rect r{};
      LRect(&r, c, list);
      if (PtInRect(mouse, &r)) return c;
    }
  return kNoCellClicked;
}

Cell ApplyListClick(ListHandle list, Point where, EventModifiers modifiers, Boolean* selected, Rect* cellRect) {
  if (selected) *selected = false;
  if (!list) return kNoCellClicked;
  const bool shift = (modifiers & shiftKey) != 0;
  const bool command = (modifiers & cmdKey) != 0;
  const bool single = ((**list).selFlags & lOnlyOne) || !(shift || command);
  const Cell cell = CellUnder(list, where);
  const bool inData = InData(list, cell);
  // Without Command, a click on a selected cell leaves the whole selection alone, so several
  // selected cells survive a double click or the start of a drag.
  if (inData && IsSelected(list, cell)) {
    if (command) {
      LSetSelect(false, cell, list);
      return kNoCellClicked;
    }
    if (selected) *selected = true;
    if (cellRect) LRect(cellRect, cell, list);
    return cell;
  }
  // This comes before the disabled test, so a plain click on a disabled cell still drops the other
  // selected cells.
  if (single) DeselectExceptThisCell(cell, list);
  if (inData && IsListCellDisabled(list, cell)) return kDisabledCellClicked;
  if (shift && !single)
    ExtendSelection(list, cell);
  else if (inData)
    LSetSelect(true, cell, list);
  if (cellRect) LRect(cellRect, cell, list);
  return inData ? cell : kNoCellClicked;
}

Cell DoListClick(WindowPtr wind, short which, Point mouse, EventModifiers modifiers, Boolean* selected) {
  ListHandle list = GetDialogList(GetDialogFromWindow(wind), which);
  if (!list) {
    if (selected) *selected = false;
    return kNoCellClicked;
  }
  return ApplyListClick(list, mouse, modifiers, selected, nullptr);
}

short DragListRow(ListHandle list, const Rect* itemBox, Cell cell, const Rect* cellRect) {
  if (!list || !itemBox || !cellRect) return cell.v;
  PortSwitch port(GetListPort(list));
  RgnHandle savedClip = NewRgn();
  if (savedClip) GetClip(savedClip);
  ClipRect(itemBox);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenPat(&qd.gray);
  // Drawing the outline a second time in this mode erases it, so a FrameRect that removes it must
  // use the same rectangle, pen and clip as the one that drew it.
  PenMode(patXor);

  Rect frame = *cellRect;
  FrameRect(&frame);
  Point mouse;
  GetMouse(&mouse);
  short lastV = mouse.v;
  bool scrolled = false;
  UInt32 lastScroll = 0;
  auto follow = [&](Point m) {
    if (m.v == lastV) return;
    FrameRect(&frame);
    OffsetRect(&frame, 0, static_cast<short>(m.v - lastV));
    FrameRect(&frame);
    lastV = m.v;
  };
  while (StillDown()) {
    GetMouse(&mouse);
    follow(mouse);
    const bool below = mouse.v >= itemBox->bottom;
    const bool above = mouse.v < itemBox->top;
    // The first scroll comes at once and later ones wait out the interval. The unsigned difference
    // stays right when the tick count wraps round to 0.
    if ((below || above) && (!scrolled || TickCount() - lastScroll >= kDragScrollTicks)) {
      // The outline is taken off before the list's pixels move and put back after, or the scroll
      // would carry a copy of it along.
      FrameRect(&frame);
      LScroll(0, below ? 1 : -1, list);
      FrameRect(&frame);
      lastScroll = TickCount();
      scrolled = true;
    }
  }
  GetMouse(&mouse);
  follow(mouse);
  FrameRect(&frame);
  SetPenState(&pen);
  if (savedClip) {
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }

  short target;
  if (mouse.v < itemBox->top) {
    target = 0;
  } else {
    const Cell over = FindCellClicked(mouse, list);
    // No cell under the mouse means after the last row: 10 in a list of rows 0 to 9.
    target = over == kNoCellClicked ? (**list).dataBounds.bottom : over.v;
  }
  if (target != cell.v) {
    if (ListDialogItemStruct* rec = GetListDialogRecord(list)) {
      rec->itemMoved = cell.v;
      rec->toBefore = target;
      rec->hitFlag = static_cast<int16_t>(rec->hitFlag + kListHitMoved);
    }
  }
  return target;
}

void MoveListSelection(ListHandle list, short keyCode, EventModifiers modifiers, bool keep) {
  if (!list) return;
  Arrow arrow = ArrowOfKeyCode(keyCode);
  if (arrow == Arrow::kNone) return;
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  // In a linear list the arrows across it act like those along it: in a vertical one, Left moves
  // up and Right moves down.
  if (rec && rec->linear) {
    if (rec->horiz) {
      if (arrow == Arrow::kUp) arrow = Arrow::kLeft;
      if (arrow == Arrow::kDown) arrow = Arrow::kRight;
    } else {
      if (arrow == Arrow::kLeft) arrow = Arrow::kUp;
      if (arrow == Arrow::kRight) arrow = Arrow::kDown;
    }
  }
  const short dv = arrow == Arrow::kUp ? -1 : arrow == Arrow::kDown ? 1 : 0;
  const short dh = arrow == Arrow::kLeft ? -1 : arrow == Arrow::kRight ? 1 : 0;

  Cell first{0, 0};
  if (!LGetSelect(true, &first, list)) {
    // Without a selection the search starts at the first cell itself and
    // runs along the list.
    const bool horiz = rec && rec->horiz;
    const Cell before = horiz ? Cell{0, -1} : Cell{-1, 0};
    Cell found;
    if (StepTo(list, before, horiz ? 0 : 1, horiz ? 1 : 0,
               [&](Cell c) { return Selectable(list, c) && !IsSelected(list, c); }, &found))
      TakeArrowCell(list, found);
    return;
  }
  if (keep) {
    if (Selectable(list, first)) {
      TakeArrowCell(list, first);
      return;
    }
    Cell found;
    auto selectable = [&](Cell c) { return Selectable(list, c); };
    // With row 4 selected but disabled, Down tries row 5 onwards first, then row 3 back to 0.
    if (StepTo(list, first, dv, dh, selectable, &found) ||
        StepTo(list, first, static_cast<short>(-dv), static_cast<short>(-dh), selectable, &found)) {
      DeselectExceptThisCell(found, list);
      TakeArrowCell(list, found);
    }
    return;
  }
  Cell found;
  // The walk starts at the first selected cell and passes over selected ones: with rows 2 and 3
  // selected, Down lands on 4 if it is enabled. Finding none leaves the selection as it was.
  if (!StepTo(list, first, dv, dh, [&](Cell c) { return Selectable(list, c) && !IsSelected(list, c); }, &found))
    return;
  if (!(modifiers & shiftKey) || ((**list).selFlags & lOnlyOne)) DeselectExceptThisCell(found, list);
  TakeArrowCell(list, found);
}

void DoListArrow(WindowPtr wind, short which, short key, EventModifiers modifiers) {
  ListHandle list = GetDialogList(GetDialogFromWindow(wind), which);
  if (!list) return;
  const bool keep = key < 0;
  Arrow arrow;
  switch (keep ? -key : key) {
    case 28: arrow = Arrow::kLeft; break;
    case 29: arrow = Arrow::kRight; break;
    case 30: arrow = Arrow::kUp; break;
    case 31: arrow = Arrow::kDown; break;
    default: return;
  }
  MoveListSelection(list, KeyCodeOfArrow(arrow), modifiers, keep);
}
