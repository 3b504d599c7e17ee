// Part of the screen, or a window's content, compared with a golden PNG
// beside the tests (written instead when MENTOVA_WRITE_GOLDEN is set); a
// window's is also saved into the build folder for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"

// The pixels of `area` (global coordinates), row by row; `mask` keeps only
// the bits compared.
inline ScreenImage ScreenArea(const Rect& area, uint32_t mask = 0xFFFFFFFF) {
  const ScreenImage screen = ReadScreenImage();
  ScreenImage got;
  got.width = area.right - area.left;
  got.height = area.bottom - area.top;
  for (int v = area.top; v < area.bottom; ++v)
    for (int h = area.left; h < area.right; ++h) got.pixels.push_back(screen.At(h, v) & mask);
  return got;
}

inline ScreenImage WindowImage(WindowPtr window) {
  Rect area = window->portRect;
  {
    PortSwitch port(window);
    LocalToGlobal(reinterpret_cast<Point*>(&area.top));
    LocalToGlobal(reinterpret_cast<Point*>(&area.bottom));
  }
  return ScreenArea(area);
}

inline void SaveImage(const ScreenImage& image, const std::string& path) {
  const Rect size{0, 0, static_cast<short>(image.height), static_cast<short>(image.width)};
  GWorldPtr gw = nullptr;
  ASSERT_EQ(NewGWorld(&gw, 32, &size, nullptr, nullptr, 0), noErr);
  const PixelTarget t = ResolvePixMap(GetGWorldPixMap(gw));
  for (int v = 0; v < image.height; ++v)
    for (int h = 0; h < image.width; ++h)
      SetPixelValue(t, h, v, image.pixels[static_cast<size_t>(v) * image.width + h]);
  EXPECT_EQ(SaveDevicePNG(GetGWorldDevice(gw), path.c_str()), noErr);
  DisposeGWorld(gw);
}

// `got` against the PNG at `golden`, compared under `mask`.
inline void ExpectGolden(const ScreenImage& got, const std::string& golden, uint32_t mask = 0xFFFFFFFF) {
  if (std::getenv("MENTOVA_WRITE_GOLDEN")) {
    SaveImage(got, golden);
    return;
  }
  ScreenImage want;
  ASSERT_EQ(LoadPNG(golden.c_str(), &want), noErr) << golden;
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  for (auto& px : want.pixels) px &= mask;
  EXPECT_TRUE(want.pixels == got.pixels) << golden << " differs from its golden picture";
}

// `name` is the PNG's file name in the fixtures folder and the build folder.
inline void ExpectGoldenWindow(WindowPtr window, const std::string& fixtures, const std::string& name) {
  const ScreenImage got = WindowImage(window);
  SaveImage(got, std::string(MENTOVA_BUILD_DIR) + "/" + name);
  ExpectGolden(got, fixtures + "/" + name);
}
