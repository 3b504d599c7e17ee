// Helpers for the drawing tests: masks of regions and pixels as text rows,
// and off-screen worlds that clean up after themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"

// Rows joined by '\n', '#' for a pixel in the region, '.' otherwise.
inline std::string RegionMask(RgnHandle rgn, const Rect& area) {
  std::string out;
  for (int v = area.top; v < area.bottom; ++v) {
    for (int h = area.left; h < area.right; ++h)
      out += PtInRgn(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}, rgn) ? '#' : '.';
    if (v + 1 < area.bottom) out += '\n';
  }
  return out;
}

// Rows joined by '\n', '#' for a pixel that is not white.
inline std::string InkMask(const BitMap* bits, const Rect& area) {
  std::string out;
  for (int v = area.top; v < area.bottom; ++v) {
    for (int h = area.left; h < area.right; ++h) {
      RGBColor c = GetPixelRGB(bits, static_cast<int16_t>(h), static_cast<int16_t>(v));
      out += (c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) ? '.' : '#';
    }
    if (v + 1 < area.bottom) out += '\n';
  }
  return out;
}

// Joins expected rows.
inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) {
    if (!out.empty()) out += '\n';
    out += r;
  }
  return out;
}

struct ScopedRgn {
  RgnHandle rgn = NewRgn();
  ScopedRgn() = default;
  ScopedRgn(int16_t l, int16_t t, int16_t r, int16_t b) { SetRectRgn(rgn, l, t, r, b); }
  ~ScopedRgn() { DisposeRgn(rgn); }
  ScopedRgn(const ScopedRgn&) = delete;
  ScopedRgn& operator=(const ScopedRgn&) = delete;
  operator RgnHandle() const { return rgn; }
};

// An off-screen world made current for the test's life.
struct ScopedWorld {
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  QDErr err = 0;
  ScopedWorld(int16_t depth, int16_t width, int16_t height) {
    InitGraf(&qd.thePort);
    GetGWorld(&savedPort, &savedDevice);
    Rect r{0, 0, height, width};
    err = NewGWorld(&world, depth, &r, nullptr, nullptr, 0);
    if (world) SetGWorld(world, nullptr);
  }
  ~ScopedWorld() {
    SetGWorld(savedPort, savedDevice);
    if (world) DisposeGWorld(world);
  }
  ScopedWorld(const ScopedWorld&) = delete;
  ScopedWorld& operator=(const ScopedWorld&) = delete;
  const BitMap* bits() const { return &world->portBits; }
  PixMapHandle pm() const { return GetGWorldPixMap(world); }
};
