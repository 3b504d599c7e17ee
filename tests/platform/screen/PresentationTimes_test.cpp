// Presentation times of timed flushes on the headless back end: the
// simulated display's retraces on the virtual clock, what each frame
// carries, and flushes that reach no screen.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/time/Clock.h"

namespace {

constexpr uint32_t kTimesWhite = 0xFFFFFF;
constexpr uint32_t kTimesBlack = 0x000000;

class PresentationTimes : public ::testing::Test {
 protected:
  // The virtual clock is chosen before the screen starts, so the test alone moves time. Erasing,
  // flushing and presenting here leaves a white picture shown before a test paints its own pixels.
  void SetUp() override {
    clock_test::UseVirtualClock();
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    Rect all{0, 0, 16, 16};
    EraseRect(&all);
    FlushScreenRegion(nullptr);
    PresentScreen();
  }
  void TearDown() override {
    // One test sets 100 Hz, so the rate goes back to 60 for whatever runs next.
    SetScreenRefreshRate(60);
    clock_test::UseRealClock();
  }

  // The first retrace after `t` of a display of `hz`, worked out apart.
  static UInt64 RetraceAfter(UInt64 t, UInt64 hz) {
    // Starts from the last retrace at or before `t` and steps on until one lies strictly after it.
    // Times round up to whole microseconds: at 60 Hz with t = 0, k = 0 gives 0 and is passed over,
    // and k = 1 gives 16666.67, so 16667.
    for (UInt64 k = t * hz / 1000000;; ++k) {
      const double at = static_cast<double>(k) * 1e6 / static_cast<double>(hz);
      const UInt64 whole = static_cast<UInt64>(at) + (at > static_cast<double>(static_cast<UInt64>(at)) ? 1 : 0);
      if (whole > t) return whole;
    }
  }

  // Paints one black pixel at row `v`, column `h`, and flushes just that pixel, answering the
  // flush's number. ScreenImage::At takes them the other way round, column first.
  UInt64 Paint(SInt16 v, SInt16 h) {
    Rect r{v, h, static_cast<SInt16>(v + 1), static_cast<SInt16>(h + 1)};
    PaintRect(&r);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    const UInt64 flush = QDFlushPortBufferTimed(&fx.port, rgn);
    DisposeRgn(rgn);
    return flush;
  }

  ScreenFixture fx{{VirtualScreen{Rect{0, 0, 16, 16}, 32}}};
};

TEST_F(PresentationTimes, AFlushIsShownAtTheNextRetraceAndNotBefore) {
  const UInt64 t0 = MicrosecondsNow();
  const UInt64 retrace = RetraceAfter(t0, 60);
  const UInt64 flush = Paint(2, 2);
  ASSERT_NE(flush, 0u);
  EXPECT_EQ(FlushPresentationMicros(flush), 0u) << "not shown yet";
  EXPECT_EQ(ReadPresentedImage().At(2, 2), kTimesWhite);
  clock_test::AdvanceMicroseconds(retrace - t0 - 1);
  EXPECT_EQ(FlushPresentationMicros(flush), 0u) << "a microsecond before the retrace";
  clock_test::AdvanceMicroseconds(1);
  EXPECT_EQ(FlushPresentationMicros(flush), retrace);
  EXPECT_EQ(ReadPresentedImage().At(2, 2), kTimesBlack);
  EXPECT_LE(retrace - t0, 16667u);
}

TEST_F(PresentationTimes, EachFrameCarriesWhatWasFlushedBeforeItsRetrace) {
  const UInt64 t0 = MicrosecondsNow();
  const UInt64 first = RetraceAfter(t0, 60);
  const UInt64 a = Paint(1, 1);
  const UInt64 b = Paint(1, 3);
  // Five microseconds past the retrace, so the next flush misses that frame.
  clock_test::AdvanceMicroseconds(first - t0 + 5);
  const UInt64 c = Paint(1, 5);  // after the first retrace
  EXPECT_EQ(FlushPresentationMicros(a), first);
  EXPECT_EQ(FlushPresentationMicros(b), first) << "one frame carries both";
  EXPECT_EQ(FlushPresentationMicros(c), 0u);
  const ScreenImage shown = ReadPresentedImage();
  EXPECT_EQ(shown.At(3, 1), kTimesBlack);
  EXPECT_EQ(shown.At(5, 1), kTimesWhite) << "flushed after the frame's retrace";
  const UInt64 second = RetraceAfter(first + 5, 60);
  // The clock stands at first + 5, so this ends at second + 5. The time expected is still the
  // retrace itself, not the moment of asking.
  clock_test::AdvanceMicroseconds(second - first);
  EXPECT_EQ(FlushPresentationMicros(c), second);
  EXPECT_EQ(ReadPresentedImage().At(5, 1), kTimesBlack);
}

TEST_F(PresentationTimes, TheRefreshRateSetsTheRetraces) {
  SetScreenRefreshRate(100);
  EXPECT_EQ(ScreenRefreshRate(), 100u);
  const UInt64 t0 = MicrosecondsNow();
  const UInt64 flush = Paint(4, 4);
  // Two periods of 10000 us pass, yet the flush keeps the first retrace after it: painted at
  // 25000, it would be expected at 30000.
  clock_test::AdvanceMicroseconds(20000);
  EXPECT_EQ(FlushPresentationMicros(flush), (t0 / 10000 + 1) * 10000);
}

TEST_F(PresentationTimes, AFlushOfNoScreenHasNoNumber) {
  GWorldPtr world = nullptr;
  Rect r{0, 0, 8, 8};
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
  // Zero stands for no flush, and asking for its time answers zero as well.
  EXPECT_EQ(QDFlushPortBufferTimed(world, nullptr), 0u);
  EXPECT_EQ(FlushPresentationMicros(0), 0u);
  DisposeGWorld(world);
}

}  // namespace
