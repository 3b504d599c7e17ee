// Centring dialogs and restoring remembered window rectangles.
#include "toolkit/dialogs/WindowPosition.h"

#include "foundations/environment/RunEnvironment.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/AvailableArea.h"
#include "platform/windows/Window.h"

namespace {

// A window whose top is this close to the screen's top would hide its
// title bar under the menu bar.
constexpr short kTopMargin = 10;

Rect GlobalContent(WindowPtr wind) {
  Rect r{};
  GetWindowBounds(wind, kWindowContentRgn, &r);
  return r;
}

}  // namespace

void CenterDial(DialogPtr dial, short forLR, short forTB) {
  if (!dial) return;
  Rect area{};
  GetAvailableWindowPositioningBounds(nullptr, &area);
  const Rect& port = dial->portRect;
  // Half of each extent, so the fractions truncate toward zero as one.
  if (forLR == -1 || forLR < area.left)
    forLR = static_cast<short>(((area.right - area.left) - (port.right - port.left)) / 2);
  if (forTB == -1 || forTB < area.top)
    forTB = static_cast<short>(((area.bottom - area.top) - (port.bottom - port.top)) / 2);
  MoveWindow(dial, forLR, forTB, false);
}

short InStandardState(WindowPtr wind) {
  if (!wind || !GetWindowZoomFlag(wind)) return 0;
  Rect standard{};
  GetWindowStandardState(wind, &standard);
  const Rect now = GlobalContent(wind);
  return !EmptyRect(&standard) && EqualRect(&standard, &now) ? 1 : 0;
}

void GetWindowPosition(WindowPtr wind, Rect* box, short* zoomed) {
  if (!wind) return;
  const short standard = InStandardState(wind);
  if (box) {
    // Unzoomed, the window's own rectangle is its user state; the one kept
    // for zooming back is only brought up to date by zooming.
    if (standard)
      GetWindowUserState(wind, box);
    else
      *box = GlobalContent(wind);
  }
  if (zoomed) *zoomed = standard;
}

void SetWindowPosition(WindowPtr wind, short left, short top, short width, short height, short zoomIt) {
  if (!wind) return;
  const Rect& screen = VelmarEnv.screen;
  const bool usable = left < screen.right && top < screen.bottom && left + width > screen.left &&
                      top > screen.top + kTopMargin;
  if (!usable) {
    CenterDial(wind, -1, -1);
    return;
  }
  if (!zoomIt) {
    MoveWindow(wind, left, top, false);
    SizeWindow(wind, width, height, true);
    return;
  }
  const Rect& port = wind->portRect;
  if (width <= 0) width = static_cast<short>(port.right - port.left);
  if (height <= 0) height = static_cast<short>(port.bottom - port.top);
  const Rect user{top, left, static_cast<short>(top + height), static_cast<short>(left + width)};
  ZoomWindow(wind, inZoomOut, false);
  // Zooming out keeps the place it left as the user state: un-zooming
  // must return to the remembered rectangle instead.
  SetWindowUserState(wind, &user);
}
