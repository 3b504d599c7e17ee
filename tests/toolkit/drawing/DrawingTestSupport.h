// A fresh desktop for each drawing test: screens as the test asks (one
// 1024 x 768 screen at 32 bits by default), the virtual clock, an empty
// event queue, window list and menu list, and the machine described as a
// colour one with its main screen. Windows, dialogs, worlds and menus made
// through the fixture are disposed of afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/OffscreenRedraw.h"
#include "toolkit/drawing/WindowRedraw.h"

// A length-prefixed copy of a string (any bytes).
struct PStr {
  Str255 s;
  explicit PStr(const std::string& c) {
    const size_t n = c.size() < 255 ? c.size() : 255;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, c.data(), n);
  }
  operator ConstStr255Param() const { return s; }
  std::string str() const { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}
inline std::ostream& operator<<(std::ostream& os, const RGBColor& c) {
  return os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}

// The screen's pixels inside a global rectangle, row after row.
inline std::vector<uint32_t> ScreenPixels(const Rect& global) {
  const ScreenImage img = ReadScreenImage();
  std::vector<uint32_t> out;
  for (int v = global.top; v < global.bottom; ++v)
    for (int h = global.left; h < global.right; ++h) out.push_back(img.At(h, v));
  return out;
}

// A local rectangle of the current port in global coordinates.
inline Rect GlobalOf(const Rect& local) {
  Point tl{local.top, local.left}, br{local.bottom, local.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  return Rect{tl.v, tl.h, br.v, br.h};
}

// Whether two regions hold the same pixels.
inline bool SameRegion(RgnHandle a, RgnHandle b) { return EqualRgn(a, b); }

// The current port's clip as a rectangle region check.
inline bool ClipIs(const Rect& r) {
  RgnHandle want = NewRgn();
  RectRgn(want, &r);
  const bool same = EqualRgn(want, qd.thePort->clipRgn);
  DisposeRgn(want);
  return same;
}

// A dialog item list of user items, in the template format.
class UserItems {
 public:
  void Add(Rect r) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(0);
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
      bytes_.push_back(static_cast<uint8_t>(v >> 8));
      bytes_.push_back(static_cast<uint8_t>(v));
    }
    bytes_.push_back(0);  // user item, enabled
    bytes_.push_back(0);  // no data
    ++count_;
  }
  Handle Make() const {
    Handle h = NewHandle(static_cast<Size>(bytes_.size() + 2));
    (*h)[0] = static_cast<char>((count_ - 1) >> 8);
    (*h)[1] = static_cast<char>(count_ - 1);
    std::memcpy(*h + 2, bytes_.data(), bytes_.size());
    return h;
  }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    UseScreens(DefaultVirtualScreens());
    ClearMenuBar();
    savedEnv_ = VelmarEnv;
    GetPort(&savedPort_);
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    while (redrawLevel > 0) OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
    while (g_RgnIndex > 0) EndWindowRedraw(0);
    SetPort(savedPort_);
    for (GWorldPtr w : worlds_) DisposeGWorld(w);
    worlds_.clear();
    DisposeWindows();
    ClearMenuBar();
    for (MenuHandle m : menus_) DisposeMenu(m);
    VelmarEnv = savedEnv_;
    memoryShortageFlag = 0;
    ResetEventState();
    clock_test::UseRealClock();
  }

  void DisposeWindows() {
    SetPort(savedPort_);
    for (WindowPtr w : windows_)
      if (IsValidWindowPtr(w)) DisposeWindow(w);
    for (DialogPtr d : dialogs_)
      if (IsValidWindowPtr(d)) DisposeDialog(d);
    windows_.clear();
    dialogs_.clear();
  }

  // Replaces the screens and the desktop (the windows made so far go), and
  // tells the machine's record.
  void UseScreens(const std::vector<VirtualScreen>& screens) {
    DisposeWindows();
    SetVirtualScreens(screens);
    InitWindows();
    FillVelmarEnvFromSystem();
  }

  // A colour document window with its content at `r` (global), current.
  WindowPtr Window(Rect r, int16_t procID = noGrowDocProc, bool color = true) {
    WindowPtr w = color ? NewCWindow(nullptr, &r, PStr("W"), true, procID, kFirstWindowOfClass, false, 0)
                        : NewWindow(nullptr, &r, PStr("W"), true, procID, kFirstWindowOfClass, false, 0);
    if (w) {
      windows_.push_back(w);
      SetPort(w);
    }
    return w;
  }

  // A colour dialog of user items at `items` (local), content at `r`, current.
  DialogPtr Dialog(Rect r, const std::vector<Rect>& items) {
    UserItems list;
    for (const Rect& i : items) list.Add(i);
    DialogPtr d = NewColorDialog(nullptr, &r, PStr("D"), true, noGrowDocProc, kFirstWindowOfClass, false, 0,
                                 list.Make());
    if (d) {
      dialogs_.push_back(d);
      SetPort(d);
    }
    return d;
  }

  // An off-screen world of `depth` bits, current.
  GWorldPtr World(int16_t depth, Rect r = Rect{0, 0, 64, 64}) {
    GWorldPtr w = nullptr;
    NewGWorld(&w, depth, &r, nullptr, nullptr, 0);
    if (w) {
      worlds_.push_back(w);
      SetGWorld(w, nullptr);
    }
    return w;
  }

  // A menu from AppendMenu's item string, in the menu list.
  MenuHandle Menu(SInt16 id, const std::string& items) {
    MenuHandle m = NewMenu(id, PStr("Pop"));
    if (!m) return nullptr;
    menus_.push_back(m);
    if (!items.empty()) AppendMenu(m, PStr(items));
    InsertMenu(m, hierMenu);
    return m;
  }

  VelmarEnvType savedEnv_{};
  GrafPtr savedPort_ = nullptr;
  std::vector<WindowPtr> windows_;
  std::vector<DialogPtr> dialogs_;
  std::vector<GWorldPtr> worlds_;
  std::vector<MenuHandle> menus_;
};
