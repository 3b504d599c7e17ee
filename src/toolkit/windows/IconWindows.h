// Iconified windows: any window can be hidden behind a small icon window
// that shows its icon in a square and its title on a tab below; the icons
// line up along the bottom of the screen, a double-click (or Return,
// Enter, Command-Down Arrow) brings the window back, and a dragged icon's
// place is remembered for the window's next iconification.
#pragma once

#include "foundations/messages/WindowRegistry.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

struct ZYMListStruct;

// One per icon window, its reference value; from `Malloc`.
struct IconifyRecord {
  WindowProcRec rec;  // the icon window's procedures
  WindowPtr real;     // the hidden window
  SInt32 icon;        // icon family: resource file * 65536 + ID
  short moved;        // 1 when the icon stands where the user put it
  UInt32 lastHit;     // ticks of the last single click
};

// The open icon windows, one whole window pointer each, in order of
// iconification; made on first use.
extern infstr iconified;

// A remembered icon place (global content top-left) of a window.
struct WindowMemRec {
  WindowPtr real;
  short top;
  short left;
};
// The remembered places, found by `real`; made on first use.
extern ZYMListStruct* windowMemory;

// The default icon family's ID in the application's resource file, and
// the about box's, whose icon hides its extras.
constexpr short kDefaultIconFamily = 129;
constexpr short kAboutIconFamily = 2000;

// 0 for an icon window, else 1.
short CanIconifyWindow(WindowPtr wind);
// Hides `real` behind a new icon window of family `icon` (0: the default).
// When the icon window cannot be made the real window is shown again.
void IconifyWindow(WindowPtr real, SInt32 icon);
// Brings back the real window of icon window `wind` (when it is still
// open), right behind the icon in the window order, and disposes of the
// icon window.
void DeiconifyWindow(WindowPtr wind);
// Restores `real` when it is hidden behind an icon (the latest one).
void CheckWindowDeiconify(WindowPtr real);

// The icon windows' definition: draw (0), hit test (1), features (7) and
// region (8); everything else answers 0.
constexpr short kIconWindowDefID = 200;
intptr_t IconWindowDefProc(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);

// Geometry of an icon window, global: the content, the title's tab below
// it and their union, the outline.
struct IconGeometry {
  Rect content;
  Rect tab;
};
IconGeometry IconWindowGeometry(WindowPtr wind);
// The content width for a title that measures `titleWidth` pixels.
short IconContentWidth(short titleWidth);
