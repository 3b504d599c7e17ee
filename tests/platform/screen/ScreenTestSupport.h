// Helpers for the screen tests: small virtual screens, a colour port on
// the main screen, and an independent PNG decoder (netpbm's pngtopnm run
// as a subprocess) to read saved screens back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"

// Screens of the given layout for the test's life, a colour port on the
// main one current.
struct ScreenFixture {
  CGrafPort port{};
  GrafPtr saved = nullptr;
  explicit ScreenFixture(const std::vector<VirtualScreen>& screens) {
    InitGraf(&qd.thePort);
    SetVirtualScreens(screens);
    GetPort(&saved);
    OpenCPort(&port);
    SetPort(&port);
  }
  ~ScreenFixture() {
    SetPort(saved);
    CloseCPort(&port);
    StopScreen();
    SetVirtualScreens(DefaultVirtualScreens());
  }
  ScreenFixture(const ScreenFixture&) = delete;
  ScreenFixture& operator=(const ScreenFixture&) = delete;
};

inline std::string TempPath(const std::string& name) {
  return std::string(MENTOVA_BUILD_DIR) + "/screen_test_" + std::to_string(::getpid()) + "_" + name;
}

// Decodes a PNG with pngtopnm; false when the tool is missing or fails.
inline bool DecodeWithPngtopnm(const std::string& png, ScreenImage* out) {
  const std::string cmd = "pngtopnm '" + png + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) data.append(buf, n);
  if (::pclose(p) != 0) return false;
  // P6 <width> <height> <maxval> <one whitespace> <bytes>
  int width = 0, height = 0, maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3 ||
      maxval != 255)
    return false;
  const size_t start = static_cast<size_t>(used) + 1;
  if (data.size() < start + static_cast<size_t>(width) * height * 3) return false;
  out->width = width;
  out->height = height;
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t k = 0; k < out->pixels.size(); ++k) {
    const auto* b = reinterpret_cast<const uint8_t*>(data.data() + start + 3 * k);
    out->pixels[k] = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
  }
  return true;
}
