// Tracking a click on a self-drawn check mark: the answer by where the
// button is let go, the pressed mark shown for at least the shortest click,
// and the pixels under it put back afterwards.
#include "toolkit/drawing/CheckMarkTracking.h"

#include <functional>
#include <memory>
#include <optional>

#include "platform/events/EventSource.h"
#include "platform/events/InputDriver.h"
#include "platform/events/LaterSteps.h"
#include "platform/graphics/shapes/Pattern.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/drawing/DrawingTestSupport.h"

namespace {


class CheckMarkTrackingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    input = std::make_unique<InputDriver>();
    w = Window(Rect{100, 100, 300, 400});
    SetPort(w);
    // Something under the mark that must come back: the grey pattern.
    Rect all = w->portRect;
    FillRect(&all, &patterns::kGray);
  }
  void TearDown() override {
    input.reset();
    DrawingTest::TearDown();
  }
  // Presses at `down`, lets go at `up` after `hold` ticks; answers the
  // tracker's result once the press has arrived.
  bool Track(Point down, Point up, UInt32 hold) {
    Point gDown = down, gUp = up;
    LocalToGlobal(&gDown);
    LocalToGlobal(&gUp);
    const UInt32 now = TickCount();
    input->MouseDown(gDown, 0, now + 1);
    if (up.h != down.h || up.v != down.v) input->MoveMouse(gUp, now + 1 + hold / 2);
    input->MouseUp(gUp, now + 1 + hold);
    EventRecord e{};
    while (!WaitNextEvent(mDownMask, &e, 1, nullptr)) {
    }
    pressedAt = TickCount();
    return ManualCheckMarkTracking(&box, &box);
  }
  std::unique_ptr<InputDriver> input;
  LaterSteps later;
  WindowPtr w = nullptr;
  Rect box{40, 40, 56, 56};
  UInt32 pressedAt = 0;
};

TEST_F(CheckMarkTrackingTest, TheReleaseDecides) {
  struct Case {
    Point up;
    bool inside;
  } cases[] = {{{48, 48}, true}, {{48, 120}, false}};
  for (const Case& c : cases) EXPECT_EQ(Track(Point{48, 48}, c.up, 6), c.inside) << c.up.h;
}

TEST_F(CheckMarkTrackingTest, ThePressedMarkShowsThenThePixelsComeBack) {
  const Rect global = GlobalOf(box);
  const std::vector<uint32_t> before = ScreenPixels(global);
  std::vector<uint32_t> pressed;
  later.At(TickCount() + 4, [&] { pressed = ScreenPixels(global); });
  EXPECT_TRUE(Track(Point{48, 48}, Point{48, 48}, 8));
  ASSERT_FALSE(pressed.empty());
  EXPECT_NE(pressed, before) << "the pressed mark is drawn";
  EXPECT_EQ(ScreenPixels(global), before) << "the pixels under it are back";
  SaveScreenPNG((std::string(MENTOVA_BUILD_DIR) + "/checkmark-tracking.png").c_str());
}

TEST_F(CheckMarkTrackingTest, AQuickClickStillShowsForTheShortestTime) {
  EXPECT_TRUE(Track(Point{48, 48}, Point{48, 48}, 1));
  EXPECT_GE(TickCount() - pressedAt, kTrackedClickTicks);
}

}  // namespace
