// Screen depths under rectangles, also while drawing goes to an off-screen
// buffer, and the grey of dimmed drawing.
#include "toolkit/drawing/ColorDepth.h"

#include "DrawingTestSupport.h"

namespace {

// Sets two screens of different depth side by side, so that a rectangle can lie on one, on both or
// on neither. The tests ask for depths in global and local coordinates, during buffered drawing,
// and for the grey that dimmed drawing picks from them.
class ColorDepth : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // A deep main screen and a shallow one to its right.
    UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{0, 1024, 768, 2048}, 8}});
  }
};

TEST_F(ColorDepth, AnswersTheShallowestOrDeepestScreenUnderARectangle) {
  // The window also becomes the current port, so local (0, 0) stands for global top 100, left
  // 1100, on the 8-bit screen.
  ASSERT_NE(Window(Rect{100, 1100, 300, 1400}), nullptr);  // on the shallow screen
  struct Case {
    const char* name;
    bool hasBox;
    Rect box;
    short global, maximum;
    short expected;
  };
  // The columns 1000 to 1100 cross the border at 1024, so both screens count, and maximum picks
  // the deeper one. A rectangle on no screen gives 128. Without a box, maximum -1 asks for the
  // main screen and 0 for the port's rectangle.
  const Case cases[] = {
      {"main screen only", true, Rect{10, 10, 20, 20}, 1, 0, 32},
      {"across both, shallowest", true, Rect{10, 1000, 20, 1100}, 1, 0, 8},
      {"across both, deepest", true, Rect{10, 1000, 20, 1100}, 1, 1, 32},
      {"on no screen", true, Rect{-300, -300, -200, -200}, 1, 0, 128},
      {"a local box in the window", true, Rect{0, 0, 10, 10}, 0, 0, 8},
      {"the main screen", false, {}, 0, -1, 32},
      {"the port's rectangle", false, {}, 0, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetColorDepth(c.hasBox ? &c.box : nullptr, c.global, c.maximum), c.expected);
  }
  VelmarEnv.theWorld.hasColorQD = false;
  // Without colour drawing the answer is 1, even though the main screen has 32 bits.
  EXPECT_EQ(GetColorDepth(nullptr, 0, -1), 1);
}

TEST_F(ColorDepth, WhileDrawingIntoTheBufferLocalRectanglesStillMeanTheScreen) {
  ASSERT_NE(Window(Rect{100, 1100, 300, 1400}), nullptr);
  const Rect local{20, 20, 40, 40};
  const Rect area{10, 10, 100, 100};
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  // Shallowest and deepest agree at 8, so the box was matched to the shallow screen alone, not to
  // the main one.
  EXPECT_EQ(GetColorDepth(&local, 0, 0), 8);
  EXPECT_EQ(GetColorDepth(&local, 0, 1), 8);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
}

TEST_F(ColorDepth, DimmedDrawingTakesARealGreyWhereTheScreenHasOne) {
  struct Case {
    const char* name;
    int16_t depth;
    bool colour;
    short system;
    short expected;
  };
  const Case cases[] = {
      {"deep screen", 32, true, 0x1040, 1},
      {"eight bits", 8, true, 0x1040, 1},
      {"one bit: no grey", 1, true, 0x1040, 0},
      {"no colour drawing", 32, false, 0x1040, 0},
      {"a system before 7.0", 32, true, 0x0607, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes first in each case, because it disposes of the windows and fills the machine's record
    // anew, which would undo the two settings below.
    UseScreens({{Rect{0, 0, 768, 1024}, c.depth}});
    VelmarEnv.theWorld.hasColorQD = c.colour;
    VelmarEnv.theWorld.systemVersion = c.system;
    ASSERT_NE(Window(Rect{100, 100, 200, 200}), nullptr);
    // The answer says which way the grey was made, and ResetColor needs it later to take back the
    // right one.
    const short real = SetColorGrayForBox(nullptr);
    EXPECT_EQ(real, c.expected);
    RGBColor fore;
    GetForeColor(&fore);
    if (real) {
      EXPECT_NE(fore, (RGBColor{0, 0, 0}));
      EXPECT_NE(fore, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
      EXPECT_EQ(qd.thePort->pnPat, patterns::kBlack);
    } else {
      // Without a real grey, dimming falls back on the grey pattern in the pen.
      EXPECT_EQ(qd.thePort->pnPat, patterns::kGray);
    }
    ResetColor(real);
    GetForeColor(&fore);
    EXPECT_EQ(fore, (RGBColor{0, 0, 0}));
    EXPECT_EQ(qd.thePort->pnPat, patterns::kBlack);
  }
}

}  // namespace
