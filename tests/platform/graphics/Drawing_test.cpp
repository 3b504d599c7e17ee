// Lines, shapes, pen modes, patterns, scrolling, mask painting and ports.
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/MaskPaint.h"
#include "platform/graphics/pixels/Raster.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

// Checks the drawing calls by painting into small off-screen worlds and reading the pixels back,
// as text rows or as values and colours. The calls take no target: they draw into the current
// port, so a world or port has to be current first. Pen, colours and clip also live in that port
// and carry over from one call to the next, which is why some tests reset them midway. Rectangles
// are given as top, left, bottom, right and points as vertical, horizontal, while MoveTo and
// LineTo take the horizontal first.
const Rect k8{0, 0, 8, 8};

// Gives each test a fresh white 8 by 8 world of one bit per pixel, current until the fixture is
// destroyed, so pen and clip changes need no undoing.
class OneBit : public ::testing::Test {
 protected:
  ScopedWorld w{1, 8, 8};
  std::string Ink() const { return InkMask(w.bits(), k8); }
};

TEST_F(OneBit, FrameRectKeepsThePenInside) {
  Rect r{1, 1, 7, 8};
  // Two wide and one tall: the sides come out two pixels thick, in columns 1-2 and 6-7, and the
  // top and bottom one pixel, all within the rectangle.
  PenSize(2, 1);
  FrameRect(&r);
  EXPECT_EQ(Ink(), Rows({"........", ".#######", ".##...##", ".##...##", ".##...##", ".##...##",
                         ".#######", "........"}));
}

TEST_F(OneBit, LinesIncludeBothEndsAndHangBelowRight) {
  MoveTo(1, 1);
  LineTo(6, 3);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen, (Point{3, 6}));
  PenSize(1, 2);
  MoveTo(0, 5);
  // A line of no length still stamps the pen once. The pen is two pixels tall and hangs down from
  // its position, so rows 5 and 6 of column 0 are inked.
  Line(0, 0);
  EXPECT_EQ(Ink(), Rows({"........", ".##.....", "...##...", ".....##.", "........", "#.......",
                         "#.......", "........"}));
}

TEST_F(OneBit, PatternModes) {
  struct Case {
    int16_t mode;
    const char* row;  // a gray pattern over a row whose right half is black
  };
  const Case cases[] = {
      {patCopy, "#.#.#.#."}, {patOr, "#.#.####"},  {patXor, "#.#..#.#"},  {patBic, ".....#.#"},
      {notPatCopy, ".#.#.#.#"}, {notPatOr, ".#.#####"}, {notPatXor, ".#.##.#."}, {notPatBic, "....#.#."},
  };
  for (const Case& c : cases) {
    Rect all = k8, right{0, 4, 1, 8}, row{0, 0, 1, 8};
    EraseRect(&all);
    // The previous case left its pattern and mode in the port; without this reset the black right
    // half would be painted with them.
    PenNormal();
    PaintRect(&right);
    PenPat(&qd.gray);
    PenMode(c.mode);
    // For patXor, the pattern 1010 over white stays 1010 on the left, and over black 1111 it
    // becomes 0101 on the right, giving "#.#..#.#".
    PaintRect(&row);
    EXPECT_EQ(InkMask(w.bits(), row), c.row) << "mode " << c.mode;
  }
}

TEST_F(OneBit, HiddenPenDrawsNothingButEraseStillWorks) {
  Rect all = k8, r{2, 2, 4, 4};
  PaintRect(&all);
  HidePen();
  EraseRect(&r);
  FrameRect(&all);
  // Starting from the port's initial pen position at the top left, this diagonal would cross the
  // erased hole, so the hole staying white shows that the line was suppressed.
  LineTo(7, 7);
  ShowPen();
  EXPECT_EQ(Ink(), Rows({"########", "########", "##..####", "##..####", "########", "########",
                         "########", "########"}));
}

TEST_F(OneBit, DrawingStaysInsideClipAndPortRect) {
  Rect clip{0, 0, 8, 5}, all = k8;
  ClipRect(&clip);
  // Clip and port rectangle cut together: columns 0-4 come from the clip and rows 0-5 from the
  // port size. The oval is still shaped for the full 8 by 8 rectangle and merely cut off, not
  // squeezed to fit.
  PortSize(6, 6);
  PaintRect(&all);
  InvertRect(&all);
  FillOval(&all, &qd.black);
  EXPECT_EQ(Ink(), Rows({"..###...", ".####...", "#####...", "#####...", "#####...", "#####...",
                         "........", "........"}));
}

TEST_F(OneBit, ScrollRectErasesTheUncoveredBand) {
  Rect dot{1, 1, 3, 3}, box{0, 0, 6, 6};
  PaintRect(&dot);
  Rect rim{0, 0, 1, 6};
  PaintRect(&rim);
  ScopedRgn update;
  // Two right and one down: the dot moves to rows 2-3, columns 3-4. The rim would reach column 7
  // but is cut at the box's right edge, leaving columns 2-5 of row 1. The update region receives
  // the vacated part of the box, which is row 0 and columns 0-1.
  ScrollRect(&box, 2, 1, update);
  EXPECT_EQ(Ink(), Rows({"........", "..####..", "...##...", "...##...", "........", "........",
                         "........", "........"}));
  EXPECT_EQ(RegionMask(update, k8), Rows({"######..", "##......", "##......", "##......", "##......",
                                         "##......", "........", "........"}));
}

TEST_F(OneBit, PolygonsFillByParityAndFrameAlongTheirEdges) {
  // From here to ClosePoly the line calls are collected as points instead of being drawn. The
  // starting MoveTo and three LineTo calls make the four points counted below.
  PolyHandle tri = OpenPoly();
  ASSERT_NE(tri, nullptr);
  MoveTo(0, 0);
  LineTo(8, 0);
  LineTo(0, 8);
  LineTo(0, 0);
  ClosePoly();
  EXPECT_EQ(PolyPointCount(tri), 4);
  EXPECT_EQ((**tri).polyBBox, (Rect{0, 0, 8, 8}));
  EXPECT_EQ(Ink(), Rows({"........", "........", "........", "........", "........", "........",
                         "........", "........"}))
      << "recording draws nothing";
  // A pixel is filled when its column plus row is below 7. Where the sum is 7 its centre lies
  // exactly on the slanted edge and it stays white, so the top row has seven pixels and the bottom
  // row none.
  PaintPoly(tri);
  EXPECT_EQ(Ink(), Rows({"#######.", "######..", "#####...", "####....", "###.....", "##......",
                         "#.......", "........"}));
  KillPoly(tri);
}

TEST_F(OneBit, ArcsFollowTheirAngles) {
  Rect all = k8;
  PaintArc(&all, 90, 90);  // three o'clock to six o'clock
  EXPECT_EQ(Ink(), Rows({"........", "........", "........", "........", "....####", "....####",
                         "....###.", "....##.."}));
  int16_t angle;
  // Angles run clockwise from twelve o'clock, so the top right corner of this square is at 45
  // degrees and the middle of the left side at 270.
  PtToAngle(&all, Point{0, 8}, &angle);
  EXPECT_EQ(angle, 45);
  PtToAngle(&all, Point{4, 0}, &angle);
  EXPECT_EQ(angle, 270);
}

TEST_F(OneBit, ReplacedShapeProcedureDrawsInstead) {
  // Static because the replacement procedure is a lambda without captures, as a plain function
  // pointer requires. It is set to zero separately so that a repeated run in the same process
  // starts afresh.
  static int calls = 0;
  calls = 0;
  QDProcs procs;
  SetStdProcs(&procs);
  procs.rectProc = [](GrafVerb verb, const Rect* r) {
    ++calls;
    // Calls the standard procedure directly rather than FrameRect, so the replacement isn't
    // entered again and the count stays at one.
    if (verb == kPaint) StdRect(kFrame, r);
  };
  qd.thePort->grafProcs = &procs;
  Rect r{0, 0, 3, 3};
  PaintRect(&r);
  // The procedure table is a local of this test, while the port lives until the fixture is
  // destroyed, so the port must let go of it first.
  qd.thePort->grafProcs = nullptr;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(InkMask(w.bits(), Rect{0, 0, 3, 3}), Rows({"###", "#.#", "###"}));
}

TEST(ColourDrawing, PenColoursAndHilite) {
  ScopedWorld w(8, 4, 1);
  const RGBColor red{0xFFFF, 0, 0}, yellow{0xFFFF, 0xFFFF, 0};
  RGBForeColor(&red);
  Rect r{0, 0, 1, 2};
  PaintRect(&r);
  EXPECT_EQ(GetPixelValue(w.pm(), 0, 0), 35u);
  HiliteColor(&yellow);
  Rect all{0, 0, 1, 4};
  // Hilite mode swaps two colours only: background white becomes yellow and yellow becomes white,
  // while the red pixels match neither and stay. Painting the same area twice therefore restores
  // it.
  PenMode(hilite);
  PaintRect(&all);
  EXPECT_EQ(GetPixelRGB(w.pm(), 0, 0), red) << "other colours stay";
  EXPECT_EQ(GetPixelRGB(w.pm(), 2, 0), yellow) << "background becomes the hilite colour";
  PaintRect(&all);
  EXPECT_EQ(GetPixelRGB(w.pm(), 2, 0), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << "and back";
}

TEST(ColourDrawing, InvertFlipsEveryBitOfThePixel) {
  for (int16_t depth : {int16_t{4}, int16_t{16}, int16_t{32}}) {
    ScopedWorld w(depth, 2, 1);
    Rect r{0, 0, 1, 1};
    // Only the left pixel is inverted; the right one shows that flipping doesn't spill into a
    // neighbour, which at 4 bits shares the same byte.
    InvertRect(&r);
    EXPECT_EQ(GetPixelRGB(w.pm(), 0, 0), (RGBColor{0, 0, 0})) << depth;
    EXPECT_EQ(GetPixelRGB(w.pm(), 1, 0), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << depth;
  }
}

// The span painting of whole-byte pixels against the pattern read pixel by
// pixel: every plain pattern mode, solid and patterned pens, spans that
// start and end off the pattern's 8-pixel grid, over two kinds of pixels.
TEST(ColourDrawing, PatternModesOnWholeBytePixelsFollowThePatternPixelByPixel) {
  const Pattern gray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  const Pattern diagonal{{0x80, 0x41, 0x22, 0x14, 0x08, 0x04, 0x02, 0x01}};
  const Pattern solid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  const Pattern none{{0, 0, 0, 0, 0, 0, 0, 0}};
  const int16_t modes[] = {patCopy, patOr, patXor, patBic, notPatCopy, notPatOr, notPatXor, notPatBic};
  const RGBColor blue{0, 0, 0xFFFF}, green{0, 0xFFFF, 0}, red{0xFFFF, 0, 0};
  for (int16_t depth : {int16_t{8}, int16_t{16}, int16_t{32}}) {
    for (const Pattern& pat : {gray, diagonal, solid, none}) {
      for (int16_t mode : modes) {
        ScopedWorld w(depth, 40, 12);
        // Red on the left, white on the right, as the pixels painted over.
        RGBForeColor(&red);
        Rect left{0, 0, 12, 20};
        PaintRect(&left);
        const PixelTarget t = PortTarget(qd.thePort);
        // A snapshot in row order, so pixel (x, y) is at y * 40 + x. The expected values are
        // worked out from it because the painting overwrites the originals.
        std::vector<uint32_t> before;
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 40; ++x) before.push_back(GetPixelValue(t, x, y));
        RGBForeColor(&blue);
        RGBBackColor(&green);
        // Must come after the two colour calls, since these are the raw pixel values of the port's
        // present colours at this depth.
        const uint32_t fg = PortForeValue(qd.thePort, t), bk = PortBackValue(qd.thePort, t);
        PenMode(mode);
        PenPat(&pat);
        // Columns 3 to 36 begin and end inside a pattern cell, and the edge at column 20 between
        // red and white falls within the area.
        Rect area{1, 3, 11, 37};
        PaintRect(&area);
        const bool notPat = mode >= notPatCopy;
        // Each inverted mode is numbered 4 above its plain one, so both share the rules below and
        // differ only in the flipped bit.
        const int16_t op = static_cast<int16_t>(notPat ? mode - 4 : mode);
        for (int y = 0; y < 12; ++y) {
          for (int x = 0; x < 40; ++x) {
            const uint32_t was = before[static_cast<size_t>(y * 40 + x)];
            uint32_t want = was;
            if (y >= 1 && y < 11 && x >= 3 && x < 37) {
              // The pattern is anchored at the port's origin, not at the painted rectangle. At x
              // 3, y 1 the gray row is 0x55; shifted right by 4 its low bit is 1, so the pixel
              // counts as set, or as clear in an inverted mode.
              const bool bit = (((pat.pat[y & 7] >> (7 - (x & 7))) & 1) != 0) != notPat;
              if (op == patCopy) want = bit ? fg : bk;
              if (op == patOr && bit) want = fg;
              if (op == patXor && bit) want = was ^ InvertMask(t);
              if (op == patBic && bit) want = bk;
            }
            ASSERT_EQ(GetPixelValue(t, x, y), want)
                << "depth " << depth << " mode " << mode << " pattern row " << int(pat.pat[y & 7]) << " at " << x
                << "," << y;
          }
        }
      }
    }
  }
}

TEST(ColourDrawing, BlackAndWhitePortUsesTheEightColours) {
  ScopedWorld w(32, 1, 1);
  GrafPort port;
  OpenPort(&port);
  SetPortBits(w.bits());
  port.portRect = Rect{0, 0, 1, 1};
  // The visible region limits drawing as well, so it is brought into line with the one-pixel port
  // rectangle.
  RectRgn(port.visRgn, &port.portRect);
  const RGBColor orange{0xFFFF, 0x8000, 0};
  RGBForeColor(&orange);
  EXPECT_EQ(port.fgColor, yellowColor) << "the nearest of the eight";
  Rect r{0, 0, 1, 1};
  PaintRect(&r);
  EXPECT_EQ(GetPixelRGB(w.pm(), 0, 0), (RGBColor{0xFCFC, 0xF3F3, 0x0505}));
  ClosePort(&port);
  EXPECT_EQ(qd.thePort, nullptr);
}

TEST(ColourDrawing, GreyIsHalfwayWhereTheDeviceHasOne) {
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  struct Case {
    int16_t depth;
    bool found;
    RGBColor grey;
  };
  for (Case c : {Case{1, false, {}}, Case{2, true, {0x5555, 0x5555, 0x5555}},
                 Case{8, true, {0x7777, 0x7777, 0x7777}}, Case{32, true, {0x7F7F, 0x7F7F, 0x7F7F}}}) {
    ScopedWorld w(c.depth, 1, 1);
    RGBColor fg{0, 0, 0};
    // The black passed in fg is replaced by the grey found. Halfway is 0x7FFF: at 2 bits 0x5555 is
    // the nearest table entry, just ahead of 0xAAAA, and at 32 bits the top byte 0x7F is repeated
    // to 0x7F7F. One bit has nothing between black and white, so the call reports failure.
    EXPECT_EQ(GetGray(GetGWorldDevice(w.world), &white, &fg) != 0, c.found) << c.depth;
    if (c.found) {
      EXPECT_EQ(fg, c.grey) << c.depth;
    }
  }
}

TEST(MaskPainting, GlyphMasksTakeTheForegroundAndTheTextMode) {
  ScopedWorld w(32, 6, 2);
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  const uint8_t cover[2 * 3] = {255, 0, 128, 0, 255, 0};
  // Three columns by two rows, placed at column 1, row 0. Coverage 128 of 255 leaves 127 parts of
  // the white, hence 0x7F7F in red and green.
  PaintCoverageMask(cover, 3, 3, 2, 1, 0, srcOr);
  EXPECT_EQ(GetPixelRGB(w.pm(), 1, 0), blue);
  EXPECT_EQ(GetPixelRGB(w.pm(), 2, 0), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(GetPixelRGB(w.pm(), 3, 0), (RGBColor{0x7F7F, 0x7F7F, 0xFFFF})) << "half covered mixes";
  EXPECT_EQ(GetPixelRGB(w.pm(), 2, 1), blue);
  const uint8_t bits[2] = {0xA0, 0x40};
  // One bit per pixel, highest bit first: 0xA0 selects columns 1 and 3 of row 0, and 0x40 selects
  // column 2 of row 1. Inverting blue gives yellow.
  PaintBitMask(bits, 1, 3, 2, 1, 0, srcXor);
  EXPECT_EQ(GetPixelRGB(w.pm(), 1, 0), (RGBColor{0xFFFF, 0xFFFF, 0})) << "xor inverts";
  // Clipped: nothing lands outside the clip.
  Rect clip{0, 0, 2, 5};
  ClipRect(&clip);
  const uint8_t full[2] = {0xFF, 0xFF};
  PaintBitMask(full, 1, 8, 2, 0, 0, srcCopy);
  EXPECT_EQ(GetPixelRGB(w.pm(), 4, 1), blue);
  EXPECT_EQ(GetPixelRGB(w.pm(), 5, 1), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST(Ports, OriginMovesLocalCoordinatesNotPixels) {
  ScopedWorld w(1, 8, 8);
  SetOrigin(10, 20);
  EXPECT_EQ(qd.thePort->portRect, (Rect{20, 10, 28, 18}));
  Rect r{20, 10, 21, 11};
  PaintRect(&r);
  // With the origin moved, the map's bounds start at row 20, column 10, so (0, 0) lies outside
  // them and reads as 0. The painted pixel is the map's top left one, found at (0, 0) once the
  // origin is back.
  EXPECT_EQ(GetPixelValue(w.pm(), 0, 0), 0u) << "the pixel map's own frame moved too";
  SetOrigin(0, 0);
  EXPECT_EQ(GetPixelValue(w.pm(), 0, 0), 1u);
  Point p{5, 5};
  LocalToGlobal(&p);
  EXPECT_EQ(p, (Point{5, 5}));
}

TEST(Ports, WindowLikePortMapsLocalToGlobal) {
  InitGraf(&qd.thePort);
  GrafPort port;
  OpenCPort(&port);
  MovePortTo(100, 50);
  Point p{0, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p, (Point{50, 100}));
  GlobalToLocal(&p);
  EXPECT_EQ(p, (Point{0, 0}));
  CloseCPort(&port);
}

}  // namespace
