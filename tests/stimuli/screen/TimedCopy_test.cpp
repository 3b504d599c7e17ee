// Timed copies and erases: the stamp is the clock before the pixels
// change, and the presentation time beside it is the simulated display's
// next retrace, 0 until then and for copies that reach no screen.
#include "stimuli/screen/drawing/TimedCopy.h"

#include "ScreenTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"

namespace {

class TimedCopy : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    clock_test::UseVirtualClock();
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
    DisposeGWorld(world);
    clock_test::UseRealClock();
    ScreenTest::TearDown();
  }

  // The simulated display's first retrace after `t` at 60 Hz.
  static UInt64 RetraceAfter(UInt64 t) {
    for (UInt64 k = t * 60 / 1000000;; ++k)
      if (const UInt64 at = (k * 1000000 + 59) / 60; at > t) return at;
  }

  const BitMap* Window() { return GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(ExperimentWindow.window)); }

  Rect area{0, 0, 20, 20};
  Rect onScreen{100, 100, 120, 120};
  GWorldPtr world = nullptr;
};

TEST_F(TimedCopy, TheStampIsTheClockBeforeTheCopyAndThePresentationTheNextRetrace) {
  SetMillisecs(5000);
  clock_test::AdvanceMicroseconds(400);
  const UInt64 before = MicrosecondsNow();
  SInt32 onset = 0;
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
  EXPECT_EQ(onset, 5000);
  EXPECT_EQ(ScreenPixel(110, 110), kRed);
  EXPECT_EQ(StimPresentationMicros(&onset), 0u) << "not shown yet";
  clock_test::AdvanceMicroseconds(17000);
  EXPECT_EQ(StimPresentationMicros(&onset), RetraceAfter(before));
  EXPECT_EQ(ReadPresentedScreen(0).At(110, 110), kRed) << "the frame carried the copy";
  EXPECT_EQ(onset, 5000) << "the stamp stays the clock reading";

  SInt32 offset = 0;
  const UInt64 erasedAt = MicrosecondsNow();
  SEraseRect(&onScreen, &offset);
  EXPECT_EQ(offset, static_cast<SInt32>(GetMillisecs()));
  EXPECT_EQ(ScreenPixel(110, 110), kWhite);
  clock_test::AdvanceMicroseconds(17000);
  EXPECT_EQ(StimPresentationMicros(&offset), RetraceAfter(erasedAt));
  EXPECT_EQ(StimPresentationMicros(&onset), RetraceAfter(before)) << "each stamp keeps its own";
}

TEST_F(TimedCopy, ACopyThatReachesNoScreenOrAStampOverwrittenHasNoPresentation) {
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &area, nullptr, nullptr, 0), noErr);
  SInt32 stamp = 0;
  SCopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(other), &area, &area, srcCopy, nullptr,
            &stamp);
  clock_test::AdvanceMicroseconds(40000);
  EXPECT_EQ(StimPresentationMicros(&stamp), 0u);
  DisposeGWorld(other);

  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &stamp);
  clock_test::AdvanceMicroseconds(40000);
  stamp += 1;  // no longer the copy's stamp
  EXPECT_EQ(StimPresentationMicros(&stamp), 0u);
  EXPECT_EQ(StimPresentationMicros(nullptr), 0u);
}

}  // namespace
