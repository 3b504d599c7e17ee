// A fresh desktop for each text-edit test: the default screens, the virtual
// clock, an empty event queue and clipboard, and one visible window whose
// content's top-left is at global (100, 100), current, set to the
// monospaced font at 9 points (6 pixels a character, 12-pixel lines).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard/Scrap.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/memory/Memory.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

class TextEditTest : public ::testing::Test {
 protected:
  static constexpr int16_t kOriginH = 100;
  static constexpr int16_t kOriginV = 100;
  static constexpr int16_t kCharWidth = 6;
  static constexpr int16_t kLineHeight = 12;
  // Ten characters a line, five lines.
  static constexpr Rect kBox{10, 10, 70, 70};
  // Twenty characters a line, from the same corner.
  static constexpr Rect kWide{10, 10, 70, 130};

  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    Rect r{kOriginV, kOriginH, 400, 500};
    Str255 title = {4, 'T', 'e', 'x', 't'};
    window_ = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    TextFont(kFontIDMonaco);
    TextSize(9);
    ZeroScrap();
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    for (TEHandle te : made_) TEDispose(te);
    if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
    ResetEventState();
    clock_test::UseRealClock();
  }

  TEHandle Make(const char* text, bool styled = false, Rect dest = kBox, Rect view = kBox) {
    TEHandle te = styled ? TEStyleNew(&dest, &view) : TENew(&dest, &view);
    EXPECT_NE(te, nullptr);
    if (!te) return nullptr;
    made_.push_back(te);
    TESetText(text, static_cast<int32_t>(std::strlen(text)), te);
    return te;
  }

  static std::string Text(TEHandle te) {
    return std::string(*(**te).hText, static_cast<size_t>((**te).teLength));
  }

  static std::string ClipboardText() {
    Handle h = NewHandle(0);
    int32_t len = GetScrap(h, 'TEXT', nullptr);
    std::string s = len >= 0 ? std::string(*h, static_cast<size_t>(len)) : "<none>";
    DisposeHandle(h);
    return s;
  }

  // The local point inside the left half of character `col` of line `line`
  // of a record whose text starts at kBox's top-left.
  static Point At(int col, int line = 0) {
    return Point{static_cast<int16_t>(kBox.top + line * kLineHeight + 5),
                 static_cast<int16_t>(kBox.left + col * kCharWidth + 1)};
  }

  static Point Global(Point local) {
    return Point{static_cast<int16_t>(local.v + kOriginV), static_cast<int16_t>(local.h + kOriginH)};
  }

  // Presses at `from`, moves through `path` two ticks apart, lets go at the
  // last point, and hands the press to TEClick.
  void Drag(TEHandle te, Point from, std::initializer_list<Point> path, EventModifiers mods = 0) {
    UInt32 t = TickCount();
    input_.MouseDown(Global(from), mods, t);
    UInt32 step = 0;
    Point last = from;
    for (Point p : path) {
      input_.MoveMouse(Global(p), t + 2 * ++step);
      last = p;
    }
    input_.MouseUp(Global(last), t + 2 * (step + 1));
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    TEClick(from, (e.modifiers & shiftKey) != 0, te);
    while (GetNextEvent(mUpMask, &e)) {
    }
  }

  void Click(TEHandle te, Point at, EventModifiers mods = 0) { Drag(te, at, {}, mods); }

  // Types through the event queue, as a window's key handling would.
  void Type(TEHandle te, const char* text) {
    ASSERT_TRUE(input_.TypeString(text));
    EventRecord e;
    for (int guard = 0; guard < 1000 && input_.Pending() + EventQueueLength() > 0; ++guard) {
      if (GetNextEvent(keyDownMask | autoKeyMask, &e))
        TEKey(static_cast<int16_t>(e.message & charCodeMask), te);
      else
        clock_test::AdvanceTicks(1);
    }
  }

  static bool Black(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kOriginH),
                             static_cast<int16_t>(v + kOriginV));
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }
  // Whether any pixel of the local rectangle is black.
  static bool AnyBlack(Rect r) {
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h)
        if (Black(h, v)) return true;
    return false;
  }

  WindowPtr window_ = nullptr;
  InputDriver input_;
  std::vector<TEHandle> made_;
};
