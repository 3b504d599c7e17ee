// Strings fitted into widths: kept whole when they fit, shortened with an
// ellipsis, condensed or right-aligned as asked, the caller's bytes kept;
// and clickable labels. Monaco 9 draws 6 pixels a character, so the widths
// are known.
#include "toolkit/drawing/FittedStrings.h"

#include "DrawingTestSupport.h"
#include "platform/graphics/text/TextDrawing.h"

namespace {

// Compares fitted text with plain text pixel by pixel. The fixture sets up a 32-bit world 200
// pixels wide and 40 high with a fixed-width font. Drawn blanks the port, puts the pen at (10,
// 20), runs one drawing call and returns the pixels, so what DrawWideString shows can be held
// against a DrawString of the text expected. The width it returns, the pen and the port's text
// settings are checked beside the picture.
constexpr short kMonaco = 4;
constexpr short kLeft = 10, kBase = 20;

class FittedStrings : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_NE(World(32, Rect{0, 0, 40, 200}), nullptr);
    TextFont(kMonaco);
    TextSize(9);
  }
  // What the port shows after `draw`, from a blank start.
  template <typename Draw>
  std::vector<uint32_t> Drawn(Draw draw) {
    // Blanking and placing the pen before each call leaves the call itself as the one thing in
    // which two pictures can differ.
    EraseRect(&qd.thePort->portRect);
    MoveTo(kLeft, kBase);
    draw();
    return Values();
  }
  static std::vector<uint32_t> Values() {
    // Reads whatever pixel map the current port has, row by row, and drops each pixel's top byte
    // so that colour alone is compared.
    const PixelTarget t = ResolvePixMap(qd.thePort->portPixMap);
    std::vector<uint32_t> out;
    for (int v = t.bounds.top; v < t.bounds.bottom; ++v)
      for (int h = t.bounds.left; h < t.bounds.right; ++h) out.push_back(GetPixelValue(t, h, v) & 0xFFFFFF);
    return out;
  }
  static short PenH() {
    Point p;
    GetPen(&p);
    return p.h;
  }
};

TEST_F(FittedStrings, AStringThatFitsIsDrawnWhole) {
  // Six characters of 6 pixels make 36, exactly the width given below: an exact fit must not count
  // as too long.
  const PStr text("abcdef");
  const auto whole = Drawn([&] { DrawString(text); });
  short measured = 0;
  EXPECT_EQ(Drawn([&] { measured = DrawWideString(text, 36, 0); }), whole);
  EXPECT_EQ(measured, 36);
}

TEST_F(FittedStrings, ATooLongStringEndsInAnEllipsisAndTheCallersBytesStay) {
  const PStr text("abcdefghij");  // 60 pixels
  // A full copy, bytes beyond the length included, so that shortening the string in place would
  // show in the comparison at the end.
  Str255 caller;
  std::memcpy(caller, text.s, sizeof caller);
  // 0xC9 is the ellipsis in Mac Roman. In 40 pixels six cells of 6 fit, five letters and the
  // ellipsis, hence the 36 measured.
  const auto expected = Drawn([] { DrawString(PStr("abcde\xC9")); });
  short measured = 0;
  EXPECT_EQ(Drawn([&] { measured = DrawWideString(caller, 40, 0); }), expected);
  EXPECT_EQ(measured, 36);
  EXPECT_EQ(std::memcmp(caller, text.s, sizeof caller), 0);
  EXPECT_EQ(qd.thePort->txFace, normal);
}

TEST_F(FittedStrings, NegativeValuesRightAlignAndMinusOneCondenses) {
  const PStr text("abcdefghij");
  const auto truncated = Drawn([] { DrawString(PStr("abcde\xC9")); });
  // Below -1: truncated only, moved right by the 4 pixels it leaves free.
  short measured = 0;
  EXPECT_EQ(Drawn([&] { measured = DrawWideString(text, 40, -2); }),
            Drawn([] {
              Move(4, 0);
              DrawString(PStr("abcde\xC9"));
            }));
  EXPECT_EQ(measured, 36);
  for (short condenseOK : {-1, 1}) {
    SCOPED_TRACE(condenseOK);
    const auto shown = Drawn([&] { measured = DrawWideString(text, 40, condenseOK); });
    EXPECT_NE(shown, truncated) << "condensed";
    EXPECT_GE(measured, 36) << "condensed text keeps at least as much of the string";
    EXPECT_LE(measured, 40);
    if (condenseOK < 0) {
      // The pen started at 10, so it must stop at 50 however wide the condensed text came out.
      EXPECT_EQ(PenH(), kLeft + 40) << "right-aligned: the text ends at the width";
    }
    EXPECT_EQ(qd.thePort->txFace, normal) << "the face is put back";
  }
}

TEST_F(FittedStrings, AStringShortenedToNothingDrawsADot) {
  // Starts at -1 so that the 0 expected must come from the call. In 3 pixels not even one 6-pixel
  // character fits.
  short measured = -1;
  const auto shown = Drawn([&] { measured = DrawWideString(PStr("abc"), 3, 0); });
  EXPECT_EQ(measured, 0);
  int dark = 0;
  for (uint32_t px : shown) dark += px != 0xFFFFFF;
  EXPECT_EQ(dark, 1);
}

TEST_F(FittedStrings, AClickableLabelIsABulletAndAFittedText) {
  TextFont(0);
  TextSize(12);
  TextFace(bold);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // A red ground tells the three outcomes apart: red is untouched, white is erased, other colours
  // are drawn.
  PaintRect(&qd.thePort->portRect);
  ForeColor(blackColor);
  const Rect box{5, 5, 20, 60};  // 55 wide: "• " leaves the rest for the label
  DrawClickable(&box, PStr("a long label"), italic);
  // The label asks for italic, so the font, size and face set above must be back in the port
  // afterwards.
  EXPECT_EQ(qd.thePort->txFont, 0);
  EXPECT_EQ(qd.thePort->txSize, 12);
  EXPECT_EQ(qd.thePort->txFace, bold);
  const PixelTarget t = ResolvePixMap(qd.thePort->portPixMap);
  auto px = [&](int h, int v) { return GetPixelValue(t, h, v) & 0xFFFFFF; };
  int dark = 0, touchedBeyond = 0;
  for (int v = 0; v < 40; ++v) {
    for (int h = 0; h < 200; ++h) {
      const bool inBox = v >= box.top && v < box.bottom && h >= box.left && h < box.right;
      if (inBox) dark += px(h, v) != 0xFFFFFF;
      // The label may run past the box by the 3 pixels it starts in.
      const bool nearBox = v >= box.top && v < box.bottom && h >= box.right && h < box.right + 3;
      if (!inBox && !nearBox) touchedBeyond += px(h, v) != 0xFF0000;
    }
  }
  EXPECT_GT(dark, 0) << "the bullet and the label";
  EXPECT_EQ(touchedBeyond, 0) << "nothing drawn outside the box";
  EXPECT_EQ(px(box.left, box.top), 0xFFFFFFu) << "the box is erased";
}

}  // namespace
