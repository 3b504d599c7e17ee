// Timed copies on the SDL back end (SDL's dummy video driver): the copy
// returns once the presenter has shown the frame carrying it, stamped with
// the swap's return; a frame held back leaves the copy's own time.
#include <chrono>
#include <thread>

#include "ScreenTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/drawing/TimedCopy.h"

namespace {

class TimedCopySdl : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The presenter stamps real frames: a frozen clock would give every
    // frame the same time.
    clock_test::UseRealClock();
    ScreenOptions options;
    options.videoDriver = "dummy";
    options.vsync = false;
    if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL's dummy driver did not start";
    started_ = true;
    screen_test::ForgetTimedStamps();
    FakeSource none;
    Open(none);
    ASSERT_EQ(NewGWorld(&world, 32, &area, nullptr, nullptr, 0), noErr);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    const RGBColor red{65535, 0, 0};
    RGBForeColor(&red);
    PaintRect(&area);
    SetGWorld(port, device);
  }
  void TearDown() override {
    screen_test::HoldPresentedFrames(false);
    if (world) DisposeGWorld(world);
    ScreenTest::TearDown();
    if (started_) StopScreen();
  }

  // Waits on the real clock until the stamp in `slot` has a presentation.
  static UInt64 WaitForPresentation(const SInt32* slot) {
    for (int i = 0; i < 400; ++i) {
      if (const UInt64 at = StimPresentationMicros(slot)) return at;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
  }

  // What the display shows of the main screen, full screen or not.
  static ScreenImage Shown() { return FullScreenPresentationActive() ? ReadPresentedScreen(0) : ReadPresentedImage(); }

  const BitMap* Window() { return GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(ExperimentWindow.window)); }

  Rect area{0, 0, 20, 20};
  Rect onScreen{100, 100, 120, 120};
  GWorldPtr world = nullptr;
  bool started_ = false;
};

TEST_F(TimedCopySdl, TheCopyReturnsAsItsFrameShowsStampedWithThePresentation) {
  SInt32 onset = 0;
  const UInt64 before = MicrosecondsNow();
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
  const UInt64 shown = StimPresentationMicros(&onset);
  ASSERT_NE(shown, 0u) << "shown by the time the copy returned";
  EXPECT_GT(shown, before);
  EXPECT_LE(shown, MicrosecondsNow());
  EXPECT_EQ(static_cast<UInt32>(onset), ClockAtMicroseconds(shown, 0)) << "the presentation's millisecond";
  EXPECT_EQ(Shown().At(110, 110), kRed) << "the frame carried the copy";

  SInt32 offset = 0;
  SEraseRect(&onScreen, &offset);
  const UInt64 erased = StimPresentationMicros(&offset);
  EXPECT_GT(erased, shown);
  EXPECT_EQ(static_cast<UInt32>(offset), ClockAtMicroseconds(erased, 0));
  EXPECT_EQ(Shown().At(110, 110), kWhite);
  EXPECT_EQ(StimPresentationMicros(&onset), shown) << "each stamp keeps its own";
}

TEST_F(TimedCopySdl, AFrameNeverShownLeavesTheCopysOwnTimeAfterTheLimit) {
  screen_test::HoldPresentedFrames(true);
  SInt32 onset = 0;
  const SInt32 before = static_cast<SInt32>(GetMillisecs());
  const UInt64 start = MicrosecondsNow();
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
  EXPECT_GE(MicrosecondsNow() - start, kPresentationLimitMicros) << "waited for the frame up to the limit";
  EXPECT_GE(onset, before);
  EXPECT_LT(onset, before + static_cast<SInt32>(kPresentationLimitMicros / 1000)) << "the clock at the copy, not at the limit";
  EXPECT_EQ(ScreenPixel(110, 110), kRed) << "drawn";
  EXPECT_EQ(StimPresentationMicros(&onset), 0u) << "not shown while the presenter is held";

  screen_test::HoldPresentedFrames(false);
  EXPECT_NE(WaitForPresentation(&onset), 0u) << "its time is known once shown";
}

// A frame that comes late, as under load, still gives its stimulus the
// time it was shown, not the time of the copy.
TEST_F(TimedCopySdl, AFrameShownLateStampsItsPresentation) {
  screen_test::HoldPresentedFrames(true);
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    screen_test::HoldPresentedFrames(false);
  });
  SInt32 onset = 0;
  const SInt32 before = static_cast<SInt32>(GetMillisecs());
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
  release.join();
  const UInt64 shown = StimPresentationMicros(&onset);
  ASSERT_NE(shown, 0u) << "the copy waited for its frame";
  EXPECT_EQ(static_cast<UInt32>(onset), ClockAtMicroseconds(shown, 0)) << "the presentation's millisecond";
  EXPECT_GE(onset, before + 250) << "not the copy's own time";
}

}  // namespace
