// The available area: the menu bar comes off the main screen only, and
// only while it shows.
#include "platform/screen/AvailableArea.h"

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/windows/Window.h"

namespace {

// Sets up two screens side by side, shows or hides the menu bar for each row, and compares the
// area answered with the one expected. A null device means the main screen, whose top edge is 20
// with the bar and 0 without. The last row hides the bar, so it is shown again before the check
// that a null result pointer gives paramErr.
TEST(AvailableArea, MenuBarComesOffTheMainScreenWhileItShows) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 480, 640}, 32}, VirtualScreen{Rect{0, 640, 600, 1440}, 32}});
  InitWindows();
  GDHandle second = GetNextDevice(GetMainDevice());
  ASSERT_NE(second, nullptr);
  struct Case {
    bool menuBar;
    GDHandle device;
    Rect area;
  };
  const Case cases[] = {
      {true, nullptr, {20, 0, 480, 640}},
      {true, GetMainDevice(), {20, 0, 480, 640}},
      {true, second, {0, 640, 600, 1440}},
      {false, nullptr, {0, 0, 480, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menuBar << " " << (c.device == second));
    if (c.menuBar) ShowMenuBar(); else HideMenuBar();
    Rect r{};
    EXPECT_EQ(GetAvailableWindowPositioningBounds(c.device, &r), noErr);
    EXPECT_TRUE(EqualRect(&r, &c.area)) << r.top << "," << r.left << "," << r.bottom << "," << r.right;
  }
  ShowMenuBar();
  EXPECT_EQ(GetAvailableWindowPositioningBounds(nullptr, nullptr), paramErr);
}

}  // namespace
