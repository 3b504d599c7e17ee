// The icon windows' look: their geometry (a square content with the
// window's title on a tab below it), the frame drawn around them, their
// hit test and their one region, the outline of content and tab.
#include <cstdint>

#include "foundations/messages/InterfaceHelpers.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "toolkit/windows/IconWindows.h"

namespace {

constexpr short kIconSide = 100;
constexpr short kTabGap = 4;
constexpr short kTabHeight = 15;
constexpr short kTabFont = 3;
constexpr short kTabSize = 12;
constexpr short kTabPadding = 8;

// The title's width in the tab's font, measured in the window's own port.
short TabTitleWidth(WindowPtr wind, ConstStr255Param title) {
  PortSwitch port(wind);
  const short font = wind->txFont, size = wind->txSize;
  const StyleParameter face = wind->txFace;
  TextFont(kTabFont);
  TextSize(kTabSize);
  TextFace(normal);
  const short width = StringWidth(title);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  return width;
}

Rect GlobalContent(WindowPtr wind) {
  PortSwitch port(wind);
  Point corner{wind->portRect.top, wind->portRect.left};
  LocalToGlobal(&corner);
  const Rect& r = wind->portRect;
  return Rect{corner.v, corner.h, static_cast<short>(corner.v + (r.bottom - r.top)),
              static_cast<short>(corner.h + (r.right - r.left))};
}

void OutlineRgn(WindowPtr wind, RgnHandle rgn) {
  const IconGeometry g = IconWindowGeometry(wind);
  RgnHandle tab = NewRgn();
  RectRgn(rgn, &g.content);
  RectRgn(tab, &g.tab);
  UnionRgn(rgn, tab, rgn);
  DisposeRgn(tab);
}

// The frames around the content, the tab and the title, in global
// coordinates of the current (window manager's) port.
void DrawIconFrame(WindowPtr wind) {
  const IconGeometry g = IconWindowGeometry(wind);
  const bool hilited = reinterpret_cast<WindowPeek>(wind)->hilited;
  const short outer = hilited ? 1 : 2;
  PenState pen;
  GetPenState(&pen);
  const short font = qd.thePort->txFont, size = qd.thePort->txSize;
  PenNormal();
  PenSize(2, 2);
  Rect inner = g.content;
  InsetRect(&inner, -2, -2);
  DrawImage(0, 0, &inner);
  Rect around = inner;
  InsetRect(&around, static_cast<short>(-1 - outer), static_cast<short>(-1 - outer));
  PenSize(outer, outer);
  DrawImage(0, 0, &around);

  Str255 title;
  GetWTitle(wind, title);
  EraseRect(&g.tab);
  TextFont(kTabFont);
  TextSize(kTabSize);
  RGBColor fore;
  GetForeColor(&fore);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  MoveTo(static_cast<short>(g.tab.left + 4), static_cast<short>(g.tab.bottom - 4));
  DrawString(title);
  RGBForeColor(&fore);
  DrawImage(0, 0, &g.tab);

  TextFont(font);
  TextSize(size);
  SetPenState(&pen);
}

}  // namespace

short IconContentWidth(short titleWidth) {
  return static_cast<short>(titleWidth >= kIconSide ? kIconSide + titleWidth : kIconSide);
}

IconGeometry IconWindowGeometry(WindowPtr wind) {
  IconGeometry g{};
  g.content = GlobalContent(wind);
  Str255 title;
  GetWTitle(wind, title);
  const short tabWidth = static_cast<short>(TabTitleWidth(wind, title) + kTabPadding);
  const short width = static_cast<short>(g.content.right - g.content.left);
  g.tab.top = static_cast<short>(g.content.bottom + kTabGap);
  g.tab.bottom = static_cast<short>(g.tab.top + kTabHeight);
  g.tab.left = static_cast<short>(g.content.left + (width - tabWidth) / 2);
  g.tab.right = static_cast<short>(g.tab.left + tabWidth);
  return g;
}

intptr_t IconWindowDefProc(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  if (!window) return 0;
  switch (message) {
    case wDraw:
      if (reinterpret_cast<WindowPeek>(window)->visible) DrawIconFrame(window);
      return 0;
    case wHit: {
      const Point pt = UnpackHitPoint(param);
      const IconGeometry g = IconWindowGeometry(window);
      if (!PtInRect(pt, &g.content) && !PtInRect(pt, &g.tab)) return wNoHit;
      return reinterpret_cast<WindowPeek>(window)->hilited ? wInContent : wInDrag;
    }
    case kWindowMsgGetFeatures:
      // Regions come from here; colour ports need no feature bit of ours.
      if (param) *reinterpret_cast<uint32_t*>(param) = kWindowCanGetWindowRegion;
      return 1;
    case kWindowMsgGetRegion: {
      auto* rec = reinterpret_cast<GetWindowRegionRec*>(param);
      if (rec && rec->winRgn) OutlineRgn(window, rec->winRgn);
      return noErr;
    }
    default:
      return 0;
  }
}
