// A fresh desktop for each text-engine test: the default screens, the
// virtual clock, an empty event queue, the machine described from the
// system, and one visible colour window whose content's top-left is at
// global (100, 100), current, in the monospaced font at 9 points (6 pixels
// a character, 12-pixel lines). Records made through the fixture are
// disposed of afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/memory/Memory.h"
#include "platform/screen/Screen.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/text/MTEInternal.h"
#include "toolkit/text/MentovaTextEdit.h"

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}

class TextEngineTest : public ::testing::Test {
 protected:
  static constexpr int16_t kOriginH = 100;
  static constexpr int16_t kOriginV = 100;
  static constexpr int16_t kCharWidth = 6;
  static constexpr int16_t kLineHeight = 12;
  // Five lines of a view 60 wide: wrapping at 54 pixels, nine characters.
  static constexpr Rect kBox{10, 10, 70, 70};
  // A view 66 wide: wrapping at 60 pixels, ten characters.
  static constexpr Rect kTen{10, 10, 70, 76};
  // Twenty lines of 40 characters.
  static constexpr Rect kTall{10, 10, 250, 256};

  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    savedEnv_ = VelmarEnv;
    FillVelmarEnvFromSystem();
    Rect r{kOriginV, kOriginH, 400, 500};
    Str255 title = {4, 'T', 'e', 'x', 't'};
    window_ = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    TextFont(kFontIDMonaco);
    TextSize(9);
    // No click of an earlier test counts towards a double click.
    clock_test::AdvanceTicks(600);
    mteClickState = MTEClickState{0, false, false};
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-textengine-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    for (MTEHandle h : made_)
      if (HandleIsMTE(reinterpret_cast<Handle>(h))) MTEDispose(h);
    if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
    VelmarEnv = savedEnv_;
    ResetEventState();
    clock_test::UseRealClock();
    std::filesystem::remove_all(dir_);
  }

  // A record in the window with `text`, CR-only unless `crOnly` is false;
  // `dest` and `view` as MTENew takes them.
  MTEHandle Make(const std::string& text, bool crOnly = true, Rect dest = kBox, Rect view = kBox) {
    MTEHandle h = MTENew(&dest, &view);
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    made_.push_back(h);
    MTESetNewline(h, crOnly ? 1 : 0);
    MTESetText(text.data(), static_cast<int32_t>(text.size()), h);
    return h;
  }

  static std::string Text(MTEHandle h) {
    return std::string(*MTEGetText(h), static_cast<size_t>(MTELength(h)));
  }

  static std::vector<int32_t> Starts(MTEHandle h) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i <= MTENLines(h); ++i) v.push_back(MTELineStarts(h, i));
    return v;
  }

  // The line table a full layout gives the record's text now.
  static std::vector<int32_t> Relaid(MTEHandle h) {
    MTECalText(h);
    return Starts(h);
  }

  // A local point at the caret position before character `col` of line
  // `line` of a record made at kBox's corner (its text starts 3 pixels in).
  static Point At(int col, int line = 0, const Rect& box = kBox) {
    return Point{static_cast<int16_t>(box.top + line * kLineHeight + 5),
                 static_cast<int16_t>(box.left + 3 + col * kCharWidth)};
  }

  static Point Global(Point local) {
    return Point{static_cast<int16_t>(local.v + kOriginV), static_cast<int16_t>(local.h + kOriginH)};
  }

  // Presses at `from`, moves through `path` two ticks apart, lets go at the
  // last point, and hands the press to MTEClick.
  void Drag(MTEHandle h, Point from, std::initializer_list<Point> path, EventModifiers mods = 0) {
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
    MTEClick(from, (e.modifiers & shiftKey) != 0, h);
    while (GetNextEvent(mUpMask, &e)) {
    }
  }

  void Click(MTEHandle h, Point at, EventModifiers mods = 0) { Drag(h, at, {}, mods); }

  // Lets the double-click time pass, so the next click is a single one.
  static void Pause() { clock_test::AdvanceTicks(GetDblTime() + 1); }

  static bool Black(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kOriginH),
                             static_cast<int16_t>(v + kOriginV));
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }

  // The screen's pixels inside a local rectangle of the window.
  static std::vector<uint32_t> Pixels(const Rect& local) {
    const ScreenImage img = ReadScreenImage();
    std::vector<uint32_t> out;
    for (int v = local.top; v < local.bottom; ++v)
      for (int h = local.left; h < local.right; ++h) out.push_back(img.At(h + kOriginH, v + kOriginV));
    return out;
  }

  // The screen saved as a PNG and read back, cut to a local rectangle.
  std::vector<uint32_t> Snapshot(const Rect& local) {
    const std::string path = dir_ + "/shot" + std::to_string(shots_++) + ".png";
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr);
    ScreenImage img;
    EXPECT_EQ(LoadPNG(path.c_str(), &img), noErr);
    std::vector<uint32_t> out;
    if (img.width == 0) return out;
    for (int v = local.top; v < local.bottom; ++v)
      for (int h = local.left; h < local.right; ++h)
        out.push_back(img.At(h + kOriginH, v + kOriginV) & 0xFFFFFF);
    return out;
  }

  // The rows (local v) of a rectangle whose pixels differ between two
  // pictures of it.
  static std::vector<int> ChangedRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                      const Rect& local) {
    std::vector<int> rows;
    const int width = local.right - local.left;
    for (int v = local.top; v < local.bottom; ++v) {
      const size_t row = static_cast<size_t>(v - local.top) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x)
        if (a[row + static_cast<size_t>(x)] != b[row + static_cast<size_t>(x)]) {
          rows.push_back(v);
          break;
        }
    }
    return rows;
  }

  // Paints the window's whole content black, so that what a call draws
  // afterwards shows against what it leaves alone.
  void Blacken() {
    Rect all = window_->portRect;
    PaintRect(&all);
  }

  VelmarEnvType savedEnv_{};
  WindowPtr window_ = nullptr;
  InputDriver input_;
  std::vector<MTEHandle> made_;
  std::string dir_;
  int shots_ = 0;
};
