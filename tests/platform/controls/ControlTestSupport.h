// A fresh desktop for each control test: the default screens, the virtual
// clock, an empty event queue and one visible window whose content's
// top-left is at global (100, 100); the window's port is current.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

struct PStr {
  Str255 s;
  explicit PStr(const char* c) {
    s[0] = static_cast<unsigned char>(std::strlen(c));
    std::memcpy(s + 1, c, s[0]);
  }
  operator ConstStr255Param() const { return s; }
};

class ControlTest : public ::testing::Test {
 protected:
  static constexpr int16_t kOriginH = 100;
  static constexpr int16_t kOriginV = 100;

  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    Rect r{kOriginV, kOriginH, 400, 500};
    window_ = NewCWindow(nullptr, &r, PStr("Controls"), true, documentProc,
                         kFirstWindowOfClass, false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    if (window_ && IsValidWindowPtr(window_)) {
      KillControls(window_);
      DisposeWindow(window_);
    }
    ResetEventState();
    clock_test::UseRealClock();
  }

  // Whether the screen pixel at a point local to the window is black.
  static bool Black(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kOriginH),
                             static_cast<int16_t>(v + kOriginV));
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }

  // Presses at a local point, moves through `path` (local) two ticks apart
  // and lets go at the last point.
  void Script(Point from, std::initializer_list<Point> path) {
    UInt32 t = TickCount();
    input_.MouseDown(Global(from), 0, t);
    UInt32 step = 0;
    Point last = from;
    for (Point p : path) {
      input_.MoveMouse(Global(p), t + 2 * ++step);
      last = p;
    }
    input_.MouseUp(Global(last), t + 2 * (step + 1));
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  }

  static Point Global(Point local) {
    return Point{static_cast<int16_t>(local.v + kOriginV), static_cast<int16_t>(local.h + kOriginH)};
  }

  WindowPtr window_ = nullptr;
  InputDriver input_;
};
