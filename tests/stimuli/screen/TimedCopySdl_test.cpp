// Timed copies on the SDL back end (SDL's dummy video driver): the copy
// returns at once, its slot pending until the presenter has shown the
// frame carrying it, then stamped with the swap's return; copies before a
// frame share it; a frame held back past the limit leaves the copy's own
// time.
#include <chrono>
#include <functional>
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
    // No slot of a finished test is written later.
    screen_test::ForgetTimedStamps();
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

  // Resolves without waiting, on the real clock, until nothing is pending;
  // whether something still was after two seconds.
  static bool WaitForResolution() {
    for (int i = 0; i < 400; ++i) {
      if (!ResolveShownStamps(false)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

// Holds the presenter, runs `copy`, and answers how long it took.
  static UInt64 HeldCopy(const std::function<void()>& copy) {
    screen_test::HoldPresentedFrames(true);
    const UInt64 start = MicrosecondsNow();
    copy();
    return MicrosecondsNow() - start;
  }

  // Whether the display shows red at (h, v) within two seconds.
  static bool ShownSoon(int h, int v) {
    for (int i = 0; i < 400; ++i) {
      if (Shown().At(h, v) == kRed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // What the display shows of the main screen, full screen or not.
  static ScreenImage Shown() { return FullScreenPresentationActive() ? ReadPresentedScreen(0) : ReadPresentedImage(); }

  const BitMap* Window() { return GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(ExperimentWindow.window)); }

  Rect area{0, 0, 20, 20};
  Rect onScreen{100, 100, 120, 120};
  GWorldPtr world = nullptr;
  bool started_ = false;
};

TEST_F(TimedCopySdl, TheCopyReturnsBeforeItsFrameShowsAndIsStampedWithThePresentationOnceResolved) {
  SInt32 onset = 0;
  const UInt64 before = MicrosecondsNow();
  const UInt64 took = HeldCopy(
      [&] { SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset); });
  EXPECT_LT(took, kPresentationLimitMicros / 10) << "the copy does not wait for its frame";
  EXPECT_EQ(onset, kStampPending);
  EXPECT_TRUE(ResolveShownStamps(false)) << "still pending while the presenter is held";
  EXPECT_EQ(onset, kStampPending);
  EXPECT_EQ(StimPresentationMicros(&onset), 0u);

  screen_test::HoldPresentedFrames(false);
  EXPECT_FALSE(ResolveShownStamps(true));
  const UInt64 shown = StimPresentationMicros(&onset);
  ASSERT_NE(shown, 0u);
  EXPECT_GT(shown, before);
  EXPECT_EQ(static_cast<UInt32>(onset), ClockAtMicroseconds(shown, 0)) << "the presentation's millisecond";
  EXPECT_EQ(Shown().At(110, 110), kRed) << "the frame carried the copy";

  SInt32 offset = 0;
  HeldCopy([&] { SEraseRect(&onScreen, &offset); });
  EXPECT_EQ(offset, kStampPending);
  screen_test::HoldPresentedFrames(false);
  ASSERT_FALSE(WaitForResolution());
  const UInt64 erased = StimPresentationMicros(&offset);
  EXPECT_GT(erased, shown);
  EXPECT_EQ(static_cast<UInt32>(offset), ClockAtMicroseconds(erased, 0));
  EXPECT_EQ(Shown().At(110, 110), kWhite);
  EXPECT_EQ(StimPresentationMicros(&onset), shown) << "each stamp keeps its own";
}

TEST_F(TimedCopySdl, StimuliDrawnBeforeAFrameShareItAndItsStamp) {
  const Rect second{200, 200, 220, 220};
  SInt32 first = 0, next = 0;
  const UInt64 took = HeldCopy([&] {
    SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &first);
    SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &second, srcCopy, nullptr, &next);
  });
  EXPECT_LT(took, kPresentationLimitMicros / 10) << "neither copy waits for a frame";
  screen_test::HoldPresentedFrames(false);
  EXPECT_FALSE(ResolveShownStamps(true));
  ASSERT_NE(StimPresentationMicros(&first), 0u);
  EXPECT_EQ(StimPresentationMicros(&next), StimPresentationMicros(&first)) << "one frame";
  EXPECT_EQ(next, first);
  const ScreenImage image = Shown();
  EXPECT_EQ(image.At(110, 110), kRed);
  EXPECT_EQ(image.At(210, 210), kRed);
}

// A slot copied into again (a mask, then its stimulus) takes the later
// copy's frame, not the earlier one's; a slot its owner wrote meanwhile
// keeps the owner's value.
TEST_F(TimedCopySdl, TheNewestCopyIntoASlotAndTheOwnersOwnWriteWin) {
  const Rect second{200, 200, 220, 220};
  SInt32 slot = 0;
  HeldCopy([&] { SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &slot); });
  screen_test::HoldPresentedFrames(false);
  ASSERT_TRUE(ShownSoon(110, 110)) << "the first copy's frame was shown, its stamp not taken";
  HeldCopy([&] { SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &second, srcCopy, nullptr, &slot); });
  EXPECT_TRUE(ResolveShownStamps(false));
  EXPECT_EQ(slot, kStampPending) << "not the earlier copy's frame";
  screen_test::HoldPresentedFrames(false);
  EXPECT_FALSE(ResolveShownStamps(true));
  EXPECT_NE(StimPresentationMicros(&slot), 0u);
  EXPECT_EQ(Shown().At(210, 210), kRed);

  SInt32 written = 0;
  HeldCopy([&] { SEraseRect(&second, &written); });
  written = 4242;
  screen_test::HoldPresentedFrames(false);
  EXPECT_FALSE(ResolveShownStamps(true));
  EXPECT_EQ(written, 4242);
  EXPECT_EQ(StimPresentationMicros(&written), 0u) << "no longer the copy's stamp";
}

TEST_F(TimedCopySdl, AFrameNeverShownLeavesTheCopysOwnTimeAfterTheLimit) {
  SInt32 onset = 0;
  const SInt32 before = static_cast<SInt32>(GetMillisecs());
  const UInt64 start = MicrosecondsNow();
  HeldCopy([&] { SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset); });
  EXPECT_FALSE(ResolveShownStamps(true));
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
  SInt32 onset = 0;
  const SInt32 before = static_cast<SInt32>(GetMillisecs());
  HeldCopy([&] { SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset); });
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    screen_test::HoldPresentedFrames(false);
  });
  EXPECT_FALSE(ResolveShownStamps(true));
  release.join();
  const UInt64 shown = StimPresentationMicros(&onset);
  ASSERT_NE(shown, 0u) << "the resolution waited for its frame";
  EXPECT_EQ(static_cast<UInt32>(onset), ClockAtMicroseconds(shown, 0)) << "the presentation's millisecond";
  EXPECT_GE(onset, before + 250) << "not the copy's own time";
}

}  // namespace
