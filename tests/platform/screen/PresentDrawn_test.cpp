// What a look at the events shows, on the headless back end and the
// virtual clock: only what was drawn since the last look is copied, a
// look after nothing was drawn shows nothing, and the display refreshes
// at most once a frame however often the program looks.
#include <gtest/gtest.h>

#include <cstring>

#include "ScreenTestSupport.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/time/Clock.h"

namespace {

constexpr uint32_t kDrawnWhite = 0xFFFFFF;
constexpr uint32_t kDrawnBlack = 0x000000;
constexpr UInt64 kFrame = 16667;  // one period of the simulated 60 Hz display

class PresentDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    Rect all{0, 0, 32, 48};
    EraseRect(&all);
    FlushScreenRegion(nullptr);
    PresentScreen();
  }
  void TearDown() override {
    ResetEventState();
    clock_test::UseRealClock();
  }

  // A look at the events, as every loop a person waits in makes.
  static void Look() {
    EventRecord ev;
    EventAvail(everyEvent, &ev);
  }
  // Looks across the next retrace, so a frame asked for is shown.
  static void LookPastRetrace() {
    Look();
    clock_test::AdvanceMicroseconds(kFrame);
    Look();
  }
  // Moves the clock to just after a retrace, with nothing waiting.
  static void JustAfterRetrace() {
    Look();
    const UInt64 now = MicrosecondsNow();
    const UInt64 next = ((now * 60 / 1000000 + 1) * 1000000 + 59) / 60;
    clock_test::AdvanceMicroseconds(next - now + 1);
    Look();
  }
  // Writes a pixel of the main screen behind the drawing calls' back.
  static void Poke(int h, int v, uint32_t xrgb) {
    const PixelTarget t = ResolvePixMap((**GetMainDevice()).gdPMap);
    uint8_t* p = t.base + static_cast<size_t>(v) * t.rowBytes + static_cast<size_t>(h) * 4;
    const uint8_t bytes[4] = {0, static_cast<uint8_t>(xrgb >> 16), static_cast<uint8_t>(xrgb >> 8),
                              static_cast<uint8_t>(xrgb)};
    std::memcpy(p, bytes, 4);
  }

  ScreenFixture fx{{VirtualScreen{Rect{0, 0, 32, 48}, 32}}};
};

TEST_F(PresentDrawn, ALookShowsWhatWasDrawnAndOnlyThat) {
  const UInt64 before = PresentedFrameCount();
  Rect part{4, 6, 10, 20};
  PaintRect(&part);
  Poke(40, 25, kDrawnBlack);  // changed, but not by a drawing call
  LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before + 1);
  const ScreenImage shown = ReadPresentedImage();
  EXPECT_EQ(shown.At(6, 4), kDrawnBlack);
  EXPECT_EQ(shown.At(19, 9), kDrawnBlack);
  EXPECT_EQ(shown.At(20, 9), kDrawnWhite) << "just outside what was drawn";
  EXPECT_EQ(shown.At(40, 25), kDrawnWhite) << "a present copies what was drawn, not the screen";
}

TEST_F(PresentDrawn, NothingDrawnShowsNothing) {
  const UInt64 before = PresentedFrameCount();
  for (int frame = 0; frame < 5; ++frame) LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before);
  // A drawing that lands on no screen is nothing to show either.
  GWorldPtr world = nullptr;
  Rect box{0, 0, 8, 8};
  ASSERT_EQ(NewGWorld(&world, 32, &box, nullptr, nullptr, 0), noErr);
  {
    PortSwitch in(reinterpret_cast<GrafPtr>(world));
    PaintRect(&box);
  }
  LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before);
  DisposeGWorld(world);
}

TEST_F(PresentDrawn, ManyLooksInAFrameShowOneFrameCarryingEverything) {
  JustAfterRetrace();
  const UInt64 before = PresentedFrameCount();
  // Ten drawings a millisecond apart, a look after each, within a frame.
  for (SInt16 k = 0; k < 10; ++k) {
    Rect dot{2, static_cast<SInt16>(2 + 3 * k), 3, static_cast<SInt16>(3 + 3 * k)};
    PaintRect(&dot);
    Look();
    clock_test::AdvanceMicroseconds(1000);
  }
  EXPECT_EQ(PresentedFrameCount(), before) << "nothing before the retrace";
  LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before + 1);
  const ScreenImage shown = ReadPresentedImage();
  for (int k = 0; k < 10; ++k) EXPECT_EQ(shown.At(2 + 3 * k, 2), kDrawnBlack) << k;
}

TEST_F(PresentDrawn, OneFramePerRetraceWhileDrawingGoesOn) {
  const UInt64 before = PresentedFrameCount();
  // A loop that draws and looks every 2 ms for 100 ms: at most one frame
  // for each retrace passed, and the last drawing shown in the end.
  const UInt64 start = MicrosecondsNow();
  for (SInt16 k = 0; k < 50; ++k) {
    Rect dot{20, k, 21, static_cast<SInt16>(k + 1)};
    PaintRect(&dot);
    Look();
    clock_test::AdvanceMicroseconds(2000);
  }
  LookPastRetrace();
  const UInt64 retraces = (MicrosecondsNow() - start) / kFrame + 1;
  EXPECT_LE(PresentedFrameCount() - before, retraces);
  EXPECT_GE(PresentedFrameCount() - before, retraces - 2) << "drawing all along shows every frame";
  EXPECT_EQ(ReadPresentedImage().At(47, 20), kDrawnBlack);
}

TEST_F(PresentDrawn, WhatAFlushCopiedIsShownWithoutDrawingAgain) {
  // Flushed by hand (a menu's own flush): the next look shows it.
  Rect part{1, 1, 5, 5};
  PaintRect(&part);
  FlushScreenRect(&part);
  const UInt64 before = PresentedFrameCount();
  LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before + 1);
  EXPECT_EQ(ReadPresentedImage().At(2, 2), kDrawnBlack);
  LookPastRetrace();
  EXPECT_EQ(PresentedFrameCount(), before + 1) << "shown once";
}

TEST_F(PresentDrawn, ADelayShowsWhatWasDrawnBeforeIt) {
  // A button's flash: drawn, held for a few ticks, drawn back.
  Rect part{8, 8, 16, 16};
  const UInt64 before = PresentedFrameCount();
  InvertRect(&part);
  UInt32 ticks = 0;
  Delay(3, &ticks);
  Look();
  EXPECT_EQ(PresentedFrameCount(), before + 1);
  EXPECT_EQ(ReadPresentedImage().At(10, 10), kDrawnBlack);
}

}  // namespace
