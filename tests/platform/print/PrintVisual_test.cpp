// A look at a printed page as a whole: a header line, a script's text in
// the editor's bold monospaced font, and shapes, patterns and bits below
// it; kept as print-check.pdf and print-check.png in the build folder.
#include <gtest/gtest.h>

#include <cstring>

#include "PrintTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"

namespace {

using namespace print_test;

// Converts the C string to a length-prefixed one, which DrawString takes, and starts it at (h, v)
// in the current port, v being the baseline. Font, size and face are whatever the caller set last.
void Draw(const char* text, int16_t h, int16_t v) {
  Str255 s;
  StringToPString(text, s);
  MoveTo(h, v);
  DrawString(s);
}

TEST(PrintVisual, EditorLikePage) {
  const std::string pdf = std::string(MENTOVA_BUILD_DIR) + "/print-check.pdf";
  const std::string png = std::string(MENTOVA_BUILD_DIR) + "/print-check";
  // With an earlier run's PDF gone, the text found below can only come from this run.
  std::filesystem::remove(pdf);
  PortSwitch port;
  FSSpec file;
  // The file does not exist now, so the result is not checked; the spec still designates the place
  // to write to.
  FSPathMakeFSSpec(pdf, &file);
  {
    Job job(file);
    ASSERT_EQ(job.Begin(), noErr);
    ASSERT_EQ(job.Page([](GrafPtr) {
      TextFont(kFontIDMonaco);
      TextSize(9);
      Draw("03/07/08", 0, 31);
      Str255 s;
      StringToPString("Page 3", s);
      // Right-aligned to end 5 short of 523: a string 30 wide would start at 488. The width is
      // measured in the current font, so font and size must be set before this line.
      Draw("Page 3", int16_t(523 - 5 - StringWidth(s)), 31);
      TextFace(bold);
      const char* lines[] = {"Experiment Stroop", "  Trial", "    Event Text", "      Duration 500",
                             "      Text \"RED\" (colour blue)", "  Factor Colour 4", "End"};
      int16_t v = 56;
      // v grows before each draw, so the seven lines have their baselines at 68, 80 and so on to
      // 140.
      for (const char* line : lines) Draw(line, 0, v += 12);
      TextFace(normal);
      TextFont(kFontIDTimes);
      TextSize(18);
      Draw("Times 18 and ", 0, 200);
      TextFace(italic);
      Draw("italic", 0 + 110, 200);
      TextFont(kFontIDHelvetica);
      TextSize(12);
      TextFace(underline);
      Draw("Helvetica underlined", 0, 230);
      TextFace(outline);
      TextSize(24);
      Draw("Outline", 200, 230);

      // Rect runs top, left, bottom, right: 60 high and 80 wide. Each shift by 100 moves it right,
      // giving four shapes with left edges at 0, 100, 200 and 300.
      Rect r{260, 0, 320, 80};
      PenSize(3, 3);
      FrameRect(&r);
      OffsetRect(&r, 100, 0);
      FillOval(&r, &patterns::kGray);
      OffsetRect(&r, 100, 0);
      PenSize(2, 2);
      FrameRoundRect(&r, 20, 20);
      OffsetRect(&r, 100, 0);
      // Angles run clockwise from the top, so the wedge covers 45 to 315 and leaves the top
      // quarter open.
      PaintArc(&r, 45, 270);
      const RGBColor red{0xFFFF, 0, 0};
      RGBForeColor(&red);
      PenSize(4, 1);
      MoveTo(0, 340);
      LineTo(500, 380);
      // CopyBits colours a bitmap's set bits with the foreground, so red left in place would tint
      // the pattern below.
      ForeColor(blackColor);
      // 0xA0 is 1010 and 0x50 is 0101, a 4 by 4 checkerboard in the high bits; the second byte is
      // there because a row takes an even number of bytes.
      uint8_t rows[4][2] = {{0xA0, 0}, {0x50, 0}, {0xA0, 0}, {0x50, 0}};
      BitMap bits{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 4, 4}};
      // Four bits stretched over 40 units make each bit a 10 by 10 square.
      const Rect src{0, 0, 4, 4}, dst{400, 0, 440, 40};
      CopyBits(&bits, &qd.thePort->portBits, &src, &dst, srcCopy, nullptr);
    }),
              noErr);
    ASSERT_EQ(job.End(), noErr);
  }
  const std::string text = PageText(pdf, 1);
  EXPECT_NE(text.find("03/07/08"), std::string::npos);
  EXPECT_NE(text.find("Page 3"), std::string::npos);
  EXPECT_NE(text.find("Event Text"), std::string::npos);
  int status = 0;
  // pdftoppm adds ".png" itself, and -singlefile keeps a page number out of the name, so png is
  // passed without its extension.
  print_test::Run("pdftoppm -r 100 -png -singlefile " + Quote(pdf) + " " + Quote(png), &status);
  EXPECT_EQ(status, 0);
}

}  // namespace
