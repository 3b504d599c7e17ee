// The desktop: its region (every screen less the menu bar while the bar
// shows), the port the layer draws frames, outlines and the desktop
// through, and the menu bar's height, hiding and showing.
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/windows/WindowState.h"

// The menu service draws the bar (platform/menus/MenuBar.h). A program
// that links no menu service has no menus, and the layer draws the empty
// bar itself.
void DrawMenuBar() __attribute__((weak));

namespace windows_internal {

Rect MenuBarRect() {
  GDHandle main = GetMainDevice();
  Rect screen = main ? (**main).gdRect : Rect{0, 0, 768, 1024};
  return Rect{screen.top, screen.left, static_cast<int16_t>(screen.top + kMenuBarHeight),
              screen.right};
}

// Every screen's rectangle, united.
static void ScreensRgn(RgnHandle rgn) {
  SetEmptyRgn(rgn);
  TempRgn one;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    if (!TestDeviceAttribute(gd, screenDevice)) continue;
    RectRgn(one, &(**gd).gdRect);
    UnionRgn(rgn, one, rgn);
  }
}

void ResetDesktop() {
  WindowManagerState& wm = WM();
  if (!wm.grayRgn) wm.grayRgn = NewRgn();
  if (!wm.deskShown) wm.deskShown = NewRgn();
  ScreensRgn(wm.grayRgn);
  if (wm.menuBarVisible) {
    TempRgn bar;
    Rect r = MenuBarRect();
    RectRgn(bar, &r);
    DiffRgn(wm.grayRgn, bar, wm.grayRgn);
  }
  SetEmptyRgn(wm.deskShown);
  PortSwitch saver;
  if (wm.wmgrPortOpen) CloseCPort(&wm.wmgrPort);
  OpenCPort(&wm.wmgrPort);
  wm.wmgrPortOpen = true;
}

// The desktop port draws into the main screen's pixels; after the screens
// were replaced it is opened again on the new ones.
static void KeepDesktopPortOnScreen(WindowManagerState& wm) {
  GDHandle main = GetMainDevice();
  if (!main || !(**main).gdPMap || !wm.wmgrPort.portPixMap) return;
  const PixMap& screen = **(**main).gdPMap;
  const PixMap& mine = **wm.wmgrPort.portPixMap;
  if (screen.baseAddr == mine.baseAddr && EqualRect(&screen.bounds, &mine.bounds)) return;
  CloseCPort(&wm.wmgrPort);
  OpenCPort(&wm.wmgrPort);
}

GrafPtr DesktopPort(RgnHandle clip) {
  WindowManagerState& wm = WM();
  KeepDesktopPortOnScreen(wm);
  GrafPtr port = &wm.wmgrPort;
  SetPort(port);
  PenNormal();
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  TextMode(srcOr);
  RGBColor black{0, 0, 0};
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  BackPat(&qd.white);
  if (clip) {
    SetClip(clip);
  } else {
    Rect all{kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax};
    ClipRect(&all);
  }
  return port;
}

void PaintDesktop(RgnHandle rgn) {
  WindowManagerState& wm = WM();
  if (EmptyRgn(rgn)) return;
  PortSwitch saver;
  DesktopPort(nullptr);
  if (wm.useDesktopColor) {
    RGBForeColor(&wm.desktopColor);
    PaintRgn(rgn);
  } else {
    FillRgn(rgn, &qd.gray);
  }
}

void XorOutline(RgnHandle rgn) {
  PortSwitch saver;
  DesktopPort(WM().grayRgn);
  PenMode(patXor);
  PenPat(&qd.gray);
  FrameRgn(rgn);
}

}  // namespace windows_internal

using namespace windows_internal;

void GetWMgrPort(GrafPtr* wPort) {
  if (!WM().inited) InitWindows();
  if (wPort) *wPort = &WM().wmgrPort;
}

void GetCWMgrPort(CGrafPtr* wMgrCPort) { GetWMgrPort(wMgrCPort); }

RgnHandle GetGrayRgn() {
  if (!WM().inited) InitWindows();
  return WM().grayRgn;
}

int16_t GetMBarHeight() { return WM().menuBarVisible ? kMenuBarHeight : 0; }

Boolean IsMenuBarVisible() { return WM().menuBarVisible; }

void DrawMenuBarArea() {
  WindowManagerState& wm = WM();
  if (!wm.inited || !wm.menuBarVisible) return;
  if (DrawMenuBar) {
    DrawMenuBar();
    return;
  }
  PortSwitch saver;
  DesktopPort(nullptr);
  Rect bar = MenuBarRect();
  EraseRect(&bar);
  MoveTo(bar.left, static_cast<int16_t>(bar.bottom - 1));
  LineTo(static_cast<int16_t>(bar.right - 1), static_cast<int16_t>(bar.bottom - 1));
}

void HideMenuBar() {
  WindowManagerState& wm = WM();
  if (!wm.inited) InitWindows();
  if (!wm.menuBarVisible) return;
  wm.menuBarVisible = false;
  TempRgn bar;
  Rect r = MenuBarRect();
  RectRgn(bar, &r);
  UnionRgn(wm.grayRgn, bar, wm.grayRgn);
  Compose();
}

void ShowMenuBar() {
  WindowManagerState& wm = WM();
  if (!wm.inited) InitWindows();
  if (wm.menuBarVisible) return;
  wm.menuBarVisible = true;
  TempRgn bar;
  Rect r = MenuBarRect();
  RectRgn(bar, &r);
  DiffRgn(wm.grayRgn, bar, wm.grayRgn);
  // The bar is no longer desktop: what was painted there is forgotten.
  DiffRgn(wm.deskShown, bar, wm.deskShown);
  Compose();
  DrawMenuBarArea();
}

void SetDesktopColor(const RGBColor* color) {
  WindowManagerState& wm = WM();
  if (!wm.inited) InitWindows();
  wm.useDesktopColor = color != nullptr;
  if (color) wm.desktopColor = *color;
  PaintDesktop(wm.deskShown);
}
