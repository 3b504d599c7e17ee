// Following the mouse in a control: pressed parts hilite while the mouse is
// over them and call the action procedure on every step; a scroll bar's
// thumb is dragged as a gray outline (or live, when an action procedure is
// given). The mouse is read through the event service, one tick a step,
// so a scripted press, moves and release drive it exactly.
#include "platform/controls/Control.h"
#include "platform/controls/ControlInternal.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace controls_internal {

bool TrackStep(Point* localMouse) {
  // One tick a step, so a held part repeats once a tick under the virtual
  // clock as in real time; the release is seen as the button going up or
  // its mouse-up waiting in the queue.
  Delay(1, nullptr);
  EventRecord up;
  bool down = Button() && !EventAvail(mUpMask, &up);
  Point pt;
  GetMouse(&pt);  // in the owner's port, current for the track
  *localMouse = pt;
  return down;
}

}  // namespace controls_internal

using namespace controls_internal;

namespace {

int32_t PackDelta(int16_t dh, int16_t dv) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(dv)) << 16) |
                              static_cast<uint16_t>(dh));
}

// The mouse's offset from the start, along the allowed axis, with the
// moved rectangle's top-left kept within limit; 0 outside slop.
void ConstrainedDelta(Point start, Point now, const Rect& moved, const ThumbDragInfo& info,
                      int16_t* dh, int16_t* dv) {
  *dh = 0;
  *dv = 0;
  if (!PtInRect(now, &info.slopRect)) return;
  int32_t h = info.axis == vAxisOnly ? 0 : now.h - start.h;
  int32_t v = info.axis == hAxisOnly ? 0 : now.v - start.v;
  int32_t left = moved.left + h, top = moved.top + v;
  if (left < info.limitRect.left) left = info.limitRect.left;
  if (left > info.limitRect.right) left = info.limitRect.right;
  if (top < info.limitRect.top) top = info.limitRect.top;
  if (top > info.limitRect.bottom) top = info.limitRect.bottom;
  if (info.axis != vAxisOnly) *dh = static_cast<int16_t>(left - moved.left);
  if (info.axis != hAxisOnly) *dv = static_cast<int16_t>(top - moved.top);
}

void XorFrame(const Rect& r) {
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  PenPat(&qd.gray);
  PenMode(patXor);
  FrameRect(&r);
  SetPenState(&saved);
}

int16_t TrackThumb(ControlHandle c, int16_t part, Point startPt, ControlActionUPP action) {
  ThumbDragInfo info{};
  info.limitRect = (**c).contrlRect;
  info.slopRect = (**c).contrlRect;
  info.axis = noConstraint;
  CallDef(c, thumbCntl, reinterpret_cast<intptr_t>(&info));
  RgnHandle rgn = NewRgn();
  if (!rgn) return 0;
  CallDef(c, calcThumbRgn, reinterpret_cast<intptr_t>(rgn));
  Rect thumb = (**rgn).rgnBBox;
  DisposeRgn(rgn);

  const int16_t original = (**c).contrlValue;
  int16_t dh = 0, dv = 0;
  Rect outline = thumb;
  if (!action) XorFrame(outline);
  Point pt = startPt;
  while (TrackStep(&pt)) {
    int16_t nh, nv;
    ConstrainedDelta(startPt, pt, thumb, info, &nh, &nv);
    if (nh == dh && nv == dv) continue;
    dh = nh;
    dv = nv;
    if (action) {
      (**c).contrlValue = original;
      CallDef(c, posCntl, PackDelta(dh, dv));
      Draw1Control(c);
      action(c, part);
    } else {
      XorFrame(outline);
      outline = thumb;
      OffsetRect(&outline, dh, dv);
      XorFrame(outline);
    }
  }
  if (!action) XorFrame(outline);
  ConstrainedDelta(startPt, pt, thumb, info, &dh, &dv);
  bool released = PtInRect(pt, &info.slopRect);
  (**c).contrlValue = original;
  if (released && (dh || dv)) CallDef(c, posCntl, PackDelta(dh, dv));
  Draw1Control(c);
  return released ? part : 0;
}

}  // namespace

int16_t TrackControl(ControlHandle theControl, Point thePoint, ControlActionUPP actionProc) {
  if (!theControl) return 0;
  PortSwitch port((**theControl).contrlOwner);
  int16_t part = TestControl(theControl, thePoint);
  if (!part) return 0;
  ControlActionUPP action =
      actionProc == kControlUseActionProc ? (**theControl).contrlAction : actionProc;
  if (part >= inThumb) return TrackThumb(theControl, part, thePoint, action);

  HiliteControl(theControl, part);
  if (action) action(theControl, part);
  bool inside = true;
  Point pt = thePoint;
  while (TrackStep(&pt)) {
    bool now = TestControl(theControl, pt) == part;
    if (now != inside) {
      inside = now;
      HiliteControl(theControl, inside ? part : int16_t{kControlNoHilite});
    }
    if (inside && action) action(theControl, part);
  }
  HiliteControl(theControl, kControlNoHilite);
  return TestControl(theControl, pt) == part ? part : 0;
}

void DragControl(ControlHandle theControl, Point startPoint, const Rect* limitRect,
                 const Rect* slopRect, int16_t axis) {
  if (!theControl || !limitRect || !slopRect) return;
  PortSwitch port((**theControl).contrlOwner);
  RgnHandle rgn = NewRgn();
  if (!rgn) return;
  CallDef(theControl, calcCRgns, reinterpret_cast<intptr_t>(rgn));
  int32_t moved = DragGrayRgn(rgn, startPoint, limitRect, slopRect, axis, nullptr);
  DisposeRgn(rgn);
  if (moved == static_cast<int32_t>(0x80008000u) || moved == 0) return;
  auto dv = static_cast<int16_t>(static_cast<uint32_t>(moved) >> 16);
  auto dh = static_cast<int16_t>(moved & 0xFFFF);
  Rect r = (**theControl).contrlRect;
  MoveControl(theControl, static_cast<int16_t>(r.left + dh), static_cast<int16_t>(r.top + dv));
}
