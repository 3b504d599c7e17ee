// Splitting a screen target over the screens, and noting what was drawn
// on them in global coordinates.
#include "platform/graphics/pixels/ScreenTargets.h"

#include <cstdint>

#include "platform/graphics/pixels/DrawnArea.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"

namespace {

// Finds which screen a target's pixels belong to and carries coordinates between that target and
// the screens. A target counts as a screen's when base, row bytes and depth all match a device's
// pixel map. DrawTargets and ReadTarget then shift the other screens by the gap between the
// target's bounds and its home screen's, while NoteDrawn works from the pixel address, so it also
// handles a target that starts inside a screen. Nothing is kept between calls; the device list is
// walked afresh.
int64_t Area(const Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// The screen whose pixels `t` starts at, with the same layout.
GDHandle ScreenOf(const PixelTarget& t) {
  if (!t.base) return nullptr;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    const PixelTarget d = ResolvePixMap((**gd).gdPMap);
    if (d.base == t.base && d.rowBytes == t.rowBytes && d.depth == t.depth) return gd;
  }
  return nullptr;
}

// Screen `gd` as a target in the coordinates of `t`, which starts at the
// pixels of screen `home`; false when it falls off the plane.
bool Placed(const PixelTarget& t, GDHandle home, GDHandle gd, PixelTarget* out) {
  const Rect& h = (**(**home).gdPMap).bounds;
  // With the home screen at left 0 and `t` at left -100, dh is -100, so a second screen at left
  // 640 is placed at 540.
  const int32_t dh = t.bounds.left - h.left, dv = t.bounds.top - h.top;
  *out = ResolvePixMap((**gd).gdPMap);
  const Rect& b = out->bounds;
  const int32_t top = b.top + dv, left = b.left + dh, bottom = b.bottom + dv, right = b.right + dh;
  // The test comes before the narrowing to 16 bits, which could otherwise wrap. On false, `out`
  // already holds the screen with unshifted bounds and must not be used.
  if (top < kPlaneMin || left < kPlaneMin || bottom > kPlaneMax || right > kPlaneMax) return false;
  out->bounds = Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                     static_cast<int16_t>(right)};
  return true;
}

}  // namespace

DrawTargetSet DrawTargets(const PixelTarget& t) {
  DrawTargetSet set;
  GDHandle home = ScreenOf(t);
  if (!home) {
    set.Add(t);
    return set;
  }
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    if (gd == home) {
      // The home screen goes in as `t` itself, which keeps the caller's bounds and skips the
      // attribute test.
      set.Add(t);
      continue;
    }
    if (!TestDeviceAttribute(gd, screenDevice)) continue;
    PixelTarget placed;
    if (Placed(t, home, gd, &placed) && placed.base) set.Add(placed);
  }
  return set;
}

PixelTarget ReadTarget(const PixelTarget& t, const Rect& area) {
  Rect inside;
  // An area wholly inside `t` needs no search of the devices.
  if (SectRect(&area, &t.bounds, &inside) && EqualRect(&inside, &area)) return t;
  GDHandle home = ScreenOf(t);
  if (!home) return t;
  PixelTarget best = t;
  int64_t bestArea = SectRect(&area, &t.bounds, &inside) ? Area(inside) : 0;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    PixelTarget placed;
    if (gd == home || !TestDeviceAttribute(gd, screenDevice) || !Placed(t, home, gd, &placed) || !placed.base)
      continue;
    // The comparison is strict, so on a tie the earlier choice stays, starting with `t`.
    if (SectRect(&area, &placed.bounds, &inside) && Area(inside) > bestArea) {
      best = placed;
      bestArea = Area(inside);
    }
  }
  return best;
}

void NoteDrawn(const PixelTarget& t, const Rect& area) {
  if (!t.base || t.rowBytes <= 0 || t.depth <= 0) return;
  Rect r;
  if (!SectRect(&area, &t.bounds, &r)) return;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    const PixelTarget d = ResolvePixMap((**gd).gdPMap);
    if (!d.base || d.rowBytes <= 0) continue;
    const size_t size = static_cast<size_t>(d.rowBytes) * static_cast<size_t>(d.bounds.bottom - d.bounds.top);
    if (t.base < d.base || t.base >= d.base + size) continue;
    // Where the target's first pixel lies on the screen, globally.
    const size_t offset = static_cast<size_t>(t.base - d.base);
    const int32_t row = static_cast<int32_t>(offset / static_cast<size_t>(d.rowBytes));
    // At depth 8 and 1024 bytes a row, offset 2058 gives row 2 and column 10; at depth 1 each byte
    // counts for 8 columns.
    const int32_t col = static_cast<int32_t>((offset % static_cast<size_t>(d.rowBytes)) * 8 /
                                             static_cast<size_t>(d.depth));
    const int32_t dh = d.bounds.left + col - t.bounds.left;
    const int32_t dv = d.bounds.top + row - t.bounds.top;
    Rect global{PinToPlane(r.top + dv), PinToPlane(r.left + dh), PinToPlane(r.bottom + dv),
                PinToPlane(r.right + dh)};
    Rect on;
    if (SectRect(&global, &d.bounds, &on)) NoteScreenDrawn(on);
    // The first device holding the base address settles the search, even when nothing was noted.
    return;
  }
}
