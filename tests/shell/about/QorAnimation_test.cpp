// The animated logo: where it goes, what one step does to the colours and
// to the screen, shallow screens, and colours that stay in range.
#include <cstdlib>

#include "AboutTestSupport.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/AnimatedPixels.h"

namespace {

RGBColor Entry(CTabHandle t, int i) { return (**t).ctTable[i].rgb; }

// Pixels of the screen inside `box` (global).
std::vector<uint32_t> Pixels(const Rect& box) {
  const ScreenImage img = ReadScreenImage();
  std::vector<uint32_t> out;
  for (int v = box.top; v < box.bottom; ++v)
    for (int h = box.left; h < box.right; ++h) out.push_back(img.At(h, v));
  return out;
}

uint32_t Word(const RGBColor& c) { return uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 | c.blue >> 8; }

Rect GlobalBox(DialogPtr dial, Rect box) {
  PortSwitch port(GetDialogWindow(dial));
  LocalToGlobal(reinterpret_cast<Point*>(&box.top));
  LocalToGlobal(reinterpret_cast<Point*>(&box.bottom));
  return box;
}

}  // namespace

class QorTest : public AboutTest {};

TEST_F(QorTest, TheLogoSitsAtItsPlaceInTheLogoArea) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  // Item 7 is hidden by now: its width and height are those of the template.
  Rect area = ItemBox(about, kAboutLogoItem);
  area.left -= 16384;
  area.right -= 16384;
  const short w = static_cast<short>(area.right - area.left), h = static_cast<short>(area.bottom - area.top);
  EXPECT_EQ(animateBox.left, (w - 227) / 2 + 8);
  EXPECT_EQ(animateBox.top, (h - 168) / 2 - 25);
  EXPECT_EQ(animateBox.right - animateBox.left, 227);
  EXPECT_EQ(animateBox.bottom - animateBox.top, 168);
}

// One step of a fresh animation scrolls the odd colours by the pattern and
// shows through the palette, the picture untouched, at 8 and 32 bits.
TEST_F(QorTest, OneStepMovesTheShownLogoThroughThePalette) {
  for (short depth : {8, 32}) {
    SCOPED_TRACE(depth);
    UseDepth(depth);
    const ScreenImage desk = ReadScreenImage();
    DialogPtr about = DoAboutZYM(nullptr, 0);
    ASSERT_NE(about, nullptr);
    ASSERT_NE(animated, nullptr);
    DrawUpdates();
    EXPECT_TRUE(Hidden(about, kAboutLogoItem));
    const Rect box = GlobalBox(about, animateBox);
    const std::vector<uint32_t> before = Pixels(box);
    const ScreenImage wholeBefore = ReadScreenImage();
    const PixelTarget screen = ResolveBits(&qd.screenBits);
    std::vector<uint32_t> rawBefore;
    for (int v = box.top; v < box.bottom; ++v)
      for (int h = box.left; h < box.right; ++h) rawBefore.push_back(GetPixelValue(screen, h, v));

    AnimateQor(animate_window, reinterpret_cast<Ptr>(animated), 0);

    for (int f = 0; f < 7; ++f) {
      const RGBColor want = Entry(animated->origColors, 2 * scrollPattern[(1 + f) % 12] + 1);
      const RGBColor got = Entry(animated->utilColors, 2 * f + 1);
      EXPECT_TRUE(got == want) << "entry " << 2 * f + 1;
    }
    const std::vector<uint32_t> after = Pixels(box);
    int changed = 0;
    std::vector<uint32_t> shown;
    for (int i = 0; i < 15; ++i) shown.push_back(Word(Entry(animated->utilColors, i)));
    shown.push_back(Word(Entry(animated->trueColors, 15)));
    for (size_t k = 0; k < after.size(); ++k) {
      if (after[k] == before[k]) continue;
      ++changed;
      // A changed pixel shows one of the palette's colours now.
      bool known = false;
      for (uint32_t c : shown) known = known || (c & 0xF0F0F0) == (after[k] & 0xF0F0F0);
      ASSERT_TRUE(known) << std::hex << after[k];
    }
    EXPECT_GT(changed, 1000);
    // Nothing else on the screen changes colour with the logo: around the
    // box the screen is as before it opened.
    const ScreenImage wholeAfter = ReadScreenImage();
    const Rect frame = (**reinterpret_cast<WindowPeek>(GetDialogWindow(about))->strucRgn).rgnBBox;
    for (int v = 0; v < wholeAfter.height; ++v) {
      for (int h = 0; h < wholeAfter.width; ++h) {
        if (h >= frame.left && h < frame.right && v >= frame.top && v < frame.bottom) continue;
        ASSERT_EQ(wholeAfter.At(h, v), desk.At(h, v)) << h << "," << v;
      }
    }
    for (int v = 0; v < wholeAfter.height; ++v) {
      for (int h = 0; h < wholeAfter.width; ++h) {
        if (h >= box.left && h < box.right && v >= box.top && v < box.bottom) continue;
        ASSERT_EQ(wholeAfter.At(h, v), wholeBefore.At(h, v)) << h << "," << v;
      }
    }
    if (depth == 8) {
      // Only the colour table changed: every pixel keeps its index.
      size_t k = 0;
      for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.right; ++h, ++k) ASSERT_EQ(GetPixelValue(screen, h, v), rawBefore[k]);
    } else {
      EXPECT_GT(CountAnimatedPixels(animate_window), 30000u);
    }
    SavePng("about-" + std::to_string(depth) + "-bits");
    CloseSplash(GetDialogWindow(about));
  }
}

// On a direct screen what is drawn over the logo stays: only pixels still
// showing their entry's colour follow the palette.
TEST_F(QorTest, DrawingOverTheLogoIsNotRepaintedByTheAnimation) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(animated, nullptr);
  DrawUpdates();
  SetPort(GetDialogWindow(about));
  Rect over = animateBox;
  over.right = static_cast<short>(over.left + 60);
  PaintRect(&over);  // black
  const Rect global = GlobalBox(about, over);
  for (int i = 0; i < 20; ++i) AnimateQor(animate_window, reinterpret_cast<Ptr>(animated), 0);
  for (uint32_t p : Pixels(global)) ASSERT_EQ(p & 0xFFFFFF, 0u);
  CloseSplash(GetDialogWindow(about));
}

TEST_F(QorTest, ShallowScreensShowAStillLogoWithoutLabelOrStepButton) {
  for (short depth : {1, 2}) {
    SCOPED_TRACE(depth);
    UseDepth(depth);
    DialogPtr about = DoAboutZYM(nullptr, 0);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(animated, nullptr);
    EXPECT_TRUE(Hidden(about, kAboutLabelItem));
    EXPECT_TRUE(Hidden(about, kAboutStepItem));
    EXPECT_FALSE(Hidden(about, kAboutLogoItem));
    DrawUpdates();
    const Rect logo = GlobalBox(about, ItemBox(about, kAboutLogoItem));
    const std::vector<uint32_t> before = Pixels(logo);
    for (int i = 0; i < 30; ++i) {
      clock_test::AdvanceTicks(1);
      AboutBackground(GetDialogWindow(about));
    }
    EXPECT_EQ(Pixels(logo), before);
    SavePng("about-" + std::to_string(depth) + "-bits");
    CloseSplash(GetDialogWindow(about));
  }
}

// Components near both ends, pulsed and drifted for a thousand steps, never
// wrap round: each moves by at most a pulse and a drift per step.
TEST_F(QorTest, ColoursNearTheEndsStayInRangeForAThousandSteps) {
  std::string clut = "resource 'clut' 300 \"Animation Colors\"\n  hex 0000 0000 0000 000F\n";
  for (int i = 0; i < 16; ++i) {
    char line[64];
    // Red bright, green and blue at the ends: a darkening pulse reaches
    // them before red stops it, and the drift pushes them outwards.
    std::snprintf(line, sizeof line, "  hex %04X FFFF %04X %04X\n", i, i % 2 ? 0x0010 : 0xFFF0,
                  i % 2 ? 0xFFF8 : 0x0040);
    clut += line;
  }
  clut += "end\n";
  OpenResources(root + "/colours.rsrc", clut);
  const Rect r{100, 100, 300, 400};
  WindowPtr window = NewCWindow(nullptr, &r, PStr("W"), true, plainDBox, kFirstWindowOfClass, false, 0);
  animate_window = window;
  animated = OpenAnimatedQor(window, nullptr);
  ASSERT_NE(animated, nullptr);
  auto components = [](const RGBColor& c) { return std::vector<int>{c.red, c.green, c.blue}; };
  std::vector<std::vector<int>> last;
  for (int i = 0; i < 16; ++i) last.push_back(components(Entry(animated->utilColors, i)));
  for (int step = 0; step < 1000; ++step) {
    // Once a cycle the odd colours are put back at once: no drift to bound.
    const bool restoring = animated->colorChange == 0;
    AnimateQor(window, reinterpret_cast<Ptr>(animated), 0);
    for (int i = 0; i < 16; ++i) {
      if (restoring && i % 2) {
        last[i] = components(Entry(animated->utilColors, i));
        continue;
      }
      const std::vector<int> now = components(Entry(animated->utilColors, i));
      for (int k = 0; k < 3; ++k)
        ASSERT_LE(std::abs(now[k] - last[i][k]), 3000) << "step " << step << " entry " << i << " component " << k;
      last[i] = now;
    }
  }
  CloseAnimatedQor(reinterpret_cast<Ptr>(animated), nullptr, nullptr);
  EXPECT_EQ(animated, nullptr);
  DisposeWindow(window);
}

TEST_F(QorTest, PictureColoursGoToTheNearestAnimatedEntryTheFirstOfEqualOnes) {
  const Rect r{100, 100, 300, 400};
  WindowPtr window = NewCWindow(nullptr, &r, PStr("W"), true, plainDBox, kFirstWindowOfClass, false, 0);
  animate_window = window;
  animated = OpenAnimatedQor(window, nullptr);
  ASSERT_NE(animated, nullptr);
  ColorSpec* t = (**animated->trueColors).ctTable;
  t[4].rgb = RGBColor{1000, 1000, 1000};
  t[9].rgb = RGBColor{1000, 1000, 1000};
  struct Case {
    RGBColor color;
    SInt32 entry;
  } cases[] = {
      {t[4].rgb, 4},                    // equal to two: the first
      {RGBColor{1100, 950, 1000}, 4},   // nearest by the summed differences
      {t[15].rgb, 15},
      {t[0].rgb, 0},
  };
  for (const Case& c : cases) {
    RGBColor color = c.color;
    SInt32 index = -1;
    EXPECT_TRUE(UsePalleteColors(&color, &index));
    EXPECT_EQ(index, c.entry);
  }
  CloseAnimatedQor(reinterpret_cast<Ptr>(animated), nullptr, nullptr);
  DisposeWindow(window);
}
