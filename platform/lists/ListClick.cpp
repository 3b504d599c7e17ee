// Selecting cells: by the program, and by clicks and drags with the
// selection rules of the flags; double clicks, scroll-bar clicks and
// scrolling while a drag leaves the view; finding cells.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/text/MacRoman.h"
#include "platform/time/Clock.h"
#include "platform/lists/ListInternal.h"

using namespace list_detail;

namespace {

// The list whose scroll bar is being tracked, for the bar's action.
ListHandle g_tracking = nullptr;

// TrackControl calls this while the button is held, and ClickInBar calls it once more for the
// thumb. An action is told the bar and the part but not the list, which therefore comes from
// g_tracking.
void ScrollAction(ControlHandle bar, int16_t part) {
  ListHandle lh = g_tracking;
  if (!lh) return;
  ListRec& l = **lh;
  const bool vertical = bar == l.vScroll;
  // A page is one less than the full rows or columns, so one of the old ones stays in view: 10
  // full rows page by 9. A view with room for one or none still moves by 1.
  int16_t page = static_cast<int16_t>(std::max(1, (vertical ? FullRows(l) : FullColumns(l)) - 1));
  int16_t d = 0;
  switch (part) {
    case inUpButton: d = -1; break;
    case inDownButton: d = 1; break;
    case inPageUp: d = static_cast<int16_t>(-page); break;
    case inPageDown: d = page; break;
    case inThumb: {
      // Refit counts the bar's value from 0 at the first data row or column, so the data's origin
      // is added back: value 4 with dataBounds.top 10 means row 14.
      int16_t want = static_cast<int16_t>(GetControlValue(bar) + (vertical ? l.dataBounds.top : l.dataBounds.left));
      if (vertical)
        ScrollTo(lh, want, l.visible.left);
      else
        ScrollTo(lh, l.visible.top, want);
      return;
    }
    default: return;
  }
  if (vertical)
    LScroll(0, d, lh);
  else
    LScroll(d, 0, lh);
}

// Tracks a click in one of the scroll bars; false when the point is in
// neither.
bool ClickInBar(ListHandle lh, Point pt) {
  for (ControlHandle bar : {(**lh).vScroll, (**lh).hScroll}) {
    if (!bar) continue;
    int16_t part = TestControl(bar, pt);
    if (!part) continue;
    g_tracking = lh;
    int16_t got = TrackControl(bar, pt, ScrollAction);
    // Once the thumb is let go the bar holds its new value, and the list is brought to it here.
    if (got == inThumb) ScrollAction(bar, inThumb);
    g_tracking = nullptr;
    return true;
  }
  return false;
}

// The cell under a point of the view (pinned into it), within the data;
// false when the point lies beyond the last cells.
bool CellAt(const ListRec& l, Point pt, Cell* c) {
  // Pinning makes a drag outside the view land on the cell at the nearest edge; bottom and right
  // are exclusive, hence the - 1. With rView.top 20, rows 16 high and visible.top 3, a point at v
  // 55 gives 3 + 35 / 16, row 5.
  int16_t v = std::clamp<int16_t>(pt.v, l.rView.top, static_cast<int16_t>(l.rView.bottom - 1));
  int16_t h = std::clamp<int16_t>(pt.h, l.rView.left, static_cast<int16_t>(l.rView.right - 1));
  if (l.cellSize.v <= 0 || l.cellSize.h <= 0) return false;
  c->v = static_cast<int16_t>(l.visible.top + (v - l.rView.top) / l.cellSize.v);
  c->h = static_cast<int16_t>(l.visible.left + (h - l.rView.left) / l.cellSize.h);
  return InData(l, *c);
}

// Makes the selection exactly the cells for which `in` holds.
template <typename In>
void SelectExactly(ListHandle lh, In in) {
  // SetSelected does nothing for a cell already in the wanted state, so cells common to the old
  // and new selection are not redrawn and do not flicker.
  ListRec& l = **lh;
  for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
    for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h)
      SetSelected(lh, Cell{v, h}, in(Cell{v, h}));
}

// The two corners may come in either order, and both belong to the span.
bool InSpan(Cell c, Cell a, Cell b) {
  return c.v >= std::min(a.v, b.v) && c.v <= std::max(a.v, b.v) && c.h >= std::min(a.h, b.h) &&
         c.h <= std::max(a.h, b.h);
}

// The corner of the selection's bounding rectangle farthest from the
// click, from which a shift-click extends; false with nothing selected.
bool ShiftAnchor(const ListRec& l, Cell click, Cell* anchor) {
  // The bounds start inside out, so the first selected cell sets all four. In a one-column list
  // with rows 2 to 5 selected, a click on row 8 is 6 from row 2 and 3 from row 5; the anchor is
  // row 2 and the selection grows to 2 to 8. A click on row 3 anchors at row 5 and leaves 3 to 5.
  int16_t top = 32767, left = 32767, bottom = -32768, right = -32768;
  bool any = false;
  for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
    for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h)
      if (IsSelected(l, Cell{v, h})) {
        any = true;
        top = std::min(top, v);
        bottom = std::max(bottom, v);
        left = std::min(left, h);
        right = std::max(right, h);
      }
  if (!any) return false;
  const Cell corners[] = {{top, left}, {top, right}, {bottom, left}, {bottom, right}};
  int best = -1;
  for (const Cell& k : corners) {
    int d = std::abs(k.v - click.v) + std::abs(k.h - click.h);
    // Ties keep the earlier corner: the selection grows from its start.
    if (d > best) {
      best = d;
      *anchor = k;
    }
  }
  return true;
}

// One step toward a mouse outside the view, as the list's flags allow.
void AutoScroll(ListHandle lh, Point m) {
  // Moves at most one row and one column a call; LClick's loop repeats it while the mouse stays
  // outside. The bottom and right edges count as outside, as they do for PtInRect, and Refit stops
  // the scrolling at the data's ends.
  ListRec& l = **lh;
  int16_t dRows = 0, dCols = 0;
  if (l.listFlags & lDoVAutoscroll) {
    if (m.v < l.rView.top) dRows = -1;
    if (m.v >= l.rView.bottom) dRows = 1;
  }
  if (l.listFlags & lDoHAutoscroll) {
    if (m.h < l.rView.left) dCols = -1;
    if (m.h >= l.rView.right) dCols = 1;
  }
  if (dRows || dCols) LScroll(dCols, dRows, lh);
}

}  // namespace

Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lHandle) {
  if (!lHandle) return false;
  // GetMouse in the drag loop answers in the current port's coordinates, and rView is local to the
  // list's port.
  PortSwitch port((**lHandle).port);

  if (ClickInBar(lHandle, pt)) return false;
  ListRec& l = **lHandle;
  if (!PtInRect(pt, &l.rView)) return false;

  // Taken before the drag loop, so double clicks are timed from press to press however long a drag
  // lasts. The unsigned difference below stays right when the tick count wraps.
  const UInt32 now = TickCount();
  const uint8_t f = l.selFlags;
  const bool onlyOne = f & lOnlyOne;
  // With lOnlyOne both modifiers are dropped and the click acts as a plain one; lNoDisjoint drops
  // just the command key.
  const bool shift = (modifiers & shiftKey) && !onlyOne;
  const bool command = (modifiers & cmdKey) && !onlyOne && !(f & lNoDisjoint);

  Cell clicked;
  const bool onCell = CellAt(l, pt, &clicked);
  const bool doubleClick = onCell && clicked == l.lastClick &&
                           now - static_cast<UInt32>(l.clikTime) <= GetDblTime();

  // What a drag over further cells does.
  enum class Drag { kFollow, kRect, kSense } drag = Drag::kFollow;
  // The drag loop reuses these two: anchor is the fixed corner for kRect, and sense is the state
  // that kSense gives to further cells.
  Cell anchor = clicked;
  bool sense = true;
  if (!onCell) {
    // A plain click beyond the last cells clears the selection.
    if (!shift && !command) SelectExactly(lHandle, [](Cell) { return false; });
  } else if (onlyOne) {
    SelectExactly(lHandle, [&](Cell c) { return c == clicked; });
  } else if (shift && (f & lNoExtend)) {
    sense = (f & lUseSense) ? !IsSelected(l, clicked) : true;
    SetSelected(lHandle, clicked, sense);
    drag = Drag::kSense;
  } else if (shift) {
    // The anchor has to be found before the selection changes. With nothing selected the click is
    // its own anchor and the span is one cell.
    if (!ShiftAnchor(l, clicked, &anchor)) anchor = clicked;
    if (f & lUseSense) {
      // The span takes the opposite of the clicked cell's state and cells outside it keep theirs.
      // With rows 2 to 5 selected, a shift-click on row 3 anchors at row 5 and clears 3 to 5,
      // leaving row 2; without lUseSense the selection would become 3 to 5.
      sense = !IsSelected(l, clicked);
      for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
        for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h)
          if (InSpan(Cell{v, h}, anchor, clicked)) SetSelected(lHandle, Cell{v, h}, sense);
    } else {
      SelectExactly(lHandle, [&](Cell c) { return InSpan(c, anchor, clicked); });
    }
    drag = (f & (lNoRect | lUseSense)) ? Drag::kSense : Drag::kRect;
  } else if (command) {
    // The clicked cell is toggled, and a drag then spreads its new state instead of toggling cell
    // by cell.
    sense = !IsSelected(l, clicked);
    SetSelected(lHandle, clicked, sense);
    drag = Drag::kSense;
  } else {
    SelectExactly(lHandle, [&](Cell c) { return c == clicked; });
    drag = (f & lExtendDrag) ? Drag::kRect : Drag::kFollow;
  }

  Cell last = clicked;
  while (StillDown()) {
    Point m;
    GetMouse(&m);
    (**lHandle).mouseLoc = m;
    // Scrolling comes before the cell lookup: with the mouse held below the view, the pinned edge
    // cell is a new one after each step, so the selection keeps growing as the list moves.
    if (!PtInRect(m, &(**lHandle).rView)) AutoScroll(lHandle, m);
    Cell c;
    // A drag begun beyond the last cells can scroll but selects nothing. Comparing with the last
    // cell spares the walk over the whole list while the mouse rests within one.
    if (onCell && CellAt(**lHandle, m, &c) && !(c == last)) {
      last = c;
      switch (drag) {
        case Drag::kFollow:
          SelectExactly(lHandle, [&](Cell k) { return k == c; });
          break;
        case Drag::kRect:
          SelectExactly(lHandle, [&](Cell k) { return InSpan(k, anchor, c); });
          break;
        case Drag::kSense:
          SetSelected(lHandle, c, sense);
          break;
      }
    }
    // Ending the loop this way keeps the selection made so far, and the click is still recorded
    // below.
    if ((**lHandle).lClickLoop && !(**lHandle).lClickLoop()) break;
  }

  ListRec& after = **lHandle;
  after.clikTime = static_cast<int32_t>(now);
  after.clikLoc = pt;
  // The cell pressed is kept, not the one where the drag ended, since the next press is compared
  // with it. The impossible cell stands for a click that hit none.
  after.lastClick = onCell ? clicked : Cell{-1, -1};
  return doubleClick;
}

Cell LLastClick(ListHandle lHandle) { return lHandle ? (**lHandle).lastClick : Cell{-1, -1}; }

void SetListClickLoop(ListClickLoopUPP clickLoop, ListHandle lHandle) {
  if (lHandle) (**lHandle).lClickLoop = clickLoop;
}

void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle) {
  if (!lHandle || !InData(**lHandle, theCell)) return;
  // Setting a cell under lOnlyOne clears the others; clearing one touches that cell alone.
  if (setIt && ((**lHandle).selFlags & lOnlyOne))
    SelectExactly(lHandle, [&](Cell c) { return c == theCell; });
  else
    SetSelected(lHandle, theCell, setIt != 0);
}

Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lHandle) {
  if (!lHandle || !theCell) return false;
  ListRec& l = **lHandle;
  if (!next) return IsSelected(l, *theCell);
  // A start outside the data is moved to the next cell in row order: with columns 0 to 2, {2, 3}
  // becomes {3, 0}. A start below the last row fails InData, so nothing is searched and *theCell
  // is left as it was. As the start itself is tested, a caller collecting the selection must step
  // on with LNextCell after each find.
  Cell c = *theCell;
  if (c.v < l.dataBounds.top) c = Cell{l.dataBounds.top, l.dataBounds.left};
  if (c.h < l.dataBounds.left) c.h = l.dataBounds.left;
  if (c.h >= l.dataBounds.right) c = Cell{static_cast<int16_t>(c.v + 1), l.dataBounds.left};
  int n = Rows(l) * Columns(l);
  for (int i = std::max(0, CellIndex(l, c)); InData(l, c) && i < n; ++i)
    if (l.store->selected[i]) {
      *theCell = CellOfIndex(l, i);
      return true;
    }
  return false;
}

Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* theCell, ListHandle lHandle) {
  if (!lHandle || !theCell) return false;
  const ListRec& l = **lHandle;
  Cell c = *theCell;
  // With both flags the step wraps: in columns 0 to 2, {1, 2} goes to {2, 0}. With hNext alone it
  // ends at the row's last cell.
  if (hNext && c.h + 1 < l.dataBounds.right) {
    ++c.h;
  } else if (vNext && c.v + 1 < l.dataBounds.bottom) {
    ++c.v;
    if (hNext) c.h = l.dataBounds.left;
  } else {
    return false;
  }
  // Catches a start so far outside that one step does not reach the data; *theCell then stays
  // unchanged.
  if (!InData(l, c)) return false;
  *theCell = c;
  return true;
}

Boolean LSearch(const void* dataPtr, int16_t dataLen, ListSearchProcPtr searchProc, Cell* theCell,
                ListHandle lHandle) {
  if (!lHandle || !theCell || dataLen < 0) return false;
  ListRec& l = **lHandle;
  // The starting cell is searched too, so finding a further match takes an LNextCell first. A
  // start outside the data means the first cell.
  Cell c = *theCell;
  if (!InData(l, c)) c = Cell{l.dataBounds.top, l.dataBounds.left};
  // A null dataPtr searches for no bytes, whatever dataLen says.
  std::string wanted(static_cast<const char*>(dataPtr), static_cast<size_t>(dataPtr ? dataLen : 0));
  do {
    int i = CellIndex(l, c);
    if (i < 0) return false;
    int16_t len = CellLength(l, i);
    // The search procedure gets a copy, which stays put even if it causes the cells handle to
    // move.
    std::string cell(*l.cells + l.store->offsets[i], static_cast<size_t>(len));
    bool match = searchProc
                     ? searchProc(cell.data(), wanted.data(), len, static_cast<int16_t>(wanted.size())) == 0
                     : MacRomanEqualIgnoringCase(cell, wanted);
    if (match) {
      *theCell = c;
      return true;
    }
  } while (LNextCell(true, true, &c, lHandle));
  return false;
}
