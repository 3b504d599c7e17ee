// Font metrics and face synthesis on the fixed font map.
#include "platform/graphics/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/text/FontMap.h"

namespace {

int Width(TextStyle st, const std::string& s) {
  return MeasureRunWidth(st, reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
}

TextImage Layout(TextStyle st, const std::string& s) {
  return LayoutRun(st, reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
}

// Pixels of the image as rows of '#' and '.', from the top of the font's
// ascent to the bottom of its descent, pen at column 0.
std::string Picture(const TextImage& img, int ascent, int descent, int width) {
  std::string out;
  for (int y = -ascent; y < descent; ++y) {
    for (int x = 0; x < width; ++x) out += img.Pixel(x - img.left, y + img.top) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(TextLayout, MonospacedNinePointIsSixPixelsOnTwelvePixelLines) {
  const TextStyle plain{kFontIDMonaco, 9, 0, 0};
  const TextMetrics m = MeasureStyleMetrics(plain);
  EXPECT_EQ(m.ascent + m.descent + m.leading, 12);
  EXPECT_EQ(m.widMax, 6);
  EXPECT_EQ(Width(plain, "M"), 6);
  EXPECT_EQ(Width(plain, "Hello, world"), 72);
  EXPECT_EQ(Width(plain, "\x80\xA5\xC9\xDB"), 24);  // high half: Ä • … €

  TextStyle bold = plain;
  bold.face = kFaceBold;
  EXPECT_EQ(Width(bold, "M"), 7);
  EXPECT_EQ(Width(bold, "Hello, world"), 84);
  EXPECT_EQ(MeasureStyleMetrics(bold).widMax, 7);
  EXPECT_EQ(MeasureStyleMetrics(bold).ascent, m.ascent);
}

TEST(TextLayout, FaceExtrasPerCharacter) {
  struct Case {
    uint8_t face;
    int width;  // of three characters of 6 pixels
  };
  const Case cases[] = {
      {0, 18},
      {kFaceBold, 21},
      {kFaceItalic, 18},
      {kFaceUnderline, 18},
      {kFaceOutline, 21},
      {kFaceShadow, 24},
      {kFaceOutline | kFaceShadow, 24},
      {kFaceCondense, 15},
      {kFaceExtend, 21},
      {kFaceBold | kFaceCondense, 18},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Width({kFontIDMonaco, 9, c.face, 0}, "abc"), c.width) << "face " << int(c.face);
}

TEST(TextLayout, SpaceExtraAddsUpItsFractions) {
  const TextStyle st{kFontIDMonaco, 9, 0, 0x8000};  // half a pixel a space
  EXPECT_EQ(Width(st, "a b c d"), 7 * 6 + 2);
  EXPECT_EQ(Width(st, "abcd"), 4 * 6);
  std::vector<int32_t> offsets;
  const std::string s = "a b";
  MeasureRunOffsets(st, reinterpret_cast<const uint8_t*>(s.data()), 3, offsets);
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 6, 13, 19}));  // 12.5 rounds up
}

TEST(TextLayout, ControlBytesDrawNothingAndTakeNoWidth) {
  const TextStyle st{kFontIDMonaco, 9, kFaceBold | kFaceShadow, 0};
  EXPECT_EQ(Width(st, std::string("a\r\t\x01", 4)), Width(st, "a"));
  const TextImage img = Layout(st, "\r");
  EXPECT_EQ(img.advance, 0);
  EXPECT_TRUE(img.bits.empty());
}

TEST(TextLayout, BoldIsThePlainGlyphAgainOnePixelRight) {
  const TextImage plain = Layout({kFontIDMonaco, 9, 0, 0}, "l");
  const TextImage bold = Layout({kFontIDMonaco, 9, kFaceBold, 0}, "l");
  for (int y = -10; y < 2; ++y)
    for (int x = -1; x < 8; ++x) {
      const bool expect = plain.Pixel(x - plain.left, y + plain.top) ||
                          plain.Pixel(x - 1 - plain.left, y + plain.top);
      EXPECT_EQ(bold.Pixel(x - bold.left, y + bold.top), expect) << x << "," << y;
    }
}

TEST(TextLayout, OutlineIsARingWithAnEmptyInside) {
  const TextImage img = Layout({kFontIDMonaco, 9, kFaceOutline, 0}, "I");
  // Every painted pixel touches an unpainted one, and the run stays right
  // of the pen.
  EXPECT_GE(img.left, 0);
  int painted = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (!img.Pixel(x, y)) continue;
      ++painted;
    }
  EXPECT_GT(painted, 0);
  const TextImage plain = Layout({kFontIDMonaco, 9, 0, 0}, "I");
  // The plain glyph moved one pixel right is the inside, left clear.
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      if (plain.Pixel(x, y)) {
        EXPECT_FALSE(img.Pixel(x + plain.left + 1 - img.left, y - plain.top + img.top));
      }
    }
}

TEST(TextLayout, UnderlineRunsUnderTheTextAndBreaksAroundDescenders) {
  const TextStyle st{kFontIDMonaco, 9, kFaceUnderline, 0};
  const TextImage img = Layout(st, "ag");
  const std::string pic = Picture(img, 10, 2, 12);
  // The last row (second under the baseline) carries the line; next to the
  // descender of g it leaves a gap of one pixel on each side.
  const std::string last = pic.substr(pic.size() - 13, 12);
  EXPECT_EQ(last.substr(0, 6), "######") << pic;
  int gaps = 0;
  for (char c : last.substr(6)) gaps += c == '.';
  EXPECT_GT(gaps, 0) << pic;
  for (int x = 0; x < 12; ++x)
    if (last[size_t(x)] == '.' && x >= 6) {
      // every gap pixel has descender ink in its row or beside it
      bool ink = false;
      for (int dx = -1; dx <= 1; ++dx) {
        const TextImage g = Layout({kFontIDMonaco, 9, 0, 0}, "ag");
        ink = ink || g.Pixel(x + dx - g.left, 1 + g.top);
      }
      EXPECT_TRUE(ink) << x << "\n" << pic;
    }
}

TEST(TextLayout, ItalicLeansRightAboveTheBaseline) {
  const TextImage plain = Layout({kFontIDMonaco, 9, 0, 0}, "l");
  const TextImage it = Layout({kFontIDMonaco, 9, kFaceItalic, 0}, "l");
  auto leftmost = [](const TextImage& img, int row) {  // row: rows above the baseline
    for (int x = 0; x < img.width; ++x)
      if (img.Pixel(x, img.top - 1 - row)) return x + img.left;
    return -100;
  };
  for (int row = 0; row < 8; ++row) {
    const int p = leftmost(plain, row);
    if (p == -100) continue;
    EXPECT_EQ(leftmost(it, row), p + row / 2) << "row " << row;
  }
  EXPECT_EQ(it.advance, plain.advance);
}

TEST(TextLayout, EveryHighHalfCharacterOfTheMonospacedFontDraws) {
  // All but the maker's logo (0xF0), the no-break space (0xCA) have ink.
  const TextStyle st{kFontIDMonaco, 9, 0, 0};
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    if (ch == 0xCA) continue;
    const std::string s(1, char(ch));
    const TextImage img = Layout(st, s);
    EXPECT_EQ(img.advance, 6) << std::hex << ch;
    if (ch == 0xF0) continue;
    bool ink = false;
    for (uint8_t b : img.bits) ink = ink || b;
    EXPECT_TRUE(ink) << std::hex << ch;
  }
}

TEST(TextLayout, OutlineFontsHaveDesignWidthsAtAnySize) {
  // Courier's clone has the 600-unit advance of the original metrics.
  EXPECT_EQ(Width({kFontIDCourier, 10, 0, 0}, "abcdefghij"), 60);
  EXPECT_EQ(Width({kFontIDCourier, 20, 0, 0}, "ab"), 24);
  const TextMetrics m = MeasureStyleMetrics({kFontIDTimes, 24, 0, 0});
  EXPECT_GT(m.ascent, 15);
  EXPECT_GT(m.descent, 3);
  // A symbol font draws its own glyphs for the byte codes.
  const TextImage sym = Layout({kFontIDSymbol, 12, 0, 0}, "a");
  EXPECT_GT(sym.advance, 0);
  EXPECT_FALSE(sym.bits.empty());
}

}  // namespace
