// The per-window record of pixels drawn as palette entries on direct
// screens, and picture drawing through a colour hook.
#include "platform/graphics/pixels/AnimatedPixels.h"

#include <map>
#include <vector>

#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/Palette.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/screen/Screen.h"

namespace {

// One drawn area, in the window's local coordinates: the entry of each
// pixel, -1 for none.
struct Plane {
  Rect area;
  // Row by row without gaps: the pixel at (v, h) sits at (v - area.top) * width + (h - area.left),
  // so the width of area must not change once the vector is filled.
  std::vector<int16_t> entry;
};

// A pixel is held by at most one plane, because each newly remembered drawing first clears its
// rectangle from the older planes.
struct WindowPixels {
  std::vector<Plane> planes;
  // Indexed by palette entry and shared by all planes. Recompositing compares against it, both to
  // find changed entries and to tell whether a pixel still shows what was painted.
  std::vector<RGBColor> shown;  // each entry's colour when its pixels were last painted
};

std::map<WindowPtr, WindowPixels>& Windows() {
  static std::map<WindowPtr, WindowPixels> m;
  return m;
}

// A snapshot by value, so that the colours before and after an animation can be compared.
std::vector<RGBColor> EntryColors(PaletteHandle palette) {
  std::vector<RGBColor> out(static_cast<size_t>(GetPaletteEntries(palette)));
  for (size_t i = 0; i < out.size(); ++i) GetEntryColor(palette, static_cast<int16_t>(i), &out[i]);
  return out;
}

// pt is in the port's local coordinates. A missing region sets no limit.
bool Visible(GrafPtr port, Point pt) {
  return (!port->visRgn || PtInRgn(pt, port->visRgn)) && (!port->clipRgn || PtInRgn(pt, port->clipRgn));
}

Rect GlobalOf(GrafPtr port, const Rect& local) {
  Rect r = local;
  // Subtracting the top left of the pixel map's bounds turns local into global coordinates: with
  // bounds.left at -100, a local left of 10 becomes 110.
  const Rect& b = (**port->portPixMap).bounds;
  OffsetRect(&r, static_cast<int16_t>(-b.left), static_cast<int16_t>(-b.top));
  return r;
}

// The picture drawn into a 32-bit world over `background`.
std::vector<uint32_t> Render(PicHandle pic, int16_t width, int16_t height, const RGBColor& background) {
  // Left empty when the world can't be made, which the caller takes as failure.
  std::vector<uint32_t> out;
  const Rect bounds{0, 0, height, width};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return out;
  {
    // The caller's port comes back before the world goes.
    GWorldSwitch into(world);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    RGBBackColor(&background);
    EraseRect(&bounds);
    DrawPicture(pic, &bounds);
    // The target points into the world's pixels, so they are copied to out before DisposeGWorld.
    const PixelTarget t = ResolvePixMap(GetGWorldPixMap(world));
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int16_t v = 0; v < height; ++v)
      for (int16_t h = 0; h < width; ++h) out[static_cast<size_t>(v) * width + h] = GetPixelValue(t, h, v);
  }
  DisposeGWorld(world);
  return out;
}

}  // namespace

void DrawPictureWithColorHook(PicHandle pic, const Rect* dst, PictColorHook hook) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!pic || !dst || !port) return;
  // Without a hook, or on a port that doesn't draw into a pixel map, there are no entries to
  // record and the plain drawing is enough.
  if (!hook || !DrawsIntoPixMap(port)) {
    DrawPicture(pic, dst);
    return;
  }
  const auto width = static_cast<int16_t>(dst->right - dst->left);
  const auto height = static_cast<int16_t>(dst->bottom - dst->top);
  // Catches empty and inverted rectangles, and also spans above 32767, which turn negative in the
  // casts above.
  if (width <= 0 || height <= 0) return;
  // What the picture paints is what comes out the same over black and over white.
  const std::vector<uint32_t> overBlack = Render(pic, width, height, RGBColor{0, 0, 0});
  const std::vector<uint32_t> overWhite = Render(pic, width, height, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  if (overBlack.empty() || overWhite.empty()) return;

  auto window = reinterpret_cast<WindowPtr>(port);
  PaletteHandle palette = GetPalette(window);
  const std::vector<RGBColor> colors = EntryColors(palette);
  const PixelTarget t = ResolvePixMap(port->portPixMap);
  // Only the depth is filled in: this target serves to decode the 32-bit values Render returned,
  // not to reach any memory.
  PixelTarget world{};
  world.depth = 32;
  const bool direct = t.depth > 8;
  Plane plane{*dst, std::vector<int16_t>(overBlack.size(), -1)};
  bool remembered = false;
  for (int16_t v = 0; v < height; ++v) {
    for (int16_t h = 0; h < width; ++h) {
      const size_t k = static_cast<size_t>(v) * width + h;
      // A pixel the picture left alone is black in one rendering and white in the other. One that
      // let part of the background through differs too and is not drawn.
      if (overBlack[k] != overWhite[k]) continue;
      const Point pt{static_cast<int16_t>(dst->top + v), static_cast<int16_t>(dst->left + h)};
      if (!Visible(port, pt)) continue;
      RGBColor c = PixelValueToRGB(world, overBlack[k]);
      SInt32 index = -1;
      // An index outside the palette counts as no answer, so the pixel is drawn in c as a plain
      // colour.
      const bool asEntry = hook(&c, &index) && index >= 0 && static_cast<size_t>(index) < colors.size();
      if (asEntry && !direct) {
        // The pixel holds the entry's own screen index, so a later change of the colour table
        // shows by itself and nothing needs remembering.
        const int16_t screenIndex = GetPaletteScreenIndex(window, static_cast<int16_t>(index));
        SetPixelValue(t, pt.h, pt.v, static_cast<uint32_t>(screenIndex));
        continue;
      }
      if (asEntry) {
        // The entry's own colour replaces the hook's, as recompositing later expects to find
        // exactly that colour in the pixel.
        c = colors[static_cast<size_t>(index)];
        plane.entry[k] = static_cast<int16_t>(index);
        remembered = true;
      }
      SetPixelValue(t, pt.h, pt.v, RGBToPixelValue(t, c));
    }
  }
  // If nothing was remembered, older planes stay as they are. Their covered pixels drop out at the
  // next recomposite, when their values no longer match.
  if (direct && remembered) {
    WindowPixels& mine = Windows()[window];
    // The new drawing covers whatever was remembered under it.
    for (Plane& old : mine.planes) {
      const int oldWidth = old.area.right - old.area.left;
      for (int16_t v = old.area.top; v < old.area.bottom; ++v)
        for (int16_t h = old.area.left; h < old.area.right; ++h)
          if (PtInRect(Point{v, h}, dst))
            old.entry[static_cast<size_t>(v - old.area.top) * oldWidth + (h - old.area.left)] = -1;
    }
    // Added after the clearing loop, which would otherwise wipe the new plane too.
    mine.planes.push_back(std::move(plane));
    mine.shown = colors;
  }
  const Rect global = GlobalOf(port, *dst);
  FlushScreenRect(&global);
}

void RecompositeAnimatedPixels(WindowPtr window) {
  const auto it = Windows().find(window);
  if (it == Windows().end() || !window || !window->portPixMap) return;
  WindowPixels& mine = it->second;
  const std::vector<RGBColor> now = EntryColors(GetPalette(window));
  const PixelTarget t = ResolvePixMap(window->portPixMap);
  if (t.depth <= 8) return;
  for (Plane& plane : mine.planes) {
    const int width = plane.area.right - plane.area.left;
    bool changed = false;
    for (size_t k = 0; k < plane.entry.size(); ++k) {
      const int16_t e = plane.entry[k];
      if (e < 0) continue;
      const auto i = static_cast<size_t>(e);
      // The palette has become shorter than when the pixel was drawn, so its entry has no colour
      // to follow.
      if (i >= now.size() || i >= mine.shown.size()) {
        plane.entry[k] = -1;
        continue;
      }
      if (now[i] == mine.shown[i]) continue;
      // The inverse of the plane's indexing: with area.left 10 and a width of 4, k = 6 is one row
      // down and two across, at h = 12.
      const Point pt{static_cast<int16_t>(plane.area.top + static_cast<int>(k) / width),
                     static_cast<int16_t>(plane.area.left + static_cast<int>(k) % width)};
      if (window->visRgn && !PtInRgn(pt, window->visRgn)) continue;  // the update will draw it
      // Compared as pixel values, since a 16-bit screen keeps fewer bits than the RGB colour and
      // reading back would not give the same RGB.
      if (GetPixelValue(t, pt.h, pt.v) != RGBToPixelValue(t, mine.shown[i])) {
        plane.entry[k] = -1;  // drawn over
        continue;
      }
      SetPixelValue(t, pt.h, pt.v, RGBToPixelValue(t, now[i]));
      changed = true;
    }
    if (changed) {
      const Rect global = GlobalOf(window, plane.area);
      FlushScreenRect(&global);
    }
  }
  // Done after all planes, because each of them is compared with the old colours.
  mine.shown = now;
}

void ForgetAnimatedPixels(WindowPtr window) { Windows().erase(window); }

// Counts live entries, not plane sizes; a window without a record gives 0.
size_t CountAnimatedPixels(WindowPtr window) {
  const auto it = Windows().find(window);
  if (it == Windows().end()) return 0;
  size_t n = 0;
  for (const Plane& p : it->second.planes)
    for (int16_t e : p.entry) n += e >= 0;
  return n;
}
