// Screen depths under rectangles, and grey for dimmed drawing.
#include "toolkit/drawing/ColorDepth.h"

#include "foundations/environment/RunEnvironment.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "toolkit/drawing/OffscreenRedraw.h"

namespace {

// Both public questions come down to a global rectangle tested against the list of screens.
// GetColorDepth turns the screen it finds into a depth, while SetColorGrayForBox asks that screen
// for a grey and falls back to a pen pattern. The latter's answer has to be kept for ResetColor,
// since the two ways are undone differently.
constexpr short kNoScreenDepth = 128;
constexpr short kFirstGreySystem = 0x0700;

// A rectangle local to the current port on the screen, also while the port
// draws into an off-screen buffer.
Rect ToScreen(const Rect& local) {
  Point tl{local.top, local.left}, br{local.bottom, local.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  // The offset is added to both corners, so the rectangle moves without changing size.
  AddPt(position_offset, &tl);
  AddPt(position_offset, &br);
  return Rect{tl.v, tl.h, br.v, br.h};
}

Rect PortRect() {
  GrafPtr port = qd.thePort;
  return port ? port->portRect : Rect{};
}

// The shallowest screen meeting `r`, or null.
GDHandle ShallowestUnder(const Rect& r) {
  GDHandle found = nullptr;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    Rect common;
    if (!SectRect(&r, &(**gd).gdRect, &common)) continue;
    // The strict comparison keeps the first screen in the list among equally deep ones.
    if (!found || GetDeviceDepth(gd) < GetDeviceDepth(found)) found = gd;
  }
  return found;
}

}  // namespace

short GetColorDepth(const Rect* box, short global, short maximum) {
  if (!VelmarEnv.theWorld.hasColorQD) return 1;
  Rect r;
  if (box) {
    r = global ? *box : ToScreen(*box);
  } else if (maximum < 0) {
    r = VelmarEnv.screen;
  } else {
    r = ToScreen(PortRect());
  }
  // Zero and negative values both go on to the shallowest screen; they differ only in the
  // rectangle chosen without a box.
  if (maximum > 0) {
    GDHandle deepest = GetMaxDevice(&r);
    return deepest ? GetDeviceDepth(deepest) : kNoScreenDepth;
  }
  GDHandle shallowest = ShallowestUnder(r);
  return shallowest ? GetDeviceDepth(shallowest) : kNoScreenDepth;
}

short SetColorGrayForBox(const Rect* box) {
  if (VelmarEnv.theWorld.hasColorQD && VelmarEnv.theWorld.systemVersion >= kFirstGreySystem) {
    GDHandle gd = ShallowestUnder(ToScreen(box ? *box : PortRect()));
    // A rectangle off every screen still gets a grey, judged by the first device in the list.
    if (!gd) gd = GetDeviceList();
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor grey{0, 0, 0};
    if (gd && GetGray(gd, &white, &grey)) {
      RGBForeColor(&grey);
      return 1;
    }
  }
  PenPat(&patterns::kGray);
  return 0;
}

// Goes back to black, not to whatever colour or pattern was set before the dimming.
void ResetColor(short wasReal) {
  if (wasReal)
    ForeColor(blackColor);
  else
    PenPat(&patterns::kBlack);
}
