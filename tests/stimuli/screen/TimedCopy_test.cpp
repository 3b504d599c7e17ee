// Timed copies and erases: the stamp is the presentation of the simulated
// display's next retrace, which the call waits for; a copy that reaches no
// screen keeps the clock at the copy and has no presentation.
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

TEST_F(TimedCopy, TheStampIsThePresentationOfTheFrameThatShowsIt) {
  SetMillisecs(5000);
  const UInt64 clockSet = MicrosecondsNow();
  // Onsets at several places within a frame: each waits for its retrace.
  for (UInt64 step : {400u, 16'000u, 1u, 9'999u}) {
    clock_test::AdvanceMicroseconds(step);
    const UInt64 before = MicrosecondsNow();
    const UInt64 retrace = RetraceAfter(before);
    SInt32 onset = 0;
    SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
    EXPECT_EQ(MicrosecondsNow(), retrace) << "returns as the frame shows";
    EXPECT_EQ(onset, static_cast<SInt32>(5000 + (retrace - clockSet) / 1000)) << "the retrace's millisecond";
    EXPECT_EQ(StimPresentationMicros(&onset), retrace);
    EXPECT_EQ(ReadPresentedScreen(0).At(110, 110), kRed) << "the frame carried the copy";

    SInt32 offset = 0;
    SEraseRect(&onScreen, &offset);
    const UInt64 erased = RetraceAfter(retrace);
    EXPECT_EQ(offset, static_cast<SInt32>(5000 + (erased - clockSet) / 1000));
    EXPECT_EQ(StimPresentationMicros(&offset), erased);
    EXPECT_EQ(ReadPresentedScreen(0).At(110, 110), kWhite);
    EXPECT_EQ(StimPresentationMicros(&onset), retrace) << "each stamp keeps its own";
  }
}

TEST_F(TimedCopy, ACopyThatReachesNoScreenOrAStampOverwrittenHasNoPresentation) {
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &area, nullptr, nullptr, 0), noErr);
  SInt32 stamp = 0;
  clock_test::AdvanceMicroseconds(3000);
  const SInt32 drawn = static_cast<SInt32>(GetMillisecs());
  const UInt64 before = MicrosecondsNow();
  SCopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(other), &area, &area, srcCopy, nullptr,
            &stamp);
  EXPECT_EQ(MicrosecondsNow(), before) << "no frame to wait for";
  EXPECT_EQ(stamp, drawn) << "the clock at the copy stands";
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
