// Drawing on a second screen: a port on the screens draws across all of
// them in global coordinates, whatever each screen's depth, and what it
// draws on the second one is shown there when that screen is presented
// full screen, as a run on it is.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/time/Clock.h"

namespace {

constexpr uint32_t kSecondWhite = 0xFFFFFF;
constexpr uint32_t kSecondBlack = 0x000000;

GDHandle TheSecondScreen() { return GetNextDevice(GetMainDevice()); }

class SecondScreen : public ::testing::TestWithParam<int16_t> {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    ASSERT_NE(TheSecondScreen(), nullptr);
  }
  void TearDown() override {
    EndFullScreenPresentation();
    ResetEventState();
    clock_test::UseRealClock();
  }
  // The test's port spans both screens, as the window manager's does.
  void SpanDesktop() {
    Rect all{0, 0, 32, 80};
    PortSize(80, 32);
    RectRgn(fx.port.visRgn, &all);
  }
  static void LookPastRetrace() {
    EventRecord ev;
    EventAvail(everyEvent, &ev);
    clock_test::AdvanceMicroseconds(20000);
    EventAvail(everyEvent, &ev);
  }

  // The main screen on the left, the second (of the depth under test) on
  // its right.
  ScreenFixture fx{{VirtualScreen{Rect{0, 0, 32, 40}, 32}, VirtualScreen{Rect{0, 40, 32, 80}, GetParam()}}};
};

TEST_P(SecondScreen, AShapeAcrossBothScreensLandsOnEach) {
  SpanDesktop();
  Rect all{0, 0, 32, 80};
  EraseRect(&all);
  Rect across{4, 30, 12, 50};  // global: 10 columns on each screen
  PaintRect(&across);
  const ScreenImage main = ReadDeviceImage(GetMainDevice());
  const ScreenImage second = ReadDeviceImage(TheSecondScreen());
  EXPECT_EQ(main.At(35, 6), kSecondBlack);
  EXPECT_EQ(second.At(0, 6), kSecondBlack) << "global column 40";
  EXPECT_EQ(second.At(9, 11), kSecondBlack) << "global column 49";
  EXPECT_EQ(second.At(10, 6), kSecondWhite) << "past the shape";
  EXPECT_EQ(second.At(0, 12), kSecondWhite) << "below the shape";
}

TEST_P(SecondScreen, AWindowOnlyOnTheSecondScreenDrawsThere) {
  // A port whose coordinates put its top-left at global (4, 50), as a
  // window there has: text, a copy and a line all land on the second screen.
  CGrafPort win{};
  OpenCPort(&win);
  PortSwitch in(reinterpret_cast<GrafPtr>(&win));
  MovePortTo(50, 4);
  PortSize(24, 20);
  Rect mine{0, 0, 20, 24};
  RectRgn(win.visRgn, &mine);
  EraseRect(&mine);
  Rect box{2, 2, 6, 6};
  PaintRect(&box);
  GWorldPtr world = nullptr;
  Rect src{0, 0, 4, 4};
  ASSERT_EQ(NewGWorld(&world, 32, &src, nullptr, nullptr, 0), noErr);
  {
    PortSwitch off(reinterpret_cast<GrafPtr>(world));
    PaintRect(&src);
  }
  Rect dst{10, 10, 14, 14};
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(&win), &src, &dst, srcCopy, nullptr);
  DisposeGWorld(world);
  MoveTo(0, 18);
  LineTo(23, 18);
  const ScreenImage second = ReadDeviceImage(TheSecondScreen());
  EXPECT_EQ(second.At(10 + 3, 4 + 3), kSecondBlack) << "the painted box";
  EXPECT_EQ(second.At(10 + 11, 4 + 11), kSecondBlack) << "the copied square";
  EXPECT_EQ(second.At(10 + 20, 4 + 18), kSecondBlack) << "the line";
  EXPECT_EQ(second.At(10 + 8, 4 + 8), kSecondWhite) << "the erased window between them";
  EXPECT_EQ(ReadDeviceImage(GetMainDevice()).At(5, 5), kSecondWhite) << "nothing on the main screen";
  CloseCPort(&win);
}

TEST_P(SecondScreen, ARunCoveringTheSecondScreenShowsWhatIsDrawnThere) {
  Rect screen2{0, 40, 32, 80};
  ASSERT_EQ(BeginFullScreenPresentation(&screen2), noErr);
  ASSERT_EQ(FullScreenDevices().size(), 1u);
  SpanDesktop();
  EraseRect(&screen2);
  Rect stimulus{10, 50, 20, 60};
  PaintRect(&stimulus);
  LookPastRetrace();
  const ScreenImage shown = ReadPresentedScreen(0);
  ASSERT_EQ(shown.width, 40);
  EXPECT_EQ(shown.At(15, 15), kSecondBlack);
  EXPECT_EQ(shown.At(5, 5), kSecondWhite);
}

INSTANTIATE_TEST_SUITE_P(Depths, SecondScreen, ::testing::Values(1, 8, 32));

}  // namespace
