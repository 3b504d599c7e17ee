// Timed copies on the SDL back end (SDL's dummy video driver): the copy
// returns with its stamp before the frame carrying it is shown, and the
// presentation time beside the stamp is set once the presenter has shown
// it.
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

TEST_F(TimedCopySdl, TheCopyReturnsBeforeItsFrameAndLearnsItsTimeAfter) {
  screen_test::HoldPresentedFrames(true);
  SInt32 onset = 0;
  const SInt32 before = static_cast<SInt32>(GetMillisecs());
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
  const UInt64 returned = MicrosecondsNow();
  EXPECT_GE(onset, before);
  EXPECT_LE(onset, static_cast<SInt32>(GetMillisecs()));
  EXPECT_EQ(ScreenPixel(110, 110), kRed) << "drawn";
  EXPECT_EQ(StimPresentationMicros(&onset), 0u) << "not shown while the presenter is held";
  EXPECT_NE(Shown().At(110, 110), kRed);

  screen_test::HoldPresentedFrames(false);
  const UInt64 shown = WaitForPresentation(&onset);
  ASSERT_NE(shown, 0u) << "the frame was never shown";
  EXPECT_GT(shown, returned);
  EXPECT_EQ(Shown().At(110, 110), kRed) << "the frame carried the copy";

  SInt32 offset = 0;
  SEraseRect(&onScreen, &offset);
  const UInt64 erased = WaitForPresentation(&offset);
  EXPECT_GT(erased, shown);
  EXPECT_EQ(Shown().At(110, 110), kWhite);
  EXPECT_EQ(StimPresentationMicros(&onset), shown) << "each stamp keeps its own";
}

}  // namespace
