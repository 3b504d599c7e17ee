// A fresh desktop for each test: one 1024 x 768 screen, the virtual clock,
// an empty event queue and window list; windows made through the fixture
// are disposed of afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"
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

// A region's maximal rectangles, for comparing regions in failure output.
inline std::vector<Rect> RectsOf(RgnHandle rgn) { return GetRgnRects(rgn); }

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.top << "," << r.left << "," << r.bottom << "," << r.right << "}";
}
inline std::ostream& operator<<(std::ostream& os, const RGBColor& c) {
  return os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")";
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    for (WindowPtr w : made_)
      if (IsValidWindowPtr(w)) DisposeWindow(w);
    ResetEventState();
    clock_test::UseRealClock();
  }

  // A document window with its content at `r` (global).
  WindowPtr Make(Rect r, int16_t procID = documentProc, bool visible = true,
                 WindowPtr behind = kFirstWindowOfClass, bool goAway = true,
                 const char* title = "Untitled") {
    WindowPtr w = NewCWindow(nullptr, &r, Title(title), visible, procID, behind, goAway, 0);
    if (w) made_.push_back(w);
    return w;
  }

  // The window list front to back.
  static std::vector<WindowPtr> Order() {
    std::vector<WindowPtr> out;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) out.push_back(w);
    return out;
  }

  struct Seen {
    EventKind what;
    WindowPtr window;
    bool active;
    std::vector<Rect> region;  // update events: the region being updated (global)
  };

  // Takes every pending window event; updates are answered with
  // BeginUpdate/EndUpdate, as an application does.
  static std::vector<Seen> DrainWindowEvents(int limit = 50) {
    std::vector<Seen> seen;
    EventRecord e;
    while (limit-- > 0 && GetNextEvent(updateMask | activMask, &e)) {
      WindowPtr w = GetEventWindow(&e);
      Seen s{e.what, w, (e.modifiers & activeFlag) != 0, {}};
      if (e.what == updateEvt && w) {
        RgnHandle r = NewRgn();
        GetWindowUpdateRgn(w, r);
        s.region = RectsOf(r);
        DisposeRgn(r);
        BeginUpdate(w);
        EndUpdate(w);
      }
      seen.push_back(s);
    }
    return seen;
  }

  static RGBColor ScreenPixel(int16_t h, int16_t v) { return GetPixelRGB(&qd.screenBits, h, v); }

  std::vector<WindowPtr> made_;
};
