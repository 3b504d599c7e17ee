// Saved window areas: a save and its restore give the pixels back at every
// depth, each saved area keeps its own description, a null one touches
// nothing and a save without memory answers null.
#include "toolkit/drawing/SavedAreas.h"

#include "DrawingTestSupport.h"

namespace {

// Saves part of a window's pixels, paints over it and checks what a restore brings back. Pictured
// draws an uneven picture, so that missing or shifted pixels show, and Pixels reads a local area
// back from the screen. A saved handle belongs to the test until RestoreWindowArea or
// FreeWindowArea releases it; RestoreWindowAreaDispose with a last argument of 0 keeps it for
// another restore.
class SavedAreas : public DrawingTest {
 protected:
  // A window with a picture in it: stripes of colours and a frame.
  WindowPtr Pictured() {
    WindowPtr w = Window(Rect{100, 100, 260, 360});
    if (!w) return nullptr;
    const RGBColor colours[] = {{0xFFFF, 0, 0}, {0, 0x8000, 0}, {0, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0}};
    // Stripes 8 wide start every 16 pixels, the last at 240 to 248, inside the 260-pixel window.
    for (short i = 0; i < 16; ++i) {
      RGBForeColor(&colours[i % 4]);
      const Rect stripe{0, static_cast<short>(i * 16), 160, static_cast<short>(i * 16 + 8)};
      PaintRect(&stripe);
    }
    // The tests rely on black staying the foreground colour: they paint over areas with PaintRect
    // and expect pixels of 0.
    ForeColor(blackColor);
    const Rect frame{5, 5, 150, 250};
    FrameRect(&frame);
    return w;
  }
  std::vector<uint32_t> Pixels(const Rect& local) { return ScreenPixels(GlobalOf(local)); }
};

TEST_F(SavedAreas, ARestoreGivesTheSavedPixelsBackAtEveryDepth) {
  for (int16_t depth : {32, 8, 1}) {
    SCOPED_TRACE(depth);
    UseScreens({{Rect{0, 0, 768, 1024}, depth}});
    ASSERT_NE(Pictured(), nullptr);
    // The area is 83 pixels wide, not a whole number of bytes at depth 1, so a row's last byte is
    // only partly used.
    const Rect area{3, 7, 61, 90};
    const std::vector<uint32_t> before = Pixels(area);
    Handle saved = SaveWindowArea(&area);
    ASSERT_NE(saved, nullptr);
    PaintRect(&area);
    // Without this check a restore that did nothing could pass, as the pixels would never have
    // changed.
    ASSERT_NE(Pixels(area), before);
    RestoreWindowAreaDispose(&area, nullptr, saved, 0);
    EXPECT_EQ(Pixels(area), before);
    PaintRect(&area);
    RestoreWindowArea(&area, nullptr, saved);  // kept by the first restore, released by this one
    EXPECT_EQ(Pixels(area), before);
  }
}

TEST_F(SavedAreas, EachSavedAreaKeepsItsOwnDescription) {
  ASSERT_NE(Pictured(), nullptr);
  const Rect first{10, 10, 40, 60};
  const Rect second{50, 100, 150, 250};  // another size, saved later
  const std::vector<uint32_t> firstBefore = Pixels(first);
  const std::vector<uint32_t> secondBefore = Pixels(second);
  Handle a = SaveWindowArea(&first);
  Handle b = SaveWindowArea(&second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  PaintRect(&qd.thePort->portRect);
  // Restored after b was saved: a description shared by both would now hold 150 by 100 pixels
  // instead of this area's 50 by 30.
  RestoreWindowArea(&first, nullptr, a);
  EXPECT_EQ(Pixels(first), firstBefore);
  RestoreWindowArea(&second, nullptr, b);
  EXPECT_EQ(Pixels(second), secondBefore);
}

TEST_F(SavedAreas, ALargerRestoreAreaGetsOnlyWhatWasSaved) {
  ASSERT_NE(Pictured(), nullptr);
  const Rect area{10, 10, 30, 40};
  const std::vector<uint32_t> before = Pixels(area);
  Handle saved = SaveWindowArea(&area);
  ASSERT_NE(saved, nullptr);
  PaintRect(&qd.thePort->portRect);
  // The save holds 20 rows of 30 pixels, while this area asks for 120 rows of 130.
  const Rect taller{10, 10, 130, 140};
  RestoreWindowArea(&taller, nullptr, saved);
  EXPECT_EQ(Pixels(area), before);
  const Rect below{30, 10, 130, 140};
  for (uint32_t px : Pixels(below)) ASSERT_EQ(px & 0xFFFFFF, 0u) << "beyond the saved rows: untouched";
}

TEST_F(SavedAreas, SavingDuringARedrawLeavesTheRedrawWhole) {
  ASSERT_NE(Pictured(), nullptr);
  const Rect area{10, 10, 60, 60};
  // Compared again at the end, to show that the port is back at its own place on the screen after
  // the redraw.
  const Rect window = GlobalOf(qd.thePort->portRect);
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  PaintRect(&area);
  Handle saved = SaveWindowArea(&area);  // the buffer's pixels
  ASSERT_NE(saved, nullptr);
  OffscreenWindowUtilsStart(&area, 1, nullptr, 0, nullptr);  // a capture now would take the buffer: refused
  // Two starts need two ends, the inner one first; the screen is looked at only after the second.
  OffscreenWindowUtilsEnd(0, nullptr, 0, nullptr);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  for (uint32_t px : ScreenPixels(GlobalOf(area))) ASSERT_EQ(px & 0xFFFFFF, 0u) << "the redraw reached the window";
  // The area is made white first, so black after the restore can only come from the saved pixels.
  // The window held stripes there before the redraw, so black also tells the buffer from the old
  // screen.
  EraseRect(&area);
  RestoreWindowArea(&area, nullptr, saved);
  for (uint32_t px : ScreenPixels(GlobalOf(area))) ASSERT_EQ(px & 0xFFFFFF, 0u) << "saved from the buffer";
  EXPECT_EQ(GlobalOf(qd.thePort->portRect), window);
}

TEST_F(SavedAreas, ANullSavedAreaTouchesNothing) {
  ASSERT_NE(Pictured(), nullptr);
  const Rect area{10, 10, 60, 60};
  const std::vector<uint32_t> before = Pixels(qd.thePort->portRect);
  RestoreWindowArea(&area, nullptr, nullptr);
  RestoreWindowAreaDispose(&area, nullptr, nullptr, 0);
  FreeWindowArea(nullptr);
  EXPECT_EQ(Pixels(qd.thePort->portRect), before);
}

TEST_F(SavedAreas, WithoutMemoryTheSaveAnswersNull) {
  ASSERT_NE(Pictured(), nullptr);
  const Rect area{10, 10, 60, 60};
  // Cleared first, so that a nonzero flag later can only come from the failed save.
  memoryShortageFlag = 0;
  // 1 makes the next allocation fail and 0 ends the failing, which has to happen before the second
  // save.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(SaveWindowArea(&area), nullptr);
  memory_test::FailNthAllocation(0);
  EXPECT_NE(memoryShortageFlag, 0);
  Handle saved = SaveWindowArea(&area);
  EXPECT_NE(saved, nullptr);
  FreeWindowArea(saved);
}

}  // namespace
