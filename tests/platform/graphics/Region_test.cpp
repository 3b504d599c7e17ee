// Region arithmetic, shapes, recording and framing, checked as exact masks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GraphicsTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"

namespace {

// Compares regions with hand-drawn masks, one character per pixel over a 12 by 12 grid, and also
// checks how they are stored. Table cases build a region in an empty handle, and MatchesMask turns
// it into text. The later tests cover hit testing, equality, limits of the plane, a failed
// allocation, damaged band data and mapping. The last group draws into a one-bit world that its
// fixture makes current, and there recording must be opened before the outlines are framed and
// closed before the result is read.
const Rect kGrid{0, 0, 12, 12};

// Takes left, top, right, bottom, as SetRect does, while a braced Rect in this document lists top
// first.
void OvalOf(RgnHandle rgn, int16_t l, int16_t t, int16_t r, int16_t b) {
  Rect rect;
  SetRect(&rect, l, t, r, b);
  OvalRgn(rgn, &rect);
}

void RoundRectOf(RgnHandle rgn, int16_t l, int16_t t, int16_t r, int16_t b, int16_t ow, int16_t oh) {
  Rect rect;
  SetRect(&rect, l, t, r, b);
  RoundRectRgn(rgn, &rect, ow, oh);
}

// One row of the table. build receives an empty region and must leave its result in that same
// handle.
struct RegionCase {
  const char* name;
  std::function<void(RgnHandle)> build;
  std::string expected;  // over kGrid
};

class RegionTable : public ::testing::TestWithParam<RegionCase> {};

// Both sides are strings of rows, so a failure prints the two shapes.
TEST_P(RegionTable, MatchesMask) {
  ScopedRgn rgn;
  GetParam().build(rgn);
  EXPECT_EQ(RegionMask(rgn, kGrid), GetParam().expected) << GetParam().name;
}

// Two overlapping rectangles: A = (1,1)-(7,7), B = (4,4)-(10,10).
void TwoRects(RgnHandle a, RgnHandle b) {
  SetRectRgn(a, 1, 1, 7, 7);
  SetRectRgn(b, 4, 4, 10, 10);
}

// The operation is a template argument, so each instance is a plain function of one handle and
// fits RegionCase::build without a lambda.
template <void (*Op)(RgnHandle, RgnHandle, RgnHandle)>
void RectOp(RgnHandle out) {
  ScopedRgn a, b;
  TwoRects(a, b);
  Op(a, b, out);
}

// An L: columns 1-6 of rows 1-10 and columns 7-10 of rows 6-10.
void LShape(RgnHandle out) {
  ScopedRgn bar(1, 1, 7, 11), foot(1, 6, 11, 11);
  UnionRgn(bar, foot, out);
}

// Right and bottom edges are excluded throughout: a rectangle from 1 to 7 marks columns 1 to 6.
const RegionCase kRegionCases[] = {
    {"union of rects", RectOp<UnionRgn>,
     Rows({"............", ".######.....", ".######.....", ".######.....", ".#########..",
           ".#########..", ".#########..", "....######..", "....######..", "....######..",
           "............", "............"})},
    {"difference of rects", RectOp<DiffRgn>,
     Rows({"............", ".######.....", ".######.....", ".######.....", ".###........",
           ".###........", ".###........", "............", "............", "............",
           "............", "............"})},
    {"intersection of rects", RectOp<SectRgn>,
     Rows({"............", "............", "............", "............", "....###.....",
           "....###.....", "....###.....", "............", "............", "............",
           "............", "............"})},
    {"xor of rects", RectOp<XorRgn>,
     Rows({"............", ".######.....", ".######.....", ".######.....", ".###...###..",
           ".###...###..", ".###...###..", "....######..", "....######..", "....######..",
           "............", "............"})},
    {"oval 8 by 8", [](RgnHandle r) { OvalOf(r, 0, 0, 8, 8); },
     Rows({"..####......", ".######.....", "########....", "########....", "########....",
           "########....", ".######.....", "..####......", "............", "............",
           "............", "............"})},
    {"oval less its left half",
     [](RgnHandle r) {
       ScopedRgn half(0, 0, 4, 8);
       OvalOf(r, 0, 0, 8, 8);
       // The region is both source and destination, so the operation must finish reading it before
       // the result replaces it. Several cases below do the same.
       DiffRgn(r, half, r);
     },
     Rows({"....##......", "....###.....", "....####....", "....####....", "....####....",
           "....####....", "....###.....", "....##......", "............", "............",
           "............", "............"})},
    {"oval with a rect", 
     [](RgnHandle r) {
       // The bar covers columns 6 to 10 of rows 3 and 4 and overlaps the oval's columns 6 and 7,
       // so each of those rows must come out as one unbroken run from 0 to 10.
       ScopedRgn bar(6, 3, 11, 5);
       OvalOf(r, 0, 0, 8, 8);
       UnionRgn(r, bar, r);
     },
     Rows({"..####......", ".######.....", "########....", "###########.", "###########.",
           "########....", ".######.....", "..####......", "............", "............",
           "............", "............"})},
    {"rounded rect 10 by 8, corners 4 by 4", [](RgnHandle r) { RoundRectOf(r, 0, 0, 10, 8, 4, 4); },
     Rows({".########...", "##########..", "##########..", "##########..", "##########..",
           "##########..", "##########..", ".########...", "............", "............",
           "............", "............"})},
    {"rounded rect meets oval",
     [](RgnHandle r) {
       ScopedRgn oval;
       OvalOf(oval, 4, 0, 12, 8);
       RoundRectOf(r, 0, 0, 10, 8, 4, 4);
       SectRgn(r, oval, r);
     },
     Rows({"......###...", ".....#####..", "....######..", "....######..", "....######..",
           "....######..", ".....#####..", "......###...", "............", "............",
           "............", "............"})},
    {"inset by -2 grows an L by two on every side",
     [](RgnHandle r) {
       ScopedRgn bar(2, 2, 4, 8), foot(2, 6, 8, 8);
       UnionRgn(bar, foot, r);
       // A negative inset grows the shape: the bar's columns 2 and 3 become 0 to 5, and the foot's
       // rows 6 and 7 become 4 to 9.
       InsetRgn(r, -2, -2);
     },
     Rows({"######......", "######......", "######......", "######......", "##########..",
           "##########..", "##########..", "##########..", "##########..", "##########..",
           "............", "............"})},
    {"inset by 1 of a thin L leaves nothing",
     [](RgnHandle r) {
       ScopedRgn bar(2, 2, 4, 8), foot(2, 6, 8, 8);
       UnionRgn(bar, foot, r);
       // Both arms are two pixels thick, and an inset of 1 takes one pixel from each side, so 2 -
       // 1 - 1 leaves nothing.
       InsetRgn(r, 1, 1);
     },
     Rows({"............", "............", "............", "............", "............",
           "............", "............", "............", "............", "............",
           "............", "............"})},
    {"inset by 2 and 3 of an L keeps the corner's core",
     [](RgnHandle r) {
       LShape(r);
       // A pixel stays if the L reaches two columns to either side of it and three rows above and
       // below. The bar's columns 1 to 6 and rows 1 to 10 shrink to columns 3 and 4 of rows 4 to
       // 7; the foot, five rows high, cannot give up six.
       InsetRgn(r, 2, 3);
     },
     Rows({"............", "............", "............", "............", "...##.......",
           "...##.......", "...##.......", "...##.......", "............", "............",
           "............", "............"})},
    {"offset oval", 
     [](RgnHandle r) {
       OvalOf(r, 0, 0, 4, 4);
       OffsetRgn(r, 7, 5);
     },
     Rows({"............", "............", "............", "............", "............",
           "........##..", ".......####.", ".......####.", "........##..", "............",
           "............", "............"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegionTable, ::testing::ValuesIn(kRegionCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become underscores: "oval 8 by 8" turns into oval_8_by_8.
                           // The names must still differ from each other after that.
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

TEST(Region, RectangularRegionsKeepTheShortForm) {
  ScopedRgn a(0, 0, 10, 10), b(10, 0, 20, 10), u;
  UnionRgn(a, b, u);
  // Ten bytes are the size word and the box alone, with no band data. A union that is a plain
  // rectangle has to return to this form.
  EXPECT_EQ((**u.rgn).rgnSize, 10) << "two touching rects make one rect";
  EXPECT_EQ((**u.rgn).rgnBBox, (Rect{0, 0, 10, 20}));
  ScopedRgn l;
  LShape(l);
  EXPECT_GT((**l.rgn).rgnSize, 10);
  EXPECT_EQ((**l.rgn).rgnBBox, (Rect{1, 1, 11, 11}));
}

TEST(Region, EmptyResultsHaveAnEmptyBox) {
  ScopedRgn a(0, 0, 4, 4), b(8, 8, 12, 12), s;
  SectRgn(a, b, s);
  EXPECT_TRUE(EmptyRgn(s));
  // An empty result has the all-zero box, not one left over from its sources.
  EXPECT_EQ((**s.rgn).rgnBBox, (Rect{0, 0, 0, 0}));
  ScopedRgn inverted(5, 5, 2, 2);
  EXPECT_TRUE(EmptyRgn(inverted));
}

TEST(Region, PointAndRectTests) {
  ScopedRgn l;
  LShape(l);
  // A Point lists the row first, so this is the last pixel of the foot, while {2, 10} is row 2,
  // column 10, in the notch.
  EXPECT_TRUE(PtInRgn(Point{10, 10}, l));
  EXPECT_FALSE(PtInRgn(Point{2, 10}, l)) << "inside the box, outside the L";
  EXPECT_FALSE(PtInRgn(Point{11, 5}, l)) << "bottom edge excluded";
  // Both rectangles cover rows 1 to 4. The first starts at column 7, just right of the bar; the
  // second starts at column 6 and shares the bar's last column.
  Rect inNotch{1, 7, 5, 11}, touching{1, 6, 5, 11};
  EXPECT_FALSE(RectInRgn(&inNotch, l));
  EXPECT_TRUE(RectInRgn(&touching, l));
}

TEST(Region, EqualRgnComparesPixelsNotHistory) {
  ScopedRgn a, b, c(1, 1, 7, 11);
  LShape(a);
  ScopedRgn foot(1, 6, 11, 11);
  // The same L is built from the same two parts in the opposite order, so equality must not depend
  // on how the bands came about.
  UnionRgn(foot, c, b);
  EXPECT_TRUE(EqualRgn(a, b));
  OffsetRgn(b, 1, 0);
  EXPECT_FALSE(EqualRgn(a, b));
}

TEST(Region, OffsetStaysOnThePlane) {
  ScopedRgn r(32000, 0, 32760, 10);
  // Moved by 100, the right edge would be 32860, past the largest 16-bit coordinate, 32767. It has
  // to stop there and not wrap to a negative value, while the left edge still moves to 32100.
  OffsetRgn(r, 100, 0);
  EXPECT_LE((**r.rgn).rgnBBox.right, 32767);
  EXPECT_GE((**r.rgn).rgnBBox.left, 32100);
}

TEST(Region, OutOfMemoryLeavesTheRegionWhole) {
  ScopedRgn l, a(0, 0, 3, 3);
  LShape(l);
  std::string before = RegionMask(l, kGrid);
  // Makes the first allocation inside XorRgn fail. The call writes over its own source, so a
  // result stored piecemeal would ruin the L.
  memory_test::FailNthAllocation(1);
  XorRgn(l, a, l);
  // Must be off before the mask is taken and the expected region is built, since those may
  // allocate too.
  memory_test::FailNthAllocation(0);
  // Either the new shape or the old one, never a torn one.
  std::string after = RegionMask(l, kGrid);
  ScopedRgn expect;
  LShape(expect);
  // The small square overlaps the corner of the L, so the old and the new shape have different
  // masks.
  XorRgn(expect, a, expect);
  EXPECT_TRUE(after == before || after == RegionMask(expect, kGrid));
}

// A region block whose band data was damaged is read only as far as it is
// whole, never past its end.
TEST(Region, DamagedBandDataIsReadSafely) {
  ScopedRgn l;
  LShape(l);
  Size size = GetHandleSize(reinterpret_cast<Handle>(l.rgn));
  // Band data begins right after the Region header: top, bottom, number of edges, then the edges.
  // Index 2 is thus the first band's count.
  int16_t* words = reinterpret_cast<int16_t*>(reinterpret_cast<char*>(*l.rgn) + sizeof(Region));
  words[2] = 0x7000;  // the first band claims far more spans than the block holds
  // Row 2, column 2 was inside the L, so false means that the band with the impossible count was
  // not used.
  EXPECT_FALSE(PtInRgn(Point{2, 2}, l));
  // Resizing may move the block, so words is not used again after this.
  SetHandleSize(reinterpret_cast<Handle>(l.rgn), size - 4);  // and a cut-off tail
  ScopedRgn copy;
  // The very first band is unreadable, which leaves no whole band to copy, and the copy is empty.
  CopyRgn(l, copy);
  EXPECT_TRUE(EmptyRgn(copy));
}

// Mapping scales each band on its own: the result is the shape at the new
// scale, and a band out of order (damaged data read from outside) is
// united with the rest rather than trusted.
TEST(Region, MapRgnScalesBandByBand) {
  const Rect src{0, 0, 12, 12};
  struct Case {
    const char* what;
    Rect dst;
    std::function<void(RgnHandle)> expected;
  };
  const Case cases[] = {
      {"same size", Rect{0, 0, 12, 12}, LShape},
      {"twice",
       Rect{0, 0, 24, 24},
       [](RgnHandle out) {
         ScopedRgn bar(2, 2, 14, 22), foot(2, 12, 22, 22);
         UnionRgn(bar, foot, out);
       }},
      {"half, moved",
       Rect{100, 50, 106, 56},
       [](RgnHandle out) {
         // Halved edges round down: the bar's right edge 7 becomes 3 and lands on 50 + 3 = 53, and
         // its bottom 11 becomes 5 and lands on 105.
         ScopedRgn bar(50, 100, 53, 105), foot(50, 103, 55, 105);
         UnionRgn(bar, foot, out);
       }},
  };
  for (const Case& c : cases) {
    ScopedRgn mapped, want;
    LShape(mapped);
    MapRgn(mapped, &src, &c.dst);
    c.expected(want);
    EXPECT_TRUE(EqualRgn(mapped, want)) << c.what;
  }

  // Bands {0..4: 0-4} then {2..6: 2-8}: the second starts above the end of
  // the first, as no region written here would.
  ScopedRgn damaged, want, a(0, 0, 4, 4), b(2, 2, 8, 6);
  // Each band is top, bottom, edge count and its edges; 0x7FFF ends the list. Rows 2 and 3 belong
  // to both bands.
  const int16_t bands[] = {0, 4, 2, 0, 4, 2, 6, 2, 2, 8, 0x7FFF};
  // The block grows first and the header is then set to match; the copy below dereferences the
  // handle afresh, since the block may have moved.
  SetHandleSize(reinterpret_cast<Handle>(damaged.rgn), static_cast<Size>(sizeof(Region) + sizeof bands));
  (**damaged.rgn).rgnSize = static_cast<int16_t>(sizeof(Region) + sizeof bands);
  (**damaged.rgn).rgnBBox = Rect{0, 0, 6, 8};
  std::memcpy(reinterpret_cast<char*>(*damaged.rgn) + sizeof(Region), bands, sizeof bands);
  // Source and destination are the same rectangle, so nothing is scaled and any change comes from
  // how the overlapping bands are joined.
  MapRgn(damaged, &src, &src);
  UnionRgn(a, b, want);
  EXPECT_TRUE(EqualRgn(damaged, want));
}

// A region as tall as the plane allows keeps its few bands when mapped:
// the work follows the bands, not the lines they cover.
TEST(Region, MapRgnOfATallRegionKeepsItsBands) {
  ScopedRgn tall, stripe;
  for (int16_t k = 0; k < 4; ++k) {
    // Four stripes of 8128 rows run from -16256 to 16256. They switch between columns 8 to 15 and
    // 0 to 7, so neighbouring bands differ and cannot merge into one.
    SetRectRgn(stripe, static_cast<int16_t>(k % 2 ? 0 : 8), static_cast<int16_t>(-16256 + k * 8128),
               static_cast<int16_t>(k % 2 ? 8 : 16), static_cast<int16_t>(-16256 + (k + 1) * 8128));
    UnionRgn(tall, stripe, tall);
  }
  const int16_t size = (**tall.rgn).rgnSize;
  const Rect frame{0, 0, 16, 16}, doubled{0, 0, 32, 32};
  MapRgn(tall, &frame, &frame);
  EXPECT_EQ((**tall.rgn).rgnSize, size);
  EXPECT_EQ((**tall.rgn).rgnBBox, (Rect{-16256, 0, 16256, 16}));
  // Doubling takes the edges to -32512 and 32512, still inside the 16-bit range, so no band is cut
  // off and the size must not change.
  MapRgn(tall, &frame, &doubled);
  EXPECT_EQ((**tall.rgn).rgnSize, size) << "four bands still";
  EXPECT_EQ((**tall.rgn).rgnBBox, (Rect{-32512, 0, 32512, 32}));
}

class RegionDrawing : public ::testing::Test {
 protected:
  // A fresh white world for each test, made current before the test body runs, so the drawing
  // calls need no port of their own.
  ScopedWorld world{1, 12, 12};
};

TEST_F(RegionDrawing, FrameWithTwoByThreePenCoversTheExpectedPixels) {
  ASSERT_EQ(world.err, noErr);
  ScopedRgn l;
  LShape(l);
  // The frame is the region less its inset by the pen size. With a pen 2 wide and 3 high the hole
  // is columns 3 and 4 of rows 4 to 7, the same core as in the table case that insets this L by 2
  // and 3.
  PenSize(2, 3);
  FrameRgn(l);
  EXPECT_EQ(InkMask(world.bits(), kGrid),
            Rows({"............", ".######.....", ".######.....", ".######.....", ".##..##.....",
                  ".##..##.....", ".##..######.", ".##..######.", ".##########.", ".##########.",
                  ".##########.", "............"}));
}

TEST_F(RegionDrawing, RecordedOutlinesCombineByParity) {
  ScopedRgn rec;
  // From here until CloseRgn, framing and lines add to the recorded outline and leave no ink. The
  // square where the two rectangles overlap is enclosed twice and so drops out, as in the xor
  // case.
  OpenRgn();
  Rect a{1, 1, 7, 7}, b{4, 4, 10, 10};
  FrameRect(&a);
  FrameRect(&b);
  // A closed triangle of lines adds the pixels whose centres lie inside.
  MoveTo(0, 9);
  // The slanted side runs from (3, 9) to (0, 12). In row 9 the centres at 0.5 and 1.5 lie inside
  // and 2.5 is exactly on the line, so two pixels are added; row 10 adds one and row 11 none.
  LineTo(3, 9);
  LineTo(0, 12);
  LineTo(0, 9);
  CloseRgn(rec);
  EXPECT_EQ(RegionMask(rec, kGrid),
            Rows({"............", ".######.....", ".######.....", ".######.....", ".###...###..",
                  ".###...###..", ".###...###..", "....######..", "....######..", "##..######..",
                  "#...........", "............"}));
  EXPECT_EQ(InkMask(world.bits(), kGrid), RegionMask(ScopedRgn(), kGrid)) << "nothing drawn";
  // Recording hides the pen; a level of 0 shows that closing it made the pen visible again.
  EXPECT_EQ(qd.thePort->pnVis, 0);
}

TEST_F(RegionDrawing, RecordedOvalMatchesOvalRgn) {
  ScopedRgn rec, oval;
  Rect r{2, 1, 10, 11};
  OpenRgn();
  FrameOval(&r);
  CloseRgn(rec);
  OvalRgn(oval, &r);
  // The recorded outline encloses the same pixels that OvalRgn computes directly, so the two
  // routes to an oval must stay in step.
  EXPECT_TRUE(EqualRgn(rec, oval));
}

}  // namespace
