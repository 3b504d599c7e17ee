// A fresh desktop for each menu test: one 1024 x 768 screen, the virtual
// clock, an empty event queue, window list and menu list; menus made
// through the fixture are disposed of afterwards, and a scratch resource
// file is closed and removed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "platform/files/ForkIO.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

// A length-prefixed copy of a string (which may hold any bytes).
struct PStr {
  Str255 s;
  explicit PStr(const std::string& c) {
    const size_t n = c.size() < 255 ? c.size() : 255;  // a longer text is cut
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, c.data(), n);
  }
  operator ConstStr255Param() const { return s; }
};

inline std::string ItemText(MenuHandle menu, SInt16 item) {
  Str255 s;
  GetMenuItemText(menu, item, s);
  return std::string(reinterpret_cast<char*>(s + 1), s[0]);
}

inline SInt32 Choice(SInt16 id, SInt16 item) { return (SInt32{id} << 16) | item; }

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    ClearMenuBar();
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    ClearMenuBar();
    for (MenuHandle m : made_) DisposeMenu(m);
    if (resFile_ > 0) CloseResFile(resFile_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    ResetEventState();
    clock_test::UseRealClock();
  }

  // A menu from AppendMenu's item string.
  MenuHandle Make(SInt16 id, const std::string& title, const std::string& items = "") {
    MenuHandle m = NewMenu(id, PStr(title));
    if (!m) return nullptr;
    made_.push_back(m);
    if (!items.empty()) AppendMenu(m, PStr(items));
    return m;
  }
  MenuHandle Keep(MenuHandle m) {
    if (m) made_.push_back(m);
    return m;
  }

  // A scratch resource file holding the given resources, open and current.
  struct Res {
    ResType type;
    SInt16 id;
    std::vector<uint8_t> bytes;
  };
  void OpenResources(const std::vector<Res>& resources) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-menus-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::string path = dir_ + "/menus.rsrc";
    CreateResFilePath(path.c_str());
    resFile_ = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(resFile_, 0);
    for (const Res& r : resources) {
      Handle h = NewHandle(static_cast<Size>(r.bytes.size()));
      std::memcpy(*h, r.bytes.data(), r.bytes.size());
      AddResource(h, r.type, r.id, nullptr);
      ASSERT_EQ(ResError(), noErr);
    }
  }

  // A scripted press at `from`, moves through `path` two ticks apart, and
  // the release at the last point.
  void Drag(Point from, const std::vector<Point>& path) {
    UInt32 t = TickCount() + 1;
    input_.MouseDown(from, 0, 0);
    Point last = from;
    for (Point p : path) {
      t += 2;
      input_.MoveMouse(p, t);
      last = p;
    }
    input_.MouseUp(last, t + 2);
  }

  static ScreenImage Screen() { return ReadScreenImage(); }
  static uint32_t Pixel(int h, int v) { return Screen().At(h, v); }

  InputDriver input_;
  std::vector<MenuHandle> made_;
  std::string dir_;
  SInt16 resFile_ = 0;
};
