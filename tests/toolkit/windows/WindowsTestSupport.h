// A fresh desktop for the window-utility tests: one screen, the virtual
// clock, an empty event queue and window list; windows made through the
// fixture are disposed of afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

struct Title {
  Str255 s;
  explicit Title(const char* c) {
    s[0] = static_cast<unsigned char>(std::strlen(c));
    std::memcpy(s + 1, c, s[0]);
  }
  operator ConstStr255Param() const { return s; }
};

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    GetPort(&savedPort_);
  }
  void TearDown() override {
    SetPort(savedPort_);
    for (WindowPtr w : made_)
      if (IsValidWindowPtr(w)) DisposeWindow(w);
    ResetEventState();
    clock_test::UseRealClock();
  }
  WindowPtr Make(short offset = 0) {
    const Rect r{static_cast<short>(60 + offset), static_cast<short>(60 + offset), static_cast<short>(260 + offset),
                 static_cast<short>(360 + offset)};
    WindowPtr w = NewCWindow(nullptr, &r, Title("W"), true, noGrowDocProc, kFirstWindowOfClass, true, 0);
    if (w) made_.push_back(w);
    return w;
  }

  GrafPtr savedPort_ = nullptr;
  std::vector<WindowPtr> made_;
};
