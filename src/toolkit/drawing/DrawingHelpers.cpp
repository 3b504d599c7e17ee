// Window geometry, scroll bars, highlighting and grow icons.
#include "toolkit/drawing/DrawingHelpers.h"

#include <algorithm>

#include "foundations/environment/RunEnvironment.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

// Stateless helpers that work on the window, control or port they are given. Those that need a
// particular window's port switch to it for their own scope, whereas SelectBox draws in whichever
// port is current.
constexpr short kWidestVerticalBar = 16;
constexpr short kGrowIconSide = 14;

}  // namespace

void GetWindTopLeft(WindowPtr window, short* left, short* top) {
  Point pt{0, 0};
  if (window && IsWindowVisible(window)) {
    // The content region is already in global coordinates, so no port switch is needed here.
    const Rect& content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
    pt = Point{content.top, content.left};
  } else if (window) {
    PortSwitch port(window);
    LocalToGlobal(&pt);
  } else {
    LocalToGlobal(&pt);
  }
  if (left) *left = pt.h;
  if (top) *top = pt.v;
}

short HandleScrollBar(ControlHandle control, short part, short hlpp, short vlpp) {
  if (!control) return 0;
  Rect r;
  GetControlBounds(control, &r);
  const short page = r.right - r.left <= kWidestVerticalBar ? vlpp : hlpp;
  int32_t step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = -page; break;
    case inPageDown: step = page; break;
    default: break;
  }
  const short old = GetControlValue(control);
  // The sum is formed in 32 bits: 32760 plus a page of 20 gives 32780, held to 32767 instead of
  // wrapping negative.
  const int32_t wanted = std::clamp<int32_t>(int32_t{old} + step, INT16_MIN, INT16_MAX);
  SetControlValue(control, static_cast<short>(wanted));
  // The value is read back because the control holds it to its own range; a step at either end
  // therefore answers 0.
  return GetControlValue(control) != old ? 1 : 0;
}

void SelectBox(const Rect* box) {
  if (!box || !qd.thePort) return;
  // Both modes are their own inverse, which is what lets a second call restore the pixels.
  PenMode(VelmarEnv.theWorld.hasColorQD ? hilite : patXor);
  PaintRect(box);
  PenMode(patCopy);
}

void StandardGrowIcon(WindowPtr window, short on) {
  if (!window || !on) return;
  PortSwitch scope(window);
  RgnHandle clip = NewRgn();
  if (clip) {
    GetClip(clip);
    const Rect& port = window->portRect;
    // A port ending at right 300, bottom 200 gives a square from (286, 186) to that corner.
    const Rect square{static_cast<short>(port.bottom - kGrowIconSide), static_cast<short>(port.right - kGrowIconSide),
                      port.bottom, port.right};
    ClipRect(&square);
    // DrawGrowIcon also draws the scroll-bar outlines; the clip keeps them out.
    DrawGrowIcon(window);
    SetClip(clip);
    DisposeRgn(clip);
  }
}
