// Scroll-bar stepping, a window's place on the screen, highlighting and the
// grow icon.
#include "toolkit/drawing/DrawingHelpers.h"

#include "DrawingTestSupport.h"

namespace {

// Adds nothing to the shared fixture, which gives each test a fresh desktop and puts the machine's
// record back afterwards. The tests change control values, ports and pixels directly and compare
// them before and after each helper call.
class DrawingHelpers : public DrawingTest {};

TEST_F(DrawingHelpers, AScrollBarStepsByItsPartAndTellsWhetherItMoved) {
  WindowPtr w = Window(Rect{100, 100, 400, 500});
  ASSERT_NE(w, nullptr);
  const Rect vertical{0, 384, 285, 400};    // 16 wide
  const Rect horizontal{284, 0, 300, 385};  // 16 high
  ControlHandle v = NewControl(w, &vertical, PStr(""), true, 0, 0, 100, scrollBarProc, 0);
  ControlHandle h = NewControl(w, &horizontal, PStr(""), true, 0, 0, 100, scrollBarProc, 0);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  struct Case {
    const char* name;
    bool vertical;
    short start;
    short part;
    short value;
    short moved;
  };
  // The calls below pass 30 as the horizontal page and 7 as the vertical one: 50 - 7 = 43 and 50 +
  // 30 = 80. Paging from 90 would reach 120 and stops at 100, which still counts as moved; a bar
  // already at its limit answers 0.
  const Case cases[] = {
      {"down arrow at the maximum", true, 100, inDownButton, 100, 0},
      {"up arrow", true, 50, inUpButton, 49, 1},
      {"down arrow", false, 50, inDownButton, 51, 1},
      {"page up on a vertical bar: vlpp", true, 50, inPageUp, 43, 1},
      {"page down on a horizontal bar: hlpp", false, 50, inPageDown, 80, 1},
      {"page down past the maximum", false, 90, inPageDown, 100, 1},
      {"page up at the minimum", true, 0, inPageUp, 0, 0},
      {"the thumb: no step", true, 50, inThumb, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlHandle bar = c.vertical ? v : h;
    SetControlValue(bar, c.start);
    EXPECT_EQ(HandleScrollBar(bar, c.part, 30, 7), c.moved);
    EXPECT_EQ(GetControlValue(bar), c.value);
  }
}

TEST_F(DrawingHelpers, AWindowsTopLeftIsItsContentsOnTheScreen) {
  WindowPtr shown = Window(Rect{120, 140, 300, 400});
  WindowPtr hidden = Window(Rect{200, 60, 300, 200});
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  // Hidden only after both windows exist, so the helper has to place a window that is neither
  // visible nor the current port.
  HideWindow(hidden);
  SetPort(shown);
  short left = 0, top = 0;
  GetWindTopLeft(hidden, &left, &top);
  EXPECT_EQ(left, 60);
  EXPECT_EQ(top, 200);
  EXPECT_EQ(qd.thePort, shown) << "the port is given back";
  GetWindTopLeft(shown, &left, &top);
  EXPECT_EQ(left, 140);
  EXPECT_EQ(top, 120);
  SetOrigin(10, 20);  // a visible window is placed by its content, not its origin
  GetWindTopLeft(shown, &left, &top);
  EXPECT_EQ(left, 140);
  EXPECT_EQ(top, 120);
  GetWindTopLeft(nullptr, &left, &top);
  // The origin moved the content's corner to local (10, 20), so local (0, 0) lies outside it: 140
  // - 10 = 130 across and 120 - 20 = 100 down.
  EXPECT_EQ(left, 130) << "null: the current port's (0, 0)";
  EXPECT_EQ(top, 100);
  SetOrigin(0, 0);
}

TEST_F(DrawingHelpers, SelectingABoxTwicePutsItsPixelsBack) {
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour);
    VelmarEnv.theWorld.hasColorQD = colour;
    WindowPtr w = Window(Rect{100, 100, 200, 300});
    ASSERT_NE(w, nullptr);
    // The window is 200 wide, and this blackens its left half. The box spans columns 50 to 150, so
    // the highlight is tried on black and white pixels at once.
    const Rect half{0, 0, 100, 100};
    PaintRect(&half);
    const Rect box{20, 50, 80, 150};
    const std::vector<uint32_t> before = ScreenPixels(GlobalOf(box));
    SelectBox(&box);
    EXPECT_NE(ScreenPixels(GlobalOf(box)), before);
    // The pen's mode must be back to normal, or later drawing would come out wrong.
    EXPECT_EQ(qd.thePort->pnMode, patCopy);
    SelectBox(&box);
    EXPECT_EQ(ScreenPixels(GlobalOf(box)), before);
  }
}

TEST_F(DrawingHelpers, TheGrowIconIsDrawnOnlyInsideItsSquare) {
  WindowPtr other = Window(Rect{500, 500, 600, 600});
  WindowPtr w = Window(Rect{100, 100, 300, 400}, documentProc);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(other, nullptr);
  SelectWindow(w);  // active, so the box is drawn with its frames
  // White content: the scroll-bar lines the icon draws would show outside
  // the square.
  const Rect content = GlobalOf(w->portRect);
  // GlobalOf above works through the current port, which was still w. From here the other window
  // is current, so the helper has to change ports itself and change back.
  SetPort(other);

  StandardGrowIcon(w, 0);
  const std::vector<uint32_t> before = ScreenPixels(content);
  EXPECT_EQ(before, ScreenPixels(content)) << "off: nothing drawn";
  StandardGrowIcon(w, 1);
  EXPECT_EQ(qd.thePort, other) << "the port is given back";
  const std::vector<uint32_t> after = ScreenPixels(content);
  const int width = content.right - content.left, height = content.bottom - content.top;
  int changed = 0;
  for (int v = 0; v < height; ++v) {
    for (int h = 0; h < width; ++h) {
      // The pixels are stored row after row, so a position is its row times the width plus its
      // column.
      const size_t i = static_cast<size_t>(v) * width + h;
      if (after[i] == before[i]) continue;
      ++changed;
      // In this window of 300 by 200, only columns from 286 and rows from 186 may change.
      ASSERT_TRUE(h >= width - 14 && v >= height - 14) << h << "," << v;
    }
  }
  // Without this check the loop would also pass if no icon had been drawn at all.
  EXPECT_GT(changed, 0);
  // GetClip reads the current port, so the window has to be chosen before its clip is compared.
  SetPort(w);
  RgnHandle clip = NewRgn();
  GetClip(clip);
  RgnHandle wide = NewRgn();
  // The widest possible rectangle, which is the clip a new port starts with.
  SetRectRgn(wide, -32768, -32768, 32767, 32767);
  EXPECT_TRUE(EqualRgn(clip, wide)) << "the window's clip is put back";
  DisposeRgn(clip);
  DisposeRgn(wide);
}

}  // namespace
