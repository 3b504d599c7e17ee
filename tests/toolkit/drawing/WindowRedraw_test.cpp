// The redraw bracket: clipping to an area, erasing it, giving the clip
// back, nesting to the deepest level and refusing beyond it.
#include "toolkit/drawing/WindowRedraw.h"

#include "DrawingTestSupport.h"

namespace {

class WindowRedraw : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    w = Window(Rect{100, 100, 300, 400});
    ASSERT_NE(w, nullptr);
    // An old clip that is neither the area nor the port, and not a rectangle.
    oldClip = NewRgn();
    RgnHandle b = NewRgn();
    SetRectRgn(oldClip, 0, 0, 50, 150);
    SetRectRgn(b, 0, 0, 200, 20);
    UnionRgn(oldClip, b, oldClip);
    DisposeRgn(b);
    PaintAll();
  }
  // The whole port black, so an erase shows; the old clip in force after.
  void PaintAll() {
    ClipRect(&w->portRect);
    PaintRect(&w->portRect);
    SetClip(oldClip);
  }
  void TearDown() override {
    DisposeRgn(oldClip);
    DrawingTest::TearDown();
  }
  bool ClipIsOld() const { return EqualRgn(qd.thePort->clipRgn, oldClip); }

  WindowPtr w = nullptr;
  RgnHandle oldClip = nullptr;
  const Rect area{10, 60, 40, 120};  // partly outside the old clip
};

TEST_F(WindowRedraw, ClipsToExactlyTheAreaErasesUnlessCopyAndGivesTheClipBack) {
  for (short copy : {0, 1}) {
    SCOPED_TRACE(copy);
    PaintAll();
    const Rect g = GlobalOf(area);
    BeginWindowRedraw(&area, copy);
    EXPECT_TRUE(ClipIs(area));
    const std::vector<uint32_t> inside = ScreenPixels(g);
    for (uint32_t px : inside) ASSERT_EQ(px & 0xFFFFFF, copy ? 0u : 0xFFFFFFu);
    EXPECT_EQ(g_RgnIndex, 1);
    EndWindowRedraw(1);
    EXPECT_TRUE(ClipIsOld());
    EXPECT_EQ(g_RgnIndex, 0);
  }
}

TEST_F(WindowRedraw, ANullAreaOpensALevelThatChangesNothing) {
  const std::vector<uint32_t> before = ScreenPixels(GlobalOf(w->portRect));
  BeginWindowRedraw(nullptr, 0);
  EXPECT_EQ(g_RgnIndex, 1);
  EXPECT_TRUE(ClipIsOld());
  EndWindowRedraw(0);
  EXPECT_TRUE(ClipIsOld());
  EXPECT_EQ(ScreenPixels(GlobalOf(w->portRect)), before);
  EndWindowRedraw(0);  // with no level open: nothing
  EXPECT_EQ(g_RgnIndex, 0);
  EXPECT_TRUE(ClipIsOld());
}

TEST_F(WindowRedraw, TheLevelBeyondTheDeepestIsRefusedAndItsEndClosesNothing) {
  auto levelArea = [](int i) { return Rect{static_cast<short>(i), 0, static_cast<short>(i + 5), 10}; };
  for (int i = 0; i < kMaxRedrawLevels; ++i) {
    const Rect r = levelArea(i);
    BeginWindowRedraw(&r, 1);
  }
  ASSERT_EQ(g_RgnIndex, kMaxRedrawLevels);
  const Rect beyond{150, 200, 190, 290};
  BeginWindowRedraw(&beyond, 0);
  EXPECT_EQ(g_RgnIndex, kMaxRedrawLevels);
  EXPECT_TRUE(ClipIs(levelArea(kMaxRedrawLevels - 1)));
  for (uint32_t px : ScreenPixels(GlobalOf(beyond))) ASSERT_EQ(px & 0xFFFFFF, 0u) << "refused: not erased";
  EndWindowRedraw(0);
  EXPECT_EQ(g_RgnIndex, kMaxRedrawLevels);
  EXPECT_TRUE(ClipIs(levelArea(kMaxRedrawLevels - 1))) << "the 100th level's clip stays";
  for (int i = kMaxRedrawLevels - 1; i > 0; --i) {
    EndWindowRedraw(0);
    ASSERT_TRUE(ClipIs(levelArea(i - 1))) << i;
  }
  EndWindowRedraw(0);
  EXPECT_TRUE(ClipIsOld());
  EXPECT_EQ(g_RgnIndex, 0);
}

}  // namespace
