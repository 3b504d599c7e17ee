// Clicks in the area: selecting, opening a port or point window by a
// double click, dragging ports and points as xor outlines, sizing a port
// by its size box and the rubber band; and the filter that keeps the area
// drawn behind the modal windows.
#include <cstdlib>

#include "attributes/ports/ControlsWindow.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortGeometry.h"
#include "attributes/ports/PortRegions.h"
#include "attributes/ports/PortWindows.h"
#include "attributes/ports/PositionsEditor.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/windows/Window.h"

namespace {

constexpr UInt8 kShiftKeyCode = 56;

// Xor outlines in the grey pattern, drawn and taken away by drawing again.
struct XorPen {
  // Whatever pen the port had comes back when the object goes out of scope, so the last erasing
  // frame must be drawn inside the block that holds the XorPen.
  PenState saved;
  XorPen() {
    GetPenState(&saved);
    PenMode(patXor);
    PenPat(&patterns::kGray);
  }
  ~XorPen() { SetPenState(&saved); }
};

// GetMouse answers in the coordinates of the current port, so the area must be the current port;
// ClickInBoxWindow sees to that before any tracking begins.
Point MouseInArea() {
  Point p;
  GetMouse(&p);
  return p;
}

void ClearPoints(GBBox* b) {
  for (GBPoint* p = b->points; p; p = p->next) p->selected = 0;
}

// Waits for the mouse to move from `start` while the button is held:
// false when it was released first.
bool WaitForMove(Point start) {
  // StillDown turns false once the original press has ended, even if a second press has begun, so
  // a quick second click is not taken for a drag.
  while (StillDown()) {
    const Point now = MouseInArea();
    if (now.h != start.h || now.v != start.v) return true;
  }
  return false;
}

// Tracks one combined outline of the selection and changes the ports and points only after
// release, by the total offset. A press without a move, or one that ends where it began, moves
// nothing.
void DragSelection(Point start, bool pointDrag) {
  if (!WaitForMove(start)) {
    CorrectPortsAndPointsMenu();
    return;
  }
  RgnHandle outline = NewRgn();
  if (pointDrag) GetSelectedRegions(0, outline, nullptr, 1);
  else GetSelectedRegionsWOvh(0, outline, nullptr, 1);
  Point last = start;
  {
    XorPen pen;
    FrameRgn(outline);
    while (StillDown()) {
      const Point now = MouseInArea();
      if (now.h == last.h && now.v == last.v) continue;
      // Drawing at the old place erases the outline before it shifts by the last step only: with
      // last.h 103 and now.h 105 the region moves 2, whatever the distance from the start.
      FrameRgn(outline);
      OffsetRgn(outline, static_cast<short>(now.h - last.h), static_cast<short>(now.v - last.v));
      FrameRgn(outline);
      last = now;
    }
    FrameRgn(outline);
  }
  DisposeRgn(outline);
  const short dh = static_cast<short>(last.h - start.h), dv = static_cast<short>(last.v - start.v);
  if (dh == 0 && dv == 0) {
    CorrectPortsAndPointsMenu();
    return;
  }
  for (GBBox* b = boxes; b; b = b->next) {
    if (point_mode && b != curBox) continue;
    const short selected = b->selected;
    // The port's flag is down while its points move and is put back before the test below reads
    // it.
    b->selected = 0;
    bool moved = false;
    if (pointDrag) {
      for (GBPoint* p = b->points; p; p = p->next) {
        if (!p->selected) continue;
        MovePoint(p, dh, dv);
        moved = true;
        if (point_mode) break;
      }
    }
    b->selected = selected;
    // In a point drag, a selected port stays put if one of its own points moved, since hitting an
    // unselected point selects its port too. A selected port without moved points goes along.
    if (b->selected && (!moved || !pointDrag)) MoveBox(b, dh, dv);
  }
  DrawArea(1);
  CorrectPortsAndPointsMenu();
}

// The sized rectangle for a mouse offset, by where the alignment point sits.
Rect SizedRect(const Rect& r, const GBBox* b, short dh, short dv) {
  Rect out = r;
  const short ha = b->hotspot ? b->hotspot->horiz_p : static_cast<short>(pa_left);
  const short va = b->hotspot ? b->hotspot->vert_p : static_cast<short>(pa_left);
  if (ha == pa_right) out.left = static_cast<short>(out.left - dh);
  else if (ha == pa_center) out.left = static_cast<short>(out.left - dh), out.right = static_cast<short>(out.right + dh);
  else out.right = static_cast<short>(out.right + dh);
  if (va == pa_right) out.top = static_cast<short>(out.top - dv);
  else if (va == pa_center) out.top = static_cast<short>(out.top - dv), out.bottom = static_cast<short>(out.bottom + dv);
  else out.bottom = static_cast<short>(out.bottom + dv);
  return out;
}

void FrameSized(const Rect& r, short thickness) {
  Rect grown = r;
  InsetRect(&grown, static_cast<short>(-thickness), static_cast<short>(-thickness));
  FrameRect(&grown);
  // With thickness 0 both rectangles coincide, and a second xor frame would wipe out the first.
  if (thickness) FrameRect(&r);
}

// Sizes the port from its mouse offset, previewing with SizedRect and storing the new width and
// height only after release.
void SizePort(GBBox* b, Point start) {
  const Rect r = GBBoxRect(b);
  const short ha = b->hotspot ? b->hotspot->horiz_p : static_cast<short>(pa_left);
  const short va = b->hotspot ? b->hotspot->vert_p : static_cast<short>(pa_left);
  // The mouse may not pass the alignment point (centred) or the near edge.
  const short minH = ha == pa_center ? b->realHot.h : r.left;
  const short minV = va == pa_center ? b->realHot.v : r.top;
  short dh = 0, dv = 0;
  {
    XorPen pen;
    FrameSized(r, b->thickness);
    while (StillDown()) {
      Point now = MouseInArea();
      // Stopping here keeps the outline from turning inside out: a centred port shrinks until its
      // two edges meet at the hotspot.
      if (now.h < minH) now.h = minH;
      if (now.v < minV) now.v = minV;
      const short ndh = static_cast<short>(now.h - start.h), ndv = static_cast<short>(now.v - start.v);
      if (ndh == dh && ndv == dv) continue;
      FrameSized(SizedRect(r, b, dh, dv), b->thickness);
      dh = ndh;
      dv = ndv;
      FrameSized(SizedRect(r, b, dh, dv), b->thickness);
    }
    FrameSized(SizedRect(r, b, dh, dv), b->thickness);
  }
  if (dh == 0 && dv == 0) return;
  // A centred port grows on both sides, so its size changes by twice the mouse offset, as
  // SizedRect showed it.
  if (ha == pa_center) dh = ClampPixels(2 * static_cast<SInt32>(dh));
  if (va == pa_center) dv = ClampPixels(2 * static_cast<SInt32>(dv));
  // A relative width is kept in percent of swidth: 40 pixels of 800 add 5. The division drops
  // fractions, so 7 pixels of 800 add 0. A zero swidth is never divided by.
  const SInt32 wAdd = b->widthPer && swidth ? static_cast<SInt32>(dh) * 100 / swidth : dh;
  const SInt32 hAdd = b->heightPer && sheight ? static_cast<SInt32>(dv) * 100 / sheight : dv;
  b->width = ClampPixels(b->width + wAdd);
  b->height = ClampPixels(b->height + hAdd);
  DrawArea(1);
  if (b->wind) UpdateBoxInfo(b->wind, b);
  CorrectPortsAndPointsMenu();
}

// Adds what the band touches to the selection and clears nothing itself; the caller has already
// cleared it unless Shift was down.
void RubberBand(Point start) {
  Rect band{start.v, start.h, start.v, start.h};
  {
    XorPen pen;
    FrameRect(&band);
    while (StillDown()) {
      const Point now = MouseInArea();
      Rect next;
      // Pt2Rect orders the corners, so the band also works when dragged up or to the left.
      Pt2Rect(start, now, &next);
      if (next.top == band.top && next.left == band.left && next.bottom == band.bottom && next.right == band.right)
        continue;
      FrameRect(&band);
      band = next;
      FrameRect(&band);
    }
    FrameRect(&band);
  }
  // A click without a move still takes what lies under it.
  if (band.right == band.left) band.right = static_cast<short>(band.right + 1);
  if (band.bottom == band.top) band.bottom = static_cast<short>(band.bottom + 1);
  for (GBBox* b = boxes; b; b = b->next) {
    if (point_mode && b != curBox) continue;
    if (!b->display) continue;
    // The band never selects screenPort itself, but its points can still be taken below.
    if (!point_mode && b != screenPort) {
      RgnHandle rgn = MakeBoxRgn(b, 0, 0);
      if (rgn && RectInRgn(&band, rgn)) b->selected = 1;
      if (rgn) DisposeRgn(rgn);
    }
    for (GBPoint* p = b->points; p; p = p->next) {
      if (!p->display) continue;
      RgnHandle rgn = MakePointRgn(p);
      const bool hit = rgn && RectInRgn(&band, rgn);
      if (rgn) DisposeRgn(rgn);
      if (!hit) continue;
      p->selected = 1;
      // In point mode one band takes at most one point, the first hit in list order.
      if (point_mode) break;
    }
  }
  DrawArea(1);
  CorrectPortsAndPointsMenu();
}

}  // namespace

// Changes only the flags; the callers redraw the area afterwards.
void ClearAllSelections() {
  for (GBBox* b = boxes; b; b = b->next) {
    b->selected = 0;
    ClearPoints(b);
  }
}

// Takes a global point and finds what it hit: empty space starts a rubber band, a size box sizes
// the port, and a port or point is selected and perhaps dragged. Shift matters only on empty
// space, where it keeps the old selection.
void ClickInBoxWindow(Point where, UInt32 time) {
  KeyMap keys;
  GetKeys(keys);
  const bool shift = IsKeyDownInMap(keys, kShiftKeyCode);
  PortSwitch port(area);
  Point local = where;
  GlobalToLocal(&local);
  GBBox* box = nullptr;
  GBPoint* point = nullptr;
  const short effect = FindClickEffect(local, boxes, &box, &point);

  if (effect == click_none) {
    if (!shift) {
      ClearAllSelections();
      DrawArea(1);
    }
    RubberBand(local);
    return;
  }

  void* target = effect == click_onPoint ? static_cast<void*>(point) : static_cast<void*>(box);
  // A double click needs the same port or point twice within twice the system's double-click time,
  // counted in ticks: with GetDblTime at 30, under 60. The unsigned difference stays right when
  // the tick count wraps.
  if (effect != click_sizeBox && target == lastClickOn && time - lastClick < 2 * GetDblTime()) {
    if (effect == click_onPoint) OpenPointWindow(point);
    else OpenBoxWindow(box);
    // The selection and drag code below reads the mouse and draws in the current port, so the area
    // is made current again after a window opens.
    SetPort(area);
  }
  lastClick = time;
  lastClickOn = target;

  if (effect == click_sizeBox) {
    SizePort(box, local);
    return;
  }
  const bool pointHit = effect == click_onPoint && point;
  // Something already selected keeps the whole selection, so that a group can be dragged by any
  // member. In point mode a click on a port leaves the selection alone.
  if ((!pointHit && !box->selected && !point_mode) || (pointHit && !point->selected)) {
    ClearAllSelections();
    box->selected = 1;
    if (pointHit) point->selected = 1;
    DrawArea(1);
  }
  // A fixed port or point can be selected but does not start a drag.
  if ((pointHit && point->fixed) || (!pointHit && box->fixed)) {
    CorrectPortsAndPointsMenu();
    return;
  }
  DragSelection(local, pointHit);
}

void CheckRegMode(WindowPtr, WindowPtr) {
  regMode = 1;
  DrawArea(1);
}

// True tells the modal loop that the event is dealt with. BeginUpdate and EndUpdate clear the
// update region; without them the same update event would keep coming back. Null events run GBIdle
// and still go on to the dialog.
Boolean FilterAreaUpdates(WindowPtr, EventRecord* event, int16_t*) {
  if (event->what == updateEvt && reinterpret_cast<WindowPtr>(event->message) == area) {
    BeginUpdate(area);
    DrawArea(0);
    EndUpdate(area);
    return true;
  }
  if (event->what == nullEvent) GBIdle();
  return false;
}
