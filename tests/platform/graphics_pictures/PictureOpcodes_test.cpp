// Opcodes one by one: a picture draws what the same drawing calls draw,
// direct pixels decode in every packing, reserved opcodes are skipped by
// their sizes, and PackBits keeps within its buffers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PictTestSupport.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/pictures/PictPixels.h"

namespace {

// Each test builds a small picture in memory with PictBuilder, plays it through DrawPicture onto a
// Canvas and checks the pixels. What they are checked against differs: a second canvas painted by
// direct calls, a fixed colour table, or a marker rect placed after the opcode under test. Two
// parameterised suites take their cases from tables of lambdas that append opcodes or pixel rows,
// while the PackBits test calls the decoder by itself. Drawing goes to the canvas built last, so
// the order in which canvases and drawing calls appear matters. Rects are written top, left,
// bottom, right, and picture points vertical first.
constexpr Rect kFrame{0, 0, 24, 32};

// Every pixel of both canvases, as "h,v: rrggbb" lines where they differ.
std::string Differences(const Canvas& a, const Canvas& b) {
  // An empty result means the canvases agree. Both must cover kFrame, since its size and not
  // theirs bounds the loops.
  std::string out;
  for (int v = 0; v < kFrame.bottom; ++v)
    for (int h = 0; h < kFrame.right; ++h)
      if (!(a.At(h, v) == b.At(h, v))) {
        out += std::to_string(h) + "," + std::to_string(v) + " ";
        // The cap is tested after an entry is added, so the text can end a few characters over
        // 200. It keeps a wholly wrong picture from listing all 768 pixels.
        if (out.size() > 200) return out;
      }
  return out;
}

// The L shape (2,2)-(20,10) plus (2,10)-(8,20) as a picture stores it:
// scan lines of inversion points.
void LRegionRecord(PictBuilder& p) {
  // The size word counts itself: 2 for the size, 8 for the bounding box, 3 scan lines of 8 and 2
  // for the final end mark make 36.
  p.W(36).R(Rect{2, 2, 20, 20});
  p.W(2).W(2).W(20).W(0x7FFF);
  // Points toggle the span carried down from the line above. Row 2 opened 2 to 20; 8 and 20 here
  // switch off 8 to 20, leaving 2 to 8 until row 20 closes it.
  p.W(10).W(8).W(20).W(0x7FFF);
  p.W(20).W(2).W(8).W(0x7FFF);
  p.W(0x7FFF);
}

// Builds by calls the same shape that LRegionRecord spells out in bytes; the two must be changed
// together. The caller owns the returned region and has to dispose of it.
RgnHandle LRegion() {
  RgnHandle a = NewRgn(), b = NewRgn();
  // The arguments run left, top, right, bottom here, unlike the fields of a Rect.
  SetRectRgn(a, 2, 2, 20, 10);
  SetRectRgn(b, 2, 10, 8, 20);
  UnionRgn(a, b, a);
  DisposeRgn(b);
  return a;
}

// One drawing told twice: `ops` appends it to a picture as opcodes, `direct` makes it with drawing
// calls in the current port. Neither resets anything, as each runs on a new canvas.
struct DrawCase {
  const char* name;
  std::function<void(PictBuilder&)> ops;
  std::function<void()> direct;
};

// googletest finds this overload by argument type and prints the name in failure messages, instead
// of dumping the raw bytes of the struct.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class PictureMatchesDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(PictureMatchesDrawing, SamePixels) {
  const DrawCase& c = GetParam();
  // The direct calls name no port, so they must run before the second canvas is built and takes
  // over as the drawing target.
  Canvas direct(kFrame.right, kFrame.bottom);
  c.direct();
  Canvas drawn(kFrame.right, kFrame.bottom);
  PictBuilder p(kFrame);
  c.ops(p);
  ScopedPicture pic(p.Finish());
  // The destination equals the picture's frame, so nothing is scaled and the pixels can be
  // compared one to one.
  DrawPicture(pic.pic, &kFrame);
  ASSERT_EQ(PictureError(), noErr);
  EXPECT_EQ(Differences(direct, drawn), "");
  // Two blank canvases would also show no differences, so a case has to leave some ink to count.
  EXPECT_NE(direct.Mask().find_first_not_of(".\n"), std::string::npos) << "the case draws nothing";
}

const Rect kBox{3, 4, 21, 28};

INSTANTIATE_TEST_SUITE_P(
    Opcodes, PictureMatchesDrawing,
    ::testing::Values(
        DrawCase{"frameOval", [](PictBuilder& p) { p.Op(0x50).R(kBox); },
                 [] { FrameOval(&kBox); }},
        DrawCase{"paintArc", [](PictBuilder& p) { p.Op(0x61).R(kBox).W(45).W(90); },
                 [] { PaintArc(&kBox, 45, 90); }},
        DrawCase{"fillRoundRect with the fill pattern and oval size",
                 [](PictBuilder& p) {
                   p.Op(0x0A).Bytes({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
                   // The oval size is a point, height 6 before width 8, while FillRoundRect below
                   // takes the width first.
                   p.Op(0x0B).P(6, 8);
                   p.Op(0x44).R(kBox);
                 },
                 [] { FillRoundRect(&kBox, 8, 6, &patterns::kGray); }},
        DrawCase{"2 by 3 pen frame, then the same rect inverted",
                 [](PictBuilder& p) { p.Op(0x07).P(3, 2).Op(0x30).R(kBox).Op(0x3B); },
                 [] {
                   // Width comes first here, against 3, 2 in the picture's point. The invert
                   // opcode there carries no rect and reuses the framed one, which is why kBox is
                   // named twice below.
                   PenSize(2, 3);
                   FrameRect(&kBox);
                   InvertRect(&kBox);
                 }},
        DrawCase{"same oval erased over a painted rect",
                 [](PictBuilder& p) { p.Op(0x31).R(kFrame).Op(0x50).R(kBox).Op(0x5A); },
                 [] {
                   PaintRect(&kFrame);
                   FrameOval(&kBox);
                   EraseOval(&kBox);
                 }},
        DrawCase{"painted polygon",
                 [](PictBuilder& p) {
                   // The size is 2 for itself, 8 for the bounding box and four points of 4 bytes,
                   // 26 in all. The first point is repeated at the end to close the outline.
                   p.Op(0x71).W(26).R(Rect{2, 2, 20, 30});
                   p.P(2, 2).P(20, 16).P(2, 30).P(2, 2);
                 },
                 [] {
                   PolyHandle poly = OpenPoly();
                   MoveTo(2, 2);
                   LineTo(16, 20);
                   LineTo(30, 2);
                   LineTo(2, 2);
                   ClosePoly();
                   PaintPoly(poly);
                   KillPoly(poly);
                 }},
        DrawCase{"lines of every form",
                 [](PictBuilder& p) {
                   p.Op(0x20).P(1, 1).P(20, 25);
                   // This form holds just an end point and starts where the line before it
                   // stopped, at h 25, v 20.
                   p.Op(0x21).P(5, 30);
                   // A start point followed by signed byte offsets, horizontal first: from h 2, v
                   // 10, the 5 and 0xFD (-3) lead to h 7, v 7. The next opcode has offsets alone
                   // and goes on from there to 11, 11.
                   p.Op(0x22).P(10, 2).B(5).B(0xFD);
                   p.Op(0x23).B(4).B(4);
                 },
                 [] {
                   MoveTo(1, 1);
                   LineTo(25, 20);
                   LineTo(30, 5);
                   MoveTo(2, 10);
                   LineTo(7, 7);
                   Line(4, 4);
                 }},
        DrawCase{"xor pen mode",
                 [](PictBuilder& p) {
                   p.Op(0x31).R(Rect{2, 2, 14, 20});
                   p.Op(0x08).W(patXor);
                   // Overlaps the first rect in rows 8 to 13 and columns 10 to 19, where xor turns
                   // the black back to white. Without the overlap a plain copy would look the
                   // same.
                   p.Op(0x31).R(Rect{8, 10, 22, 30});
                 },
                 [] {
                   Rect a{2, 2, 14, 20}, b{8, 10, 22, 30};
                   PaintRect(&a);
                   PenMode(patXor);
                   PaintRect(&b);
                 }},
        DrawCase{"erase with the background pattern",
                 [](PictBuilder& p) {
                   p.Op(0x31).R(kFrame);
                   p.Op(0x02).Bytes({0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22});
                   p.Op(0x32).R(kBox);
                 },
                 [] {
                   PaintRect(&kFrame);
                   BackPat(&patterns::kLtGray);
                   EraseRect(&kBox);
                 }},
        DrawCase{"painted region", [](PictBuilder& p) { LRegionRecord(p.Op(0x81)); },
                 [] {
                   RgnHandle l = LRegion();
                   PaintRgn(l);
                   DisposeRgn(l);
                 }},
        DrawCase{"clip region",
                 [](PictBuilder& p) {
                   LRegionRecord(p.Op(0x01));
                   // Paints the whole frame, so the L shape appears only if the clip opcode took
                   // effect.
                   p.Op(0x31).R(kFrame);
                 },
                 [] {
                   RgnHandle l = LRegion();
                   SetClip(l);
                   PaintRect(&kFrame);
                   DisposeRgn(l);
                 }},
        DrawCase{"RGB colours",
                 [](PictBuilder& p) {
                   p.Op(0x1A).W(0xFFFF).W(0x8000).W(0);
                   p.Op(0x1B).W(0).W(0).W(0xFFFF);
                   p.Op(0x31).R(Rect{2, 2, 10, 10});
                   // Erasing fills with the background colour, so this rect checks the second
                   // colour opcode as the one above checks the first.
                   p.Op(0x32).R(Rect{12, 12, 20, 20});
                 },
                 [] {
                   RGBColor fg{0xFFFF, 0x8000, 0}, bk{0, 0, 0xFFFF};
                   RGBForeColor(&fg);
                   RGBBackColor(&bk);
                   Rect a{2, 2, 10, 10}, b{12, 12, 20, 20};
                   PaintRect(&a);
                   EraseRect(&b);
                 }},
        DrawCase{"origin moves later coordinates",
                 [](PictBuilder& p) { p.Op(0x0C).W(10).W(-4).Op(0x31).R(Rect{0, 12, 8, 20}); },
                 [] {
                   // The origin moves by 10 across and -4 down, and is subtracted from later
                   // coordinates: left 12 - 10 = 2, top 0 + 4 = 4, so the rect 0, 12, 8, 20 lands
                   // here.
                   Rect r{4, 2, 12, 10};
                   PaintRect(&r);
                 }}),
    [](const ::testing::TestParamInfo<DrawCase>& info) {
      // googletest accepts only letters, digits and underscores in a parameter name, and names
      // must be unique in the suite. Cases whose names differ just in punctuation would therefore
      // collide.
      std::string n;
      for (const char* s = info.param.name; *s; ++s)
        n += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
      return n;
    });

// Two rows of four pixels: red green blue white / black yellow cyan magenta.
const RGBColor kColours[8] = {{0xFFFF, 0, 0},      {0, 0xFFFF, 0},      {0, 0, 0xFFFF},
                              {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0},       {0xFFFF, 0xFFFF, 0},
                              {0, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0xFFFF}};
// Packs the top five bits of each component with the highest bit clear; yellow becomes 0x7FE0. The
// table holds only 0 and 0xFFFF, so the lost low bits do not upset the exact comparison after
// decoding.
uint16_t Word16(const RGBColor& c) {
  return static_cast<uint16_t>(((c.red >> 11) << 10) | ((c.green >> 11) << 5) | (c.blue >> 11));
}

// One way of storing the same eight pixels. `rowBytes` is the size of an unpacked row whatever the
// packing stores, and `row` writes one row's data, including its byte count where the packing has
// one.
struct DirectCase {
  const char* name;
  int pixelSize, packType, cmpCount, rowBytes;
  std::function<void(PictBuilder&, int row)> row;
};

void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }

class DirectPixels : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectPixels, DecodeToTheirColours) {
  const DirectCase& c = GetParam();
  PictBuilder p(Rect{0, 0, 2, 4});
  // The high bit of the row bytes marks a pixel map as opposed to a plain bitmap.
  p.Op(0x9A).L(0xFF).W(0x8000 | c.rowBytes).R(Rect{0, 0, 2, 4});
  p.W(0).W(c.packType).L(0).L(0x480000).L(0x480000);
  p.W(16).W(c.pixelSize).W(c.cmpCount).W(c.pixelSize == 16 ? 5 : 8).L(0).L(0).L(0);
  p.R(Rect{0, 0, 2, 4}).R(Rect{0, 0, 2, 4}).W(srcCopy);
  c.row(p, 0);
  c.row(p, 1);
  Canvas canvas(4, 2);
  ScopedPicture pic(p.Finish());
  Rect dst{0, 0, 2, 4};
  DrawPicture(pic.pic, &dst);
  ASSERT_EQ(PictureError(), noErr);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(canvas.At(k % 4, k / 4), kColours[k]) << "pixel " << k;
}

void Words(PictBuilder& p, int row) {
  for (int x = 0; x < 4; ++x) p.W(Word16(kColours[row * 4 + x]));
}
void Xrgb(PictBuilder& p, int row) {
  for (int x = 0; x < 4; ++x) {
    const RGBColor& c = kColours[row * 4 + x];
    p.B(0).B(c.red >> 8).B(c.green >> 8).B(c.blue >> 8);
  }
}
// Writes a row one component at a time, not pixel by pixel. For row 0 the red plane is FF 00 00
// FF, then green 00 FF 00 FF, then blue 00 00 FF FF; an alpha plane, if wanted, goes ahead of
// them.
void Planes(PictBuilder& p, int row, bool alpha) {
  if (alpha)
    for (int x = 0; x < 4; ++x) p.B(0xFF);
  for (int comp = 0; comp < 3; ++comp)
    for (int x = 0; x < 4; ++x) {
      const RGBColor& c = kColours[row * 4 + x];
      p.B((comp == 0 ? c.red : comp == 1 ? c.green : c.blue) >> 8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packings, DirectPixels,
    ::testing::Values(
        DirectCase{"16 bits, words packed", 16, 3, 3, 8,
                   [](PictBuilder& p, int row) {
                     // The count 9 covers the flag byte and 8 bytes of data. The flag counts words
                     // here, so 3 means four words, not four bytes.
                     p.B(9).B(0x03);  // one literal run of four words
                     Words(p, row);
                   }},
        DirectCase{"16 bits, unpacked", 16, 1, 3, 8, Words},
        DirectCase{"32 bits, pad byte removed", 32, 2, 3, 16,
                   [](PictBuilder& p, int row) {
                     // No count and no flag precede the pixels: the row is 12 plain bytes although
                     // the row bytes stay at 16.
                     for (int x = 0; x < 4; ++x) {
                       const RGBColor& c = kColours[row * 4 + x];
                       p.B(c.red >> 8).B(c.green >> 8).B(c.blue >> 8);
                     }
                   }},
        DirectCase{"32 bits, unpacked", 32, 1, 3, 16, Xrgb},
        DirectCase{"32 bits, component planes", 32, 4, 3, 16,
                   [](PictBuilder& p, int row) {
                     // 13 is the flag plus 12 bytes, three planes of four; flag 11 announces 12
                     // literal bytes.
                     p.B(13).B(11);
                     Planes(p, row, false);
                   }},
        DirectCase{"32 bits, planes with alpha first", 32, 4, 4, 16,
                   [](PictBuilder& p, int row) {
                     // The fourth plane brings the row to 16 bytes, so count and flag grow to 17
                     // and 15.
                     p.B(17).B(15);
                     Planes(p, row, true);
                   }},
        DirectCase{"32 bits, default packing", 32, 0, 3, 16,
                   [](PictBuilder& p, int row) {
                     // At 32 bits, packing type 0 must decode like type 4, so the row is the same
                     // as in the component planes case.
                     p.B(13).B(11);
                     Planes(p, row, false);
                   }}),
    [](const ::testing::TestParamInfo<DirectCase>& info) {
      std::string n;
      for (const char* s = info.param.name; *s; ++s)
        n += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
      return n;
    });

// Reserved opcodes carry data of the size their range defines; skipping
// them leaves the stream in step, so the rect after them is drawn.
struct Reserved {
  int op;
  // Everything after the opcode, one byte per entry, with any length field included.
  std::vector<int> data;
};

TEST(PictureOpcodes, ReservedOpcodesAreSkippedByTheirSizes) {
  // The sizes follow several rules. 0x0024 has a 2-byte length that leaves itself out (4, then 4
  // bytes), while at 0x0075 the length counts itself (14 in all). 0x00D0 and 0x8100 use 4-byte
  // lengths. From 0x0100 to 0x7FFF the size is twice the opcode's high byte: 0x0A00 takes 20
  // bytes, 0x7F00 takes 254.
  const std::vector<Reserved> table = {
      {0x0017, {}},
      {0x001C, {}},
      {0x0024, {0, 4, 1, 2, 3, 4}},
      {0x002F, {0, 1, 9}},
      {0x0035, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0x003D, {}},
      {0x0047, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0x0065, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {0x006D, {1, 2, 3, 4}},
      {0x0075, {0, 14, 0, 0, 0, 0, 0, 4, 0, 4, 0, 1, 0, 1}},
      {0x0085, {0, 10, 0, 0, 0, 0, 0, 4, 0, 4}},
      {0x0092, {0, 2, 7, 7}},
      {0x009C, {0, 0}},
      {0x00A2, {0, 3, 1, 2, 3}},
      {0x00B5, {}},
      {0x00D0, {0, 0, 0, 3, 1, 2, 3}},
      {0x00FE, {0, 0, 0, 1, 5}},
      {0x0100, {1, 2}},
      {0x0A00, std::vector<int>(20, 0x7F)},
      {0x7F00, std::vector<int>(254, 0x11)},
      {0x8000, {}},
      {0x80FF, {}},
      {0x8100, {0, 0, 0, 5, 1, 2, 3, 4, 5}},
      {0xFFFF, {0, 0, 0, 2, 0, 0xFF}},
  };
  for (const Reserved& r : table) {
    PictBuilder p(kFrame);
    p.Op(r.op);
    for (int b : r.data) p.B(b);
    // The marker: a skip of the wrong length would take data for opcodes or swallow this rect, and
    // the pixel at 3, 3 would not turn black.
    p.Op(0x31).R(Rect{2, 2, 4, 4});
    Canvas canvas(kFrame.right, kFrame.bottom);
    ScopedPicture pic(p.Finish());
    DrawPicture(pic.pic, &kFrame);
    EXPECT_EQ(PictureError(), noErr) << std::hex << r.op;
    EXPECT_EQ(canvas.At(3, 3), (RGBColor{0, 0, 0})) << std::hex << r.op;
  }
}

TEST(PictureOpcodes, TextIsDrawnAtItsLocationsInThePortsFont) {
  PictBuilder p(Rect{0, 0, 20, 60});
  p.Op(0x03).W(4).Op(0x0D).W(9);                           // Monaco 9
  p.Op(0x28).P(12, 2).B(1).B('M');                         // LongText at (2,12)
  // The 20 is added to the previous text location, 2, giving 22, and not to the end of the drawn
  // letter. Measured from there, the ink would fall outside columns 22 to 27 and fail the checks
  // below.
  p.Op(0x29).B(20).B(1).B('M');                            // DHText +20
  Canvas canvas(60, 20);
  ScopedPicture pic(p.Finish());
  Rect dst{0, 0, 20, 60};
  DrawPicture(pic.pic, &dst);
  ASSERT_EQ(PictureError(), noErr);
  // Looks for a pure black pixel over the full height in columns `left` up to but not including
  // `right`.
  auto inkIn = [&](int left, int right) {
    for (int v = 0; v < 20; ++v)
      for (int h = left; h < right; ++h)
        if (canvas.At(h, v) == RGBColor{0, 0, 0}) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(2, 8));
  EXPECT_FALSE(inkIn(8, 22));
  EXPECT_TRUE(inkIn(22, 28));
  EXPECT_FALSE(inkIn(28, 60));
}

// `unit` is the number of bytes in one element, 1 or 2, and `capacity` the size of the output
// buffer. `out` matters only when `ok` is true.
struct PackCase {
  const char* name;
  std::vector<uint8_t> in;
  int unit;
  size_t capacity;
  bool ok;
  std::vector<uint8_t> out;
};

TEST(PictureOpcodes, UnpackBitsKeepsWithinItsBuffers) {
  // A flag below 0x80 copies flag + 1 elements; one above it repeats the next element 257 - flag
  // times, so 0xFD gives 4 copies and 0xF9 gives 8, too many for a buffer of 4. 0x80 does nothing.
  const std::vector<PackCase> table = {
      {"literal", {0x02, 1, 2, 3}, 1, 8, true, {1, 2, 3}},
      {"run", {0xFD, 7}, 1, 8, true, {7, 7, 7, 7}},
      {"no-op flag", {0x80, 0x00, 9}, 1, 8, true, {9}},
      {"word run", {0xFF, 1, 2}, 2, 8, true, {1, 2, 1, 2}},
      {"run past the output", {0xF9, 7}, 1, 4, false, {}},
      {"literal past the output", {0x04, 1, 2, 3, 4, 5}, 1, 4, false, {}},
      {"literal past the input", {0x05, 1, 2}, 1, 8, false, {}},
      {"run without its value", {0xFE}, 1, 8, false, {}},
      {"half a word", {0x00, 1}, 2, 8, false, {}},
  };
  for (const PackCase& c : table) {
    // The buffer is exactly as large as the capacity passed on. The 0xEE filler occurs in no
    // expected output, so a count that is too high shows up as wrong bytes.
    std::vector<uint8_t> out(c.capacity, 0xEE);
    size_t produced = 0;
    EXPECT_EQ(UnpackBits(c.in.data(), c.in.size(), c.unit, out.data(), out.size(), &produced), c.ok)
        << c.name;
    if (c.ok) {
      // Cutting to the reported size lets a single comparison check both the length and the bytes.
      out.resize(produced);
      EXPECT_EQ(out, c.out) << c.name;
    }
  }
}

}  // namespace
