// Drawing on a page: text with the screen's metrics where the pen put it,
// lines and shapes with their pens, patterns and modes, clipping, copied
// bits and pictures, read back from the PDF with pdftotext and pdftoppm.
// Local (0, 0) of the default page lies 36 points in from the sheet's
// top-left, and the page is rendered one pixel a point.
#include <gtest/gtest.h>

#include <cstring>

#include "PrintTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"

namespace {

using namespace print_test;

// Added to a local coordinate, this gives the pixel in a 72 dpi rendering; at 288 dpi the sum is
// multiplied by four.
constexpr int kMargin = 36;  // sheet position of local 0

// Gives each test an open port of its own and puts the former one back afterwards. Print sends a
// drawing through a print job into a PDF, and Render turns the first page of that PDF into pixels
// to measure.
struct PageDrawing : PrintFolder {
  GrafPort home{};
  GrafPtr saved = nullptr;
  void SetUp() override {
    PrintFolder::SetUp();
    // Read before OpenPort, which makes the new port current; afterwards the former port could no
    // longer be found this way.
    GetPort(&saved);
    OpenPort(&home);
  }
  void TearDown() override {
    ClosePort(&home);
    // Follows the close at once, so the current port does not stay on a member of a fixture about
    // to go away.
    SetPort(saved);
    PrintFolder::TearDown();
  }
  // One page drawn by `draw`, written to `name`.
  std::string Print(const std::string& name, const std::function<void(GrafPtr)>& draw) {
    // The job runs Begin, Page, End in that order, and the path is handed out only after End. A
    // failed call is reported but does not stop the function, so the caller still gets a path.
    Job job(Spec(name));
    EXPECT_EQ(job.Begin(), noErr);
    EXPECT_EQ(job.Page(draw), noErr);
    EXPECT_EQ(job.End(), noErr);
    return At(name);
  }
  Image Render(const std::string& name, const std::function<void(GrafPtr)>& draw, int dpi = 72) {
    return RenderPage(Print(name, draw), 1, dpi);
  }
};

// The width a screen port measures, to compare the page with.
int16_t ScreenWidth(const char* text, int16_t font, int16_t size, StyleParameter face) {
  PortSwitch port;
  GrafPort screen{};
  // The font settings go to a port made for this one measurement, so they leave the page's port
  // and its pen alone.
  OpenPort(&screen);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  Str255 s;
  StringToPString(text, s);
  const int16_t width = StringWidth(s);
  ClosePort(&screen);
  return width;
}

// Draws at the pen of the current port and moves the pen on by the text's width. DrawString takes
// a Pascal string, hence the conversion.
void Draw(const char* text) {
  Str255 s;
  StringToPString(text, s);
  DrawString(s);
}

// Checks each font three ways: how far the pen moved, where the PDF's words lie, and where the
// rendered page has ink.
TEST_F(PageDrawing, TextLandsWhereThePenIsWithTheScreensWidths) {
  struct Case {
    int16_t font, size;
    StyleParameter face;
  };
  const Case cases[] = {{kFontIDMonaco, 9, normal}, {kFontIDMonaco, 9, bold}, {kFontIDGeneva, 12, normal},
                        {kFontIDTimes, 14, italic}, {kFontIDHelvetica, 10, underline}};
  const char* first = "Printed";
  const char* line = "Printed words";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "font " << c.font << " size " << c.size << " face " << c.face);
    // Both are filled while the page is being drawn and read after the job has ended, so they live
    // outside the drawing function.
    int16_t penAfter = 0;
    FontInfo info{};
    const std::string pdf = Print("text.pdf", [&](GrafPtr port) {
      TextFont(c.font);
      TextSize(c.size);
      TextFace(c.face);
      // Asked only once font, size and face are set, so the ascent and descent belong to this
      // case.
      GetFontInfo(&info);
      MoveTo(100, 200);
      Draw(line);
      penAfter = port->pnLoc.h;
    });
    const int16_t width = ScreenWidth(line, c.font, c.size, c.face);
    EXPECT_EQ(penAfter, 100 + width);

    const std::vector<Word> words = PageWords(pdf, 1);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "Printed");
    EXPECT_EQ(words[1].text, "words");
    EXPECT_NEAR(words[0].xMin, kMargin + 100, 1.0);
    // The second word starts where the screen's layout puts it.
    const int16_t firstWidth = ScreenWidth((std::string(first) + " ").c_str(), c.font, c.size, c.face);
    // firstWidth includes the space after the first word, so it is the whole distance from the pen
    // to the second word.
    EXPECT_NEAR(words[1].xMin, kMargin + 100 + firstWidth, 1.0);
    // The words sit on the baseline.
    EXPECT_LT(words[0].yMin, kMargin + 200);
    // The baseline is 236 points down the sheet: the word must begin above it and reach to within
    // a point of it.
    EXPECT_GT(words[0].yMax, kMargin + 200 - 1);

    // Ink lies in the line's box and nowhere else on the page.
    const Image img = RenderPage(pdf, 1);
    // The box goes from the ascent above the baseline to the descent below it, with a spare pixel
    // at the bottom and two at the right for ink that passes the measured width.
    const int top = kMargin + 200 - info.ascent, bottom = kMargin + 200 + info.descent + 1;
    const int left = kMargin + 100, right = kMargin + 100 + width + 2;
    EXPECT_GT(img.Ink(left, top, right, bottom), 0.05);
    // These four strips cover the page outside the box, except for a rim of two pixels, and must
    // be wholly blank.
    EXPECT_EQ(img.Ink(0, 0, img.width, top - 2), 0.0);
    EXPECT_EQ(img.Ink(0, bottom + 2, img.width, img.height), 0.0);
    EXPECT_EQ(img.Ink(0, 0, left - 2, img.height), 0.0);
    EXPECT_EQ(img.Ink(right + 2, 0, img.width, img.height), 0.0);
  }
}

// Whether the screen shows ink for a text, drawn in an off-screen world.
bool ScreenInks(const char* text, int16_t font, int16_t size) {
  PortSwitch port;
  const Rect bounds{0, 0, 60, 200};
  GWorldPtr world = nullptr;
  // A depth of 1 leaves only black and white, so a red value of 0 in the loop below means ink.
  EXPECT_EQ(NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0), noErr);
  SetPort(world);
  TextFont(font);
  TextSize(size);
  MoveTo(10, 40);
  Draw(text);
  bool ink = false;
  for (int16_t v = 0; v < bounds.bottom && !ink; ++v)
    for (int16_t h = 0; h < bounds.right && !ink; ++h) ink = GetPixelRGB(&world->portBits, h, v).red == 0;
  DisposeGWorld(world);
  return ink;
}

TEST_F(PageDrawing, SymbolFontsFindTheirGlyphsAsTheScreenDoes) {
  struct Case {
    int16_t font;
    const char* text;
  };
  // The last two rows give the same bytes to different fonts, so the outcome depends on the font
  // and not on the codes alone.
  const Case cases[] = {{kFontIDSymbol, "abc"}, {kFontIDZapfDingbats, "ABC"}, {kFontIDMobile, "\x01\x02"},
                        {kFontIDMonaco, "\x01\x02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const Image img = Render("symbols.pdf", [&](GrafPtr) {
      TextFont(c.font);
      TextSize(24);
      MoveTo(10, 40);
      Draw(c.text);
    });
    // Asks only whether there is ink, not which shape: a text that is blank on screen must be
    // blank on the page too. The size, pen position and 200 by 60 area match those in ScreenInks
    // and have to change together.
    EXPECT_EQ(img.Ink(kMargin, kMargin, kMargin + 200, kMargin + 60) > 0, ScreenInks(c.text, c.font, 24));
  }
}

TEST_F(PageDrawing, CopyModeTextPaintsItsBoxInTheBackground) {
  const Image img = Render("copy.pdf", [](GrafPtr) {
    // A black block for the text to stand on; without it a white text box could not be told from
    // bare paper.
    Rect r{0, 0, 40, 200};
    PaintRect(&r);
    TextFont(kFontIDMonaco);
    TextSize(9);
    TextMode(srcCopy);
    MoveTo(10, 20);
    Draw("XXXXXXXXXX");
  });
  // Inside the black block the text's box is white with dark letters.
  const double box = img.Ink(kMargin + 10, kMargin + 20 - 9, kMargin + 70, kMargin + 20 + 2);
  // Ink above 0.1 shows that letters were drawn. Ink below 0.6 shows that the box was cleared,
  // since black letters laid over the block would leave it all dark.
  EXPECT_GT(box, 0.1);
  EXPECT_LT(box, 0.6);
  // To the right of the text the block is still black, so only the text's own box was cleared.
  EXPECT_GT(img.Ink(kMargin + 100, kMargin + 2, kMargin + 190, kMargin + 38), 0.99);
}

// One drawing and where it must and must not leave ink (local coordinates).
struct ShapeCase {
  const char* what;
  std::function<void()> draw;
  // A Rect lists top, left, bottom, right: {10, 10, 50, 60} is 40 high and 50 wide.
  std::vector<Rect> inked;  // wholly dark
  std::vector<Rect> clear;  // wholly white
};

// Each case is printed by a job of its own, and the drawings do not put back the pen size, clip or
// origin they set.
TEST_F(PageDrawing, ShapesPaintWithTheirPensPatternsAndModes) {
  const std::vector<ShapeCase> cases = {
      {"painted rectangle", [] { Rect r{10, 10, 50, 60}; PaintRect(&r); },
       {{10, 10, 50, 60}}, {{0, 0, 9, 100}, {51, 0, 100, 100}, {10, 61, 50, 100}}},
      {"framed rectangle, pen 3",
       [] {
         // The frame lies inside the rectangle, so a pen of 3 darkens rows 10 to 13 and 47 to 50
         // and leaves the middle white.
         PenSize(3, 3);
         Rect r{10, 10, 50, 60};
         FrameRect(&r);
       },
       {{10, 10, 13, 60}, {47, 10, 50, 60}, {10, 10, 50, 13}, {10, 57, 50, 60}},
       {{14, 14, 46, 56}, {51, 0, 100, 100}}},
      {"erase over paint", [] {
         Rect r{10, 10, 50, 60}, hole{20, 20, 30, 30};
         PaintRect(&r);
         EraseRect(&hole);
       },
       {{10, 10, 19, 60}, {31, 10, 50, 60}}, {{20, 20, 30, 30}}},
      {"invert over paint", [] {
         // The band is wider than the painted rectangle: from 10 to 60 across black turns white,
         // and on either side white turns black.
         Rect r{10, 10, 50, 60}, band{20, 0, 30, 100};
         PaintRect(&r);
         InvertRect(&band);
       },
       {{10, 10, 20, 60}, {20, 0, 30, 10}, {20, 60, 30, 100}}, {{20, 10, 30, 60}}},
      {"line with a 2 by 4 pen", [] {
         // The pen hangs below and to the right of its position, so the line covers rows 30 to 34
         // and ends at 90 + 2 = 92.
         PenSize(2, 4);
         MoveTo(10, 30);
         LineTo(90, 30);
       },
       {{30, 10, 34, 92}}, {{0, 0, 29, 100}, {35, 0, 100, 100}}},
      {"painted oval", [] { Rect r{0, 0, 60, 100}; PaintOval(&r); },
       {{20, 30, 40, 70}}, {{0, 0, 6, 10}, {54, 90, 60, 100}}},
      {"framed round rectangle", [] {
         // The corners are rounded, so the 2 by 2 square at the top-left stays white though the
         // pen is 2 thick.
         PenSize(2, 2);
         Rect r{0, 0, 60, 100};
         FrameRoundRect(&r, 20, 20);
       },
       {{20, 0, 40, 2}, {20, 98, 40, 100}}, {{4, 4, 56, 96}, {0, 0, 2, 2}}},
      {"painted arc, the right half", [] { Rect r{0, 0, 60, 60}; PaintArc(&r, 0, 180); },
       {{15, 32, 45, 50}}, {{10, 0, 50, 28}}},
      {"painted polygon", [] {
         // Lines between OpenPoly and ClosePoly are recorded, not drawn. The slanted side runs
         // where h + v = 80: the dark sample reaches 30 + 30 = 60, inside it, and the white one
         // starts at 50 + 50 = 100, outside.
         PolyHandle p = OpenPoly();
         MoveTo(0, 0);
         LineTo(80, 0);
         LineTo(0, 80);
         LineTo(0, 0);
         ClosePoly();
         PaintPoly(p);
         KillPoly(p);
       },
       {{2, 2, 30, 30}}, {{50, 50, 80, 80}}},
      {"region", [] {
         RgnHandle a = NewRgn(), b = NewRgn();
         SetRectRgn(a, 0, 0, 60, 60);
         SetRectRgn(b, 20, 20, 40, 40);
         // The result replaces the first operand, so a becomes a square with a hole where b was.
         DiffRgn(a, b, a);
         PaintRgn(a);
         DisposeRgn(a);
         DisposeRgn(b);
       },
       {{0, 0, 20, 60}, {40, 0, 60, 60}}, {{21, 21, 39, 39}}},
      {"clipped", [] {
         Rect clip{0, 0, 30, 30}, r{0, 0, 100, 100};
         ClipRect(&clip);
         PaintRect(&r);
       },
       {{0, 0, 30, 30}}, {{31, 0, 100, 100}, {0, 31, 30, 100}}},
      {"hidden pen", [] {
         HidePen();
         Rect r{0, 0, 60, 60};
         PaintRect(&r);
         // Balances HidePen, which lowers a counter in the port; the pen shows again only when the
         // two calls match.
         ShowPen();
       },
       {}, {{0, 0, 60, 60}}},
      {"moved origin", [] {
         // The checks below still add kMargin, so the square is expected at 86 - 36 = 50.
         SetOrigin(-86, -86);  // local (0, 0) 86 points into the sheet
         Rect r{0, 0, 10, 10};
         PaintRect(&r);
       },
       {{50, 50, 60, 60}}, {{0, 0, 49, 49}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Image img = Render("shape.pdf", [&](GrafPtr) { c.draw(); });
    // Limits of 0.98 and 0.02, not 1 and 0, leave room for a little smoothing where a sample
    // touches an edge.
    for (const Rect& r : c.inked)
      EXPECT_GT(img.Ink(kMargin + r.left, kMargin + r.top, kMargin + r.right, kMargin + r.bottom), 0.98)
          << r.top << "," << r.left << "," << r.bottom << "," << r.right;
    for (const Rect& r : c.clear)
      EXPECT_LT(img.Ink(kMargin + r.left, kMargin + r.top, kMargin + r.right, kMargin + r.bottom), 0.02)
          << r.top << "," << r.left << "," << r.bottom << "," << r.right;
  }
}

TEST_F(PageDrawing, PatternsRepeatInLocalCoordinates) {
  const Image img = Render("pattern.pdf", [](GrafPtr) {
    Rect r{0, 0, 80, 80};
    FillRect(&r, &patterns::kGray);
  });
  // This shows only that half the area is dark; where the dark pixels lie is settled by the finer
  // rendering below.
  EXPECT_NEAR(img.Ink(kMargin, kMargin, kMargin + 80, kMargin + 80), 0.5, 0.05);
  // Gray sets (0, 0) and every other pixel from it; cells sampled at their
  // centres, four pixels a point.
  const Image fine = Render("pattern.pdf", [](GrafPtr) {
    Rect r{0, 0, 80, 80};
    FillRect(&r, &patterns::kGray);
  }, 288);
  // Reads a 4 by 4 block row by row. Cell 0 is sampled at pixel 4 * 36 + 2 = 146, cell 1 at 150.
  std::string cells;
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 4; ++h) cells += fine.Dark(4 * (kMargin + h) + 2, 4 * (kMargin + v) + 2) ? '#' : '.';
  EXPECT_EQ(cells, "#.#..#.##.#..#.#");
}

TEST_F(PageDrawing, ColoursArePrinted) {
  const Image img = Render("colour.pdf", [](GrafPtr) {
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect r{0, 0, 20, 20};
    PaintRect(&r);
  });
  // Taken from the middle of the square, away from its edges; the three bytes are red, green and
  // blue.
  const uint8_t* p = img.At(kMargin + 10, kMargin + 10);
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[1], 50);
  EXPECT_LT(p[2], 50);
}

TEST_F(PageDrawing, CopiedBitsKeepTheirPixelsSquare) {
  // A 4 by 4 checkerboard, each source pixel drawn 8 points wide.
  uint8_t rows[4][2] = {{0xA0, 0}, {0x50, 0}, {0xA0, 0}, {0x50, 0}};
  // Each row is 2 bytes long though only its first 4 bits are in the bounds. 0xA0 sets columns 0
  // and 2, 0x50 columns 1 and 3, so a pixel is set where h + v is even.
  BitMap bits{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 4, 4}};
  const Image img = Render("bits.pdf", [&](GrafPtr port) {
    const Rect src{0, 0, 4, 4}, dst{0, 0, 32, 32};
    CopyBits(&bits, &port->portBits, &src, &dst, srcCopy, nullptr);
  });
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 4; ++h) {
      const bool set = (h + v) % 2 == 0;
      // Samples the inner 6 by 6 points of each 8-point square; for h = 1 that is 45 to 51 across
      // the sheet.
      const double ink = img.Ink(kMargin + 8 * h + 1, kMargin + 8 * v + 1, kMargin + 8 * h + 7, kMargin + 8 * v + 7);
      EXPECT_EQ(ink > 0.9, set) << h << "," << v << " " << ink;
      // Together with the line above this rejects greys: a square at 0.5, as blurred scaling might
      // give, fails whether it should be dark or white.
      EXPECT_EQ(ink < 0.1, !set) << h << "," << v << " " << ink;
    }
}

TEST_F(PageDrawing, PicturesDrawThroughThePage) {
  // A version 1 picture of frame (0, 0, 10, 10) painting (2, 2, 8, 8).
  const uint8_t data[] = {0, 22, 0, 0, 0, 0, 0, 10, 0, 10, 0x11, 0x01, 0x31, 0, 2, 0, 2, 0, 8, 0, 8, 0xFF};
  OSErr err = noErr;
  PicHandle pic = NewPictureFromData(data, sizeof data, &err);
  ASSERT_NE(pic, nullptr) << err;
  const Image img = Render("picture.pdf", [&](GrafPtr) {
    // Ten times the picture's frame, so the painted part should land at 20 to 80 both ways; the
    // dark check below stays a point inside that.
    Rect dst{0, 0, 100, 100};
    DrawPicture(pic, &dst);
    EXPECT_EQ(PictureError(), noErr);
  });
  // Only after Render has returned, because the drawing function uses the handle while the page is
  // made.
  KillPicture(pic);
  EXPECT_GT(img.Ink(kMargin + 21, kMargin + 21, kMargin + 79, kMargin + 79), 0.98);
  EXPECT_LT(img.Ink(kMargin, kMargin, kMargin + 19, kMargin + 100), 0.02);
}

}  // namespace
