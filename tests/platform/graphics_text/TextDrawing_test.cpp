// Drawing and measuring text in a port: metrics of the monospaced font,
// replaced procedures, where the pixels land and in which colour.
#include "platform/graphics/text/TextDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"

namespace {

// Draws and measures text in a small offscreen world and compares the results with expected
// widths, positions and colours. The fixture sets up the world and the text state before each test
// and puts the earlier port back afterwards. Tests draw through the current port, then read pixels
// back with At, find the extent of the ink with Ink, or compare whole pictures with Snapshot. PStr
// turns string literals into the length-prefixed form the string calls take.
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack{0, 0, 0};
const RGBColor kRed{0xFFFF, 0, 0};
const RGBColor kBlue{0, 0, 0xFFFF};

// Length-prefixed copy of a C++ string.
struct PStr {
  // The text may have at most 255 bytes, as its length goes into the single byte in front.
  explicit PStr(const std::string& s) {
    bytes[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), bytes + 1);
  }
  Str255 bytes{};
  operator const unsigned char*() const { return bytes; }
};

// A 32-bit world of 120 x 40 erased to white, current, with Monaco 9.
class TextDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf(&qd.thePort);
    // Saved before SetGWorld changes the current port, so TearDown can restore it.
    GetGWorld(&savedPort_, &savedDevice_);
    const Rect bounds{0, 0, 40, 120};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world_, nullptr);
    RGBForeColor(&kBlack);
    // Must come before EraseRect, which fills with the background colour.
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
    TextFont(kFontIDMonaco);
    TextSize(9);
    TextFace(normal);
    TextMode(srcOr);
  }
  void TearDown() override {
    // The old port becomes current first, so the world is not disposed of while still in use.
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
  }
  RGBColor At(int h, int v) const { return GetPixelRGB(GetGWorldPixMap(world_), int16_t(h), int16_t(v)); }
  // Bounding box of pixels that are not white, or empty.
  Rect Ink() const {
    // Starts inside out so the first inked pixel replaces all four edges. With no ink it stays as
    // it is, which is why tests compare right with -32767 to detect a blank picture.
    Rect box{32767, 32767, -32767, -32767};
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 120; ++h)
        if (!(At(h, v) == kWhite)) {
          box.top = std::min<int16_t>(box.top, int16_t(v));
          box.left = std::min<int16_t>(box.left, int16_t(h));
          // Bottom and right are exclusive: a lone pixel at (3, 5) gives right 4 and bottom 6.
          box.bottom = std::max<int16_t>(box.bottom, int16_t(v + 1));
          box.right = std::max<int16_t>(box.right, int16_t(h + 1));
        }
    return box;
  }
  std::vector<RGBColor> Snapshot() const {
    std::vector<RGBColor> px;
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 120; ++h) px.push_back(At(h, v));
    return px;
  }

  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

TEST_F(TextDrawingTest, MonospacedNinePointMeasuresSixPixelsOnTwelvePixelLines) {
  FontInfo info{};
  GetFontInfo(&info);
  EXPECT_EQ(info.ascent + info.descent + info.leading, 12);
  EXPECT_EQ(info.widMax, 6);
  EXPECT_EQ(CharWidth('W'), 6);
  EXPECT_EQ(StringWidth(PStr("Mentova")), 42);
  const char run[] = "xxabcdexx";
  // Skips the two x bytes and measures the five in "abcde": 5 * 6 = 30.
  EXPECT_EQ(TextWidth(run, 2, 5), 30);

  TextFace(bold);
  EXPECT_EQ(CharWidth('W'), 7);
  // Bold widens each character by one pixel, so seven letters take 7 * 7 = 49.
  EXPECT_EQ(StringWidth(PStr("Mentova")), 49);
  GetFontInfo(&info);
  EXPECT_EQ(info.ascent + info.descent + info.leading, 12);
  EXPECT_EQ(info.widMax, 7);
}

TEST_F(TextDrawingTest, MeasureTextGivesEveryStart) {
  // The extra is 16.16 fixed point, so this adds two whole pixels to each space.
  SpaceExtra(2 << 16);
  int16_t locs[5] = {-1, -1, -1, -1, -1};
  MeasureText(4, "a bc", locs);
  // Four characters give five positions, the last being the total width. The space takes 6 + 2, so
  // b starts at 6 + 8 = 14.
  EXPECT_EQ(std::vector<int16_t>(locs, locs + 5), (std::vector<int16_t>{0, 6, 14, 20, 26}));
  EXPECT_EQ(StringWidth(PStr("a bc")), 26);
}

int16_t TenPixelsEach(int16_t byteCount, const void*, Point*, Point*, FontInfo* info) {
  if (info) *info = FontInfo{7, 3, 10, 0};
  return int16_t(byteCount * 10);
}

std::string g_drawn;
void RecordText(int16_t byteCount, const void* textBuf, Point, Point) {
  g_drawn.append(static_cast<const char*>(textBuf), size_t(byteCount));
}

TEST_F(TextDrawingTest, ReplacedProceduresChangeMeasuringAndDrawing) {
  QDProcs procs;
  // Fills in the standard procedures first, so just the two replaced below differ.
  SetStdCProcs(&procs);
  procs.txMeasProc = TenPixelsEach;
  procs.textProc = RecordText;
  qd.thePort->grafProcs = &procs;
  EXPECT_EQ(StringWidth(PStr("abc")), 30);
  EXPECT_EQ(CharWidth('a'), 10);
  EXPECT_EQ(TextWidth("abcdef", 1, 4), 40);
  g_drawn.clear();
  MoveTo(5, 20);
  DrawString(PStr("hello"));
  DrawChar('!');
  EXPECT_EQ(g_drawn, "hello!");
  EXPECT_EQ(Ink().right, -32767) << "the replaced procedure drew instead";
  // procs is local to this test, so the port must let go of it before the test returns. Standard
  // measuring is then back: 3 * 6 = 18.
  qd.thePort->grafProcs = nullptr;
  EXPECT_EQ(StringWidth(PStr("abc")), 18);
}

TEST_F(TextDrawingTest, DrawnStringLandsInItsBoxInTheForegroundColour) {
  RGBForeColor(&kRed);
  MoveTo(10, 20);
  DrawString(PStr("Hg"));
  Point pen;
  GetPen(&pen);
  // Point lists v before h: the baseline stays at 20 and h goes from 10 to 10 + 2 * 6 = 22.
  EXPECT_EQ(pen, (Point{20, 22}));  // moved by the width drawn
  const Rect ink = Ink();
  // Inside the character box: 12 pixels wide, from baseline - ascent to
  // baseline + descent.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 22);
  EXPECT_GE(ink.top, 20 - 10);
  EXPECT_LE(ink.bottom, 20 + 2);
  EXPECT_LT(ink.top, 20 - 5) << "the H rises well above the baseline";
  EXPECT_GT(ink.bottom, 20) << "the g descends below it";
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 120; ++h) {
      const RGBColor c = At(h, v);
      EXPECT_TRUE(c == kWhite || c == kRed) << h << "," << v;
    }
}

TEST_F(TextDrawingTest, HighHalfCharactersDraw) {
  MoveTo(0, 12);
  DrawString(PStr("A"));
  MoveTo(20, 12);
  DrawString(PStr("\x80"));  // A with diaeresis
  int plain = 0, accented = 0, above = 0;
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 6; ++h) {
      plain += At(h, v) == kBlack;
      accented += At(20 + h, v) == kBlack;
      // Counts ink the accented letter has where the plain one, 20 pixels to the left, has none.
      if (At(20 + h, v) == kBlack && !(At(h, v) == kBlack)) ++above;
    }
  EXPECT_GT(plain, 0);
  EXPECT_GT(accented, plain);
  EXPECT_GT(above, 0);
  for (unsigned char ch : {0xA5, 0xC9, 0xDB, 0xD0, 0xE4}) {  // • … € – ‰
    EraseRect(&qd.thePort->portRect);
    MoveTo(30, 20);
    DrawChar(ch);
    EXPECT_NE(Ink().right, -32767) << std::hex << int(ch);
  }
}

TEST_F(TextDrawingTest, TransferModes) {
  // srcXor twice gives the picture back.
  RGBForeColor(&kBlack);
  // The band ends at h = 40 while the text runs from 30 to 66, so the exclusive or is tried over
  // both black and white.
  const Rect band{5, 0, 25, 40};
  PaintRect(&band);
  const std::vector<RGBColor> before = Snapshot();
  TextMode(srcXor);
  MoveTo(30, 20);
  DrawString(PStr("Xor me"));
  EXPECT_NE(Snapshot(), before);
  // Drawing moved the pen, so it must go back for the second pass to hit the same pixels.
  MoveTo(30, 20);
  DrawString(PStr("Xor me"));
  EXPECT_EQ(Snapshot(), before);

  // srcCopy paints the character box in the background colour, srcOr not.
  EraseRect(&qd.thePort->portRect);
  // Set after the erase, so the world is still white and blue can come only from the text box,
  // which spans 10 to 22 both ways.
  RGBBackColor(&kBlue);
  TextMode(srcCopy);
  MoveTo(10, 20);
  DrawString(PStr("ab"));
  EXPECT_EQ(At(10, 20 - 10), kBlue);  // top-left of the box, no ink there
  EXPECT_EQ(At(21, 21), kBlue);       // bottom-right
  EXPECT_EQ(At(22, 21), kWhite);      // just beyond it
  EXPECT_EQ(At(9, 15), kWhite);

  // srcBic paints the letters in the background colour.
  RGBBackColor(&kWhite);
  const Rect all = qd.thePort->portRect;
  // Paints everything black, so any white pixel counted below was made by the text.
  PaintRect(&all);
  TextMode(srcBic);
  MoveTo(10, 20);
  DrawString(PStr("ab"));
  int white = 0;
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 120; ++h) white += At(h, v) == kWhite;
  EXPECT_GT(white, 0);
}

TEST_F(TextDrawingTest, ClippedTextTouchesNothingOutsideTheClip) {
  const Rect clip{0, 0, 40, 16};
  ClipRect(&clip);
  MoveTo(4, 20);
  DrawString(PStr("WWWWWW"));
  const Rect ink = Ink();
  EXPECT_EQ(ink.left, 4);
  EXPECT_LE(ink.right, 16);
  Point pen;
  GetPen(&pen);
  // Six letters of 6 pixels make 36, though the clip cuts the ink off at 16.
  EXPECT_EQ(pen.h, 4 + 36);  // the pen moves by the whole width all the same
}

TEST_F(TextDrawingTest, SizeZeroAndUnknownFontsStillDraw) {
  TextFont(999);
  TextSize(0);
  FontInfo info{};
  GetFontInfo(&info);
  EXPECT_GT(info.ascent, 0);
  MoveTo(4, 20);
  DrawString(PStr("Geneva"));
  EXPECT_NE(Ink().right, -32767);
  EXPECT_EQ(StringWidth(PStr("")), 0);
  DrawText("abc", 0, 0);  // nothing to draw
  // A null buffer goes with a count of zero; the call just has to return.
  DrawText(nullptr, 0, 3);
}

}  // namespace
