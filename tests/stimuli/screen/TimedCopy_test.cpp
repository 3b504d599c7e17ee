// Timed copies and erases: the stamp is the simulated display's next
// retrace, known ahead so that nothing waits and copies before it share
// its frame; a copy that reaches no screen keeps the clock at the copy and
// has no presentation.
#include "stimuli/screen/drawing/TimedCopy.h"

#include "ScreenTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"

namespace {

// The virtual clock moves when a test advances it, so stamps can be predicted to the microsecond.
// The tests of shown frames work out the coming retrace with RetraceAfter, copy from the red
// `world` or erase, then advance onto that retrace and expect StimPresentationMicros to give the
// same time. A stamp is thus checked ahead of its frame in milliseconds and afterwards in
// microseconds.
class TimedCopy : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    clock_test::UseVirtualClock();
    // Slots are locals, so a later test may reuse the address of an earlier one's; old entries
    // must not answer for it.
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
    // The first candidate is the retrace at or just before `t`, in microseconds rounded up, and is
    // passed over. For t = 16667, k starts at 1 and gives 16667, which is not later, so k = 2
    // answers 33334.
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
  // Milliseconds are counted from the moment the clock was set and cut, not rounded: a retrace
  // 16,667 microseconds later reads 5016.
  auto millisecondAt = [&](UInt64 micros) { return static_cast<SInt32>(5000 + (micros - clockSet) / 1000); };
  // Copies at several places within a frame.
  for (UInt64 step : {400u, 16'000u, 1u, 9'999u}) {
    // After the first pass the clock starts on the retrace where the erase left it: 16,000 puts
    // the copy shortly before the next one, 1 just after the last.
    clock_test::AdvanceMicroseconds(step);
    const UInt64 before = MicrosecondsNow();
    const UInt64 retrace = RetraceAfter(before);
    SInt32 onset = 0;
    SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &onset);
    EXPECT_EQ(onset, millisecondAt(retrace)) << "the retrace's millisecond, not the copy's";
    EXPECT_EQ(MicrosecondsNow(), before) << "nothing waits for the frame";
    EXPECT_EQ(StimPresentationMicros(&onset), 0u) << "not shown yet";
    clock_test::AdvanceMicroseconds(retrace - before);
    EXPECT_EQ(StimPresentationMicros(&onset), retrace);
    EXPECT_EQ(ReadPresentedScreen(0).At(110, 110), kRed) << "the frame carried the copy";

    SInt32 offset = 0;
    // The clock now stands exactly on a retrace, so the erase belongs to the following one.
    const UInt64 erased = RetraceAfter(MicrosecondsNow());
    SEraseRect(&onScreen, &offset);
    EXPECT_EQ(offset, millisecondAt(erased));
    clock_test::AdvanceMicroseconds(erased - MicrosecondsNow());
    EXPECT_EQ(StimPresentationMicros(&offset), erased);
    EXPECT_EQ(ReadPresentedScreen(0).At(110, 110), kWhite);
    EXPECT_EQ(StimPresentationMicros(&onset), retrace) << "each stamp keeps its own";
  }
}

TEST_F(TimedCopy, StimuliDrawnBeforeARetraceShareItsFrameAndStamp) {
  // Two retraces ahead leaves over 16,000 microseconds, so taking off 8000 below cannot wrap the
  // unsigned difference; the copies then fall 8000 and 5000 before the same retrace.
  const UInt64 retrace = RetraceAfter(RetraceAfter(MicrosecondsNow()));
  clock_test::AdvanceMicroseconds(retrace - MicrosecondsNow() - 8000);
  const Rect second{200, 200, 220, 220};
  SInt32 first = 0, next = 0;
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &first);
  clock_test::AdvanceMicroseconds(3000);
  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &second, srcCopy, nullptr, &next);
  EXPECT_EQ(next, first);
  clock_test::AdvanceMicroseconds(retrace - MicrosecondsNow());
  EXPECT_EQ(StimPresentationMicros(&first), retrace);
  EXPECT_EQ(StimPresentationMicros(&next), retrace);
  const ScreenImage shown = ReadPresentedScreen(0);
  EXPECT_EQ(shown.At(110, 110), kRed);
  EXPECT_EQ(shown.At(210, 210), kRed) << "one frame carried both";
}

TEST_F(TimedCopy, ACopyThatReachesNoScreenOrAStampOverwrittenHasNoPresentation) {
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &area, nullptr, nullptr, 0), noErr);
  SInt32 stamp = 0;
  clock_test::AdvanceMicroseconds(3000);
  const SInt32 drawn = static_cast<SInt32>(GetMillisecs());
  SCopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(other), &area, &area, srcCopy, nullptr,
            &stamp);
  EXPECT_EQ(stamp, drawn) << "the clock at the copy stands";
  // Longer than two frames, so a presentation tied to the slot would have come by now.
  clock_test::AdvanceMicroseconds(40000);
  EXPECT_EQ(StimPresentationMicros(&stamp), 0u);
  DisposeGWorld(other);

  SCopyBits(GetPortBitMapForCopyBits(world), Window(), &area, &onScreen, srcCopy, nullptr, &stamp);
  // The frame passes first, so the zero below comes from the changed value and not from a frame
  // still to come.
  clock_test::AdvanceMicroseconds(40000);
  stamp += 1;  // no longer the copy's stamp
  EXPECT_EQ(StimPresentationMicros(&stamp), 0u);
  EXPECT_EQ(StimPresentationMicros(nullptr), 0u);
}

}  // namespace
