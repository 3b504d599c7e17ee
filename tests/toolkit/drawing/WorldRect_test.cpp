// The world rectangle: the active screens united with global (0, 0), or
// without colour drawing the screen with the menu bar above it, worked out
// once.
#include "toolkit/drawing/WorldRect.h"

#include "DrawingTestSupport.h"

namespace {

class WorldRect : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    toolkit_test::ForgetWorldRect();
  }
  void TearDown() override {
    toolkit_test::ForgetWorldRect();
    DrawingTest::TearDown();
  }
};

TEST_F(WorldRect, UnitesTheActiveScreens) {
  const Rect main{0, 0, 768, 1024};
  struct Case {
    const char* name;
    std::vector<VirtualScreen> screens;
    int inactive;  // index of a screen made inactive, or -1
    Rect expected;
  };
  const Case cases[] = {
      {"one screen", {{main, 32}}, -1, main},
      {"a screen to the left", {{main, 32}, {Rect{100, -800, 700, 0}, 8}}, -1, Rect{0, -800, 768, 1024}},
      {"a screen above", {{main, 32}, {Rect{-600, 0, 0, 800}, 8}}, -1, Rect{-600, 0, 768, 1024}},
      {"an inactive screen is left out", {{main, 32}, {Rect{-600, 0, 0, 800}, 8}}, 1, main},
      // The union starts from the all-zero rectangle, so (0, 0) is always in.
      {"only a far screen active", {{main, 32}, {Rect{100, -800, 700, -100}, 8}}, 0, Rect{0, -800, 700, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseScreens(c.screens);
    if (c.inactive >= 0) {
      GDHandle gd = GetDeviceList();
      for (int i = 0; i < c.inactive; ++i) gd = GetNextDevice(gd);
      SetDeviceAttribute(gd, screenActive, false);
    }
    toolkit_test::ForgetWorldRect();
    Rect box{1, 2, 3, 4};
    const Rect* kept = GetWorldRect(&box);
    EXPECT_EQ(*kept, c.expected);
    EXPECT_EQ(box, c.expected);
  }
}

TEST_F(WorldRect, WithoutColourDrawingTheMenuBarIsAboveTheScreen) {
  VelmarEnv.theWorld.hasColorQD = false;
  UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{0, 1024, 768, 2048}, 32}});
  VelmarEnv.theWorld.hasColorQD = false;
  ASSERT_GT(GetMBarHeight(), 0);
  EXPECT_EQ(*GetWorldRect(nullptr), (Rect{static_cast<short>(-GetMBarHeight()), 0, 768, 1024}));
}

TEST_F(WorldRect, IsWorkedOutOnceAndKept) {
  const Rect first = *GetWorldRect(nullptr);
  UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{0, -640, 480, 0}, 8}});
  EXPECT_EQ(*GetWorldRect(nullptr), first);
  EXPECT_EQ(GetWorldRect(nullptr), GetWorldRect(nullptr));
}

}  // namespace
