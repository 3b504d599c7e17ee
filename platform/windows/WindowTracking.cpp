// Following the mouse for dragging and growing windows and for the close
// and zoom boxes. The mouse is read through the event service (WaitMouseUp,
// GetMouse), so scripted input under the virtual clock drives these loops
// exactly as a hand on the mouse would.
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/time/Clock.h"
#include "platform/windows/WindowState.h"

using namespace windows_internal;

namespace {

constexpr int32_t kDragAborted = static_cast<int32_t>(0x80008000u);

// The mouse in global coordinates, and whether the button is still held.
// On the real clock each step waits a tick rather than spin; the virtual
// clock is moved to the next scripted input by the event service.
bool NextMouse(Point* pt) {
  if (!clock_test::IsVirtual()) {
    UInt32 final = 0;
    Delay(1, &final);
  }
  bool down = WaitMouseUp();
  PortSwitch saver;
  DesktopPort(nullptr);  // its origin is global (0, 0)
  GetMouse(pt);
  return down;
}

int16_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  if (hi < lo) hi = lo;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return static_cast<int16_t>(v);
}

// The mouse kept within the limit rectangle (its right and bottom edges
// excluded, as a pinned point is).
Point Pin(Point pt, const Rect& limit) {
  return Point{Clamp(pt.v, limit.top, limit.bottom - 1), Clamp(pt.h, limit.left, limit.right - 1)};
}

// Tracks a box of the window's frame: the box shows pressed while the
// mouse is over it. True when the button went up over it.
bool TrackFrameBox(WindowPeek w, Point start, WindowRegionCode code, intptr_t part) {
  TempRgn box;
  GetWindowRegionRec rec{box, code};
  if (CallDefinition(w, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&rec)) != noErr ||
      EmptyRgn(box))
    return false;
  WindowExtra* extra = ExtraOf(w);
  bool pressed = false;
  auto show = [&](bool inside) {
    if (inside == pressed) return;
    pressed = inside;
    DrawFrame(w, extra->shownRgn, part);
  };
  show(PtInRgn(start, box) != 0);
  Point pt = start;
  bool down = true;
  while (down) {
    down = NextMouse(&pt);
    show(PtInRgn(pt, box) != 0);
  }
  bool inside = pressed;
  show(false);
  return inside;
}

}  // namespace

int32_t DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect* limitRect, const Rect* slopRect,
                    int16_t axis, void (*actionProc)()) {
  if (!theRgn || !limitRect) return kDragAborted;
  Rect slop = slopRect ? *slopRect : *limitRect;
  TempRgn outline;
  CopyRgn(theRgn, outline);
  int16_t dh = 0, dv = 0;
  bool shown = true;
  XorOutline(outline);
  Point pt = startPt;
  bool down = true;
  bool outside = false;
  while (down) {
    down = NextMouse(&pt);
    outside = !PtInRect(pt, &slop);
    Point pinned = Pin(pt, *limitRect);
    int16_t ndh = axis == vAxisOnly ? 0 : static_cast<int16_t>(pinned.h - startPt.h);
    int16_t ndv = axis == hAxisOnly ? 0 : static_cast<int16_t>(pinned.v - startPt.v);
    if (outside != !shown || ndh != dh || ndv != dv) {
      if (shown) XorOutline(outline);
      OffsetRgn(outline, static_cast<int16_t>(ndh - dh), static_cast<int16_t>(ndv - dv));
      dh = ndh;
      dv = ndv;
      shown = !outside;
      if (shown) XorOutline(outline);
    }
    if (actionProc) actionProc();
  }
  if (shown) XorOutline(outline);
  if (outside) return kDragAborted;
  return static_cast<int32_t>((uint32_t{static_cast<uint16_t>(dv)} << 16) |
                              static_cast<uint16_t>(dh));
}

void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect) {
  if (!IsValidWindowPtr(window) || !boundsRect) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  bool commandHeld = (GetCurrentKeyModifiers() & cmdKey) != 0;
  // The outline follows the mouse pinned to the limit; letting go anywhere
  // moves the window there rather than cancelling the drag.
  Rect everywhere{kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax};
  int32_t moved = DragGrayRgn(w->strucRgn, startPt, boundsRect, &everywhere, noConstraint, nullptr);
  if (moved != kDragAborted && moved != 0) {
    auto dh = static_cast<int16_t>(moved & 0xFFFF);
    auto dv = static_cast<int16_t>(static_cast<uint32_t>(moved) >> 16);
    Point o = ContentOrigin(w);
    MoveWindow(window, static_cast<int16_t>(o.h + dh), static_cast<int16_t>(o.v + dv), false);
  }
  if (!commandHeld) SelectWindow(window);
}

int32_t GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect) {
  if (!IsValidWindowPtr(window) || !sizeRect) return 0;
  auto* w = reinterpret_cast<WindowPeek>(window);
  Rect content = GlobalContentRect(w);
  int16_t width = static_cast<int16_t>(content.right - content.left);
  int16_t height = static_cast<int16_t>(content.bottom - content.top);
  auto outline = [&](const Rect& r) {
    PortSwitch saver;
    DesktopPort(WM().grayRgn);
    PenMode(patXor);
    PenPat(&qd.gray);
    CallDefinition(w, wGrow, reinterpret_cast<intptr_t>(&r));
  };
  Rect current = content;
  outline(current);
  Point pt = startPt;
  bool down = true;
  while (down) {
    down = NextMouse(&pt);
    int16_t nw = Clamp(width + (pt.h - startPt.h), sizeRect->left, sizeRect->right);
    int16_t nh = Clamp(height + (pt.v - startPt.v), sizeRect->top, sizeRect->bottom);
    Rect next{content.top, content.left, static_cast<int16_t>(content.top + nh),
              static_cast<int16_t>(content.left + nw)};
    if (!EqualRect(&next, &current)) {
      outline(current);
      current = next;
      outline(current);
    }
  }
  outline(current);
  int16_t nw = static_cast<int16_t>(current.right - current.left);
  int16_t nh = static_cast<int16_t>(current.bottom - current.top);
  if (nw == width && nh == height) return 0;
  return static_cast<int32_t>((uint32_t{static_cast<uint16_t>(nh)} << 16) |
                              static_cast<uint16_t>(nw));
}

Boolean TrackGoAway(WindowPtr window, Point thePt) {
  if (!IsValidWindowPtr(window)) return false;
  return TrackFrameBox(reinterpret_cast<WindowPeek>(window), thePt, kWindowCloseBoxRgn,
                       wInGoAway);
}

Boolean TrackBox(WindowPtr window, Point thePt, int16_t partCode) {
  if (!IsValidWindowPtr(window)) return false;
  return TrackFrameBox(reinterpret_cast<WindowPeek>(window), thePt, kWindowZoomBoxRgn,
                       partCode == inZoomIn ? wInZoomIn : wInZoomOut);
}
