// Cells' places: their index in the store, their rectangles in the view,
// which of them show, and the port set up for drawing them.
#include <algorithm>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/lists/ListInternal.h"

using namespace list_detail;

// Turns a cell into its slot in the row-after-row store and its rectangle in the view, and a slot
// back into a cell. Bounds are half-open: bottom and right lie one past the last cell. The index,
// selection and visibility tests go through InData first. PortScope brackets drawing, saving port
// and clip on entry and putting them back on leaving.
int16_t list_detail::Rows(const ListRec& l) {
  return static_cast<int16_t>(std::max(0, l.dataBounds.bottom - l.dataBounds.top));
}

int16_t list_detail::Columns(const ListRec& l) {
  return static_cast<int16_t>(std::max(0, l.dataBounds.right - l.dataBounds.left));
}

bool list_detail::InData(const ListRec& l, Cell c) {
  return c.v >= l.dataBounds.top && c.v < l.dataBounds.bottom && c.h >= l.dataBounds.left &&
         c.h < l.dataBounds.right;
}

// With 3 columns and bounds starting at (0, 0), row 2, column 1 gives 2 * 3 + 1 = 7.
int list_detail::CellIndex(const ListRec& l, Cell c) {
  if (!InData(l, c)) return -1;
  return (c.v - l.dataBounds.top) * Columns(l) + (c.h - l.dataBounds.left);
}

Cell list_detail::CellOfIndex(const ListRec& l, int index) {
  // At least 1, so a list without columns does not divide by zero.
  int cols = std::max<int>(1, Columns(l));
  return Cell{static_cast<int16_t>(l.dataBounds.top + index / cols),
              static_cast<int16_t>(l.dataBounds.left + index % cols)};
}

bool list_detail::IsSelected(const ListRec& l, Cell c) {
  int i = CellIndex(l, c);
  return i >= 0 && l.store->selected[i];
}

int16_t list_detail::CellLength(const ListRec& l, int index) {
  return static_cast<int16_t>(l.store->offsets[index + 1] - l.store->offsets[index]);
}

Rect list_detail::CellRect(const ListRec& l, Cell c) {
  // Sums are 32-bit and pinned, so a cell far outside the view does not wrap round into it.
  auto pin = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); };
  int32_t top = l.rView.top + (c.v - l.visible.top) * l.cellSize.v;
  int32_t left = l.rView.left + (c.h - l.visible.left) * l.cellSize.h;
  return Rect{pin(top), pin(left), pin(top + l.cellSize.v), pin(left + l.cellSize.h)};
}

bool list_detail::IsVisibleCell(const ListRec& l, Cell c) {
  return InData(l, c) && c.v >= l.visible.top && c.v < l.visible.bottom &&
         c.h >= l.visible.left && c.h < l.visible.right;
}

int16_t list_detail::FullRows(const ListRec& l) {
  // Never below 1, even for a view shorter than one cell; a height of 100 with 16-high cells gives
  // 6.
  if (l.cellSize.v <= 0) return 1;
  return static_cast<int16_t>(std::max(1, (l.rView.bottom - l.rView.top) / l.cellSize.v));
}

int16_t list_detail::FullColumns(const ListRec& l) {
  if (l.cellSize.h <= 0) return 1;
  return static_cast<int16_t>(std::max(1, (l.rView.right - l.rView.left) / l.cellSize.h));
}

list_detail::PortScope::PortScope(const ListRec& l) {
  GetPort(&saved_);
  // The port comes first: the clip calls below act on the current port.
  if (l.port) SetPort(l.port);
  savedClip_ = NewRgn();
  RgnHandle r = NewRgn();
  if (savedClip_ && r) {
    GetClip(savedClip_);
    RectRgn(r, &l.rView);
    SectRgn(r, savedClip_, r);
    SetClip(r);
  }
  if (r) DisposeRgn(r);
}

list_detail::PortScope::~PortScope() {
  if (savedClip_) {
    // The clip goes back while the list's port is still current.
    SetClip(savedClip_);
    DisposeRgn(savedClip_);
  }
  SetPort(saved_);
}

void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle) {
  if (!cellRect || !lHandle) return;
  *cellRect = InData(**lHandle, theCell) ? CellRect(**lHandle, theCell) : Rect{};
}
