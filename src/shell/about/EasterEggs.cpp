// The logo full-screen, the scattered icons and the tiled screen.
#include "shell/about/EasterEggs.h"

#include <cstdint>

#include "foundations/messages/InterfaceHelpers.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/Random.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/Cursor.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/graphics/icons/Icons.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/about/AboutBox.h"
#include "shell/about/EggScreen.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Three shows share one frame: open the screen window, draw, wait for the user, close the window,
// then call EndShow. They differ in who waits: DoEasterEgg leaves drawing and waiting to
// DoAboutZYM, EasterEgg2 draws until a key is down, and DoAboutEasterEggs draws a finished pattern
// and then polls. If the window cannot be made, each returns before hiding or changing anything on
// the screen.
constexpr short kScatterIcon = 128;
constexpr short kTileIcon = 2001;
constexpr short kIcon = 32;
constexpr int kScatteredPerTick = 8;  // icons plotted between two looks at the keys

// ((r + 32768) x (extent + 32)) div 65536 - 32: anywhere from hanging over
// the leading edge to hanging over the trailing one.
short ScatterPlace(short extent) {
  const int32_t r = Random();
  // For an extent of 640 the results run from -32, just out of view, through 304 at r = 0, to 639.
  return static_cast<short>((r + 32768) * (int32_t{extent} + kIcon) / 65536 - kIcon);
}

short ScreenDepth() { return GetDeviceDepth(GetMainDevice()); }

}  // namespace

void DoEasterEgg() {
  WindowPtr window = eggs::OpenEggWindow();
  if (!window) return;
  HideMenuBar();
  EraseRect(&window->portRect);
  HideCursor();
  // Does not return until the logo's show is over, so the cursor and menu bar stay hidden
  // throughout.
  DoAboutZYM(window, 0);
  ShowCursor();
  ShowMenuBar();
  eggs::CloseEggWindow(window);
  eggs::EndShow();
}

void EasterEgg2() {
  // Otherwise a key still held from starting the show would end it at once.
  eggs::WaitForKeysUp();
  WindowPtr window = eggs::OpenEggWindow();
  if (!window) return;
  const Rect screen = window->portRect;
  const short width = static_cast<short>(screen.right - screen.left);
  const short height = static_cast<short>(screen.bottom - screen.top);
  CIconHandle icon = GetCIcon(kScatterIcon);
  while (!eggs::AnyKeyDown()) {
    // Without the icon nothing is plotted, but the window still waits for a key.
    for (int i = 0; i < kScatteredPerTick && icon; ++i) {
      const short left = static_cast<short>(screen.left + ScatterPlace(width));
      const short top = static_cast<short>(screen.top + ScatterPlace(height));
      const Rect box{top, left, static_cast<short>(top + kIcon), static_cast<short>(left + kIcon)};
      PlotCIcon(&box, icon);
    }
    Delay(1, nullptr);
  }
  if (icon) DisposeCIcon(icon);
  eggs::CloseEggWindow(window);
  eggs::EndShow();
}

void DoAboutEasterEggs() {
  GrafPtr savePort = nullptr;
  GetPort(&savePort);
  WindowPtr window = eggs::OpenEggWindow();
  if (!window) return;
  RgnHandle saveClip = NewRgn();
  // Taken after the window opened, so this is the egg window's own clip, and it must be put back
  // while that port is current.
  GetClip(saveClip);
  Rect screen = VelmarEnv.screen;
  if (EmptyRect(&screen)) screen = window->portRect;
  ClipRect(&screen);
  HideCursor();
  BackColor(blackColor);
  // At 1 or 2 bits a pixel the icons are white on the black ground, from 3 bits up red.
  ForeColor(ScreenDepth() < 3 ? whiteColor : redColor);
  EraseRect(&screen);
  Handle icon = GetIcon(kTileIcon);
  // Each pass moves the rows 4 pixels right, wrapping after 8: the top row starts at -16 in pass 0
  // and at 12 in pass 7.
  for (int pass = 0; pass < 8 && icon; ++pass) {
    int pair = 0;
    for (int top = screen.top; top < screen.bottom; top += 2 * kIcon, ++pair) {
      Rect box;
      // Rightwards from 4 x ((p + 2k) mod 8) - 16 past the left edge.
      for (int left = screen.left + 4 * ((pass + 2 * pair) % 8) - 16; left < screen.right; left += kIcon) {
        box = Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(top + kIcon),
                   static_cast<short>(left + kIcon)};
        PlotIcon(&box, icon);
      }
      // Back leftwards, a row lower and 4 pixels further right.
      for (int left = box.left + 4; left > screen.left - kIcon; left -= kIcon) {
        const Rect below{static_cast<short>(top + kIcon), static_cast<short>(left), static_cast<short>(top + 2 * kIcon),
                         static_cast<short>(left + kIcon)};
        PlotIcon(&below, icon);
      }
    }
  }
  while (!QuickCheckForAction()) Delay(1, nullptr);
  // Colours belong to the current port, so they are reset before SetPort leaves it.
  ForeColor(blackColor);
  BackColor(whiteColor);
  ShowCursor();
  FlushEvents(everyEvent, 0);
  SetClip(saveClip);
  DisposeRgn(saveClip);
  SetPort(savePort);
  eggs::CloseEggWindow(window);
  eggs::EndShow();
}
