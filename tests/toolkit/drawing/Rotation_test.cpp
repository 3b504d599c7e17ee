// Rotation by 90 degrees: a box rotated in place at every depth, a box that
// is not square, and a bit map switched to its rotated pixels.
#include "toolkit/drawing/Rotation.h"

#include "DrawingTestSupport.h"

namespace {

class Rotation : public DrawingTest {
 protected:
  // Fills the current world with distinct values, so every pixel's place shows.
  static void Scribble(PixMapHandle pm) {
    const PixelTarget t = ResolvePixMap(pm);
    const uint32_t levels = t.depth >= 32 ? 0xFFFFFFu : (1u << t.depth);
    for (int v = t.bounds.top; v < t.bounds.bottom; ++v)
      for (int h = t.bounds.left; h < t.bounds.right; ++h)
        SetPixelValue(t, h, v, static_cast<uint32_t>(h * 7 + v * 13 + h * v) % levels);
  }
  static uint32_t Value(PixMapHandle pm, int h, int v) { return GetPixelValue(ResolvePixMap(pm), h, v); }
  static std::vector<uint32_t> Values(PixMapHandle pm, const Rect& r) {
    std::vector<uint32_t> out;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) out.push_back(Value(pm, h, v));
    return out;
  }
};

TEST_F(Rotation, FourQuarterTurnsOfASquareBoxGiveItsPixelsBack) {
  for (int16_t depth : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(depth);
    GWorldPtr world = World(depth);
    ASSERT_NE(world, nullptr);
    PixMapHandle pm = GetGWorldPixMap(world);
    Scribble(pm);
    Rect box{8, 5, 40, 37};
    const std::vector<uint32_t> before = Values(pm, box);
    const uint32_t topLeft = Value(pm, 5, 8), topRight = Value(pm, 36, 8), bottomLeft = Value(pm, 5, 39);

    RotateBox(&box, 1);
    EXPECT_EQ(box, (Rect{8, 5, 40, 37})) << "in place";
    EXPECT_EQ(Value(pm, 36, 8), topLeft) << "clockwise: the top-left goes to the top-right";
    EXPECT_EQ(Value(pm, 5, 8), bottomLeft);
    EXPECT_EQ(Value(pm, 36, 39), topRight);
    for (int turn = 2; turn <= 4; ++turn) RotateBox(&box, 1);
    EXPECT_EQ(Values(pm, box), before);

    RotateBox(&box, 0);
    EXPECT_EQ(Value(pm, 5, 39), topLeft) << "counter-clockwise: the top-left goes to the bottom-left";
    RotateBox(&box, 1);
    EXPECT_EQ(Values(pm, box), before);
  }
}

TEST_F(Rotation, OnAWideBoxOnlyTheSquareAtItsLeftEndChanges) {
  GWorldPtr world = World(8);
  ASSERT_NE(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  Scribble(pm);
  Rect box{10, 4, 30, 36};  // 32 wide, 20 high
  const Rect rest{10, 24, 30, 36};
  const std::vector<uint32_t> restBefore = Values(pm, rest);
  // Clockwise, the square shows the box's left 20 columns turned: source
  // (x, y) lands at row 10 + (x - 4), column 4 + (29 - y).
  std::vector<uint32_t> expected(20 * 20);
  for (int y = 10; y < 30; ++y)
    for (int x = 4; x < 24; ++x) expected[(x - 4) * 20 + (29 - y)] = Value(pm, x, y);
  RotateBox(&box, 1);
  EXPECT_EQ(box, (Rect{10, 4, 30, 36}));
  EXPECT_EQ(Values(pm, Rect{10, 4, 30, 24}), expected);
  EXPECT_EQ(Values(pm, rest), restBefore);
}

TEST_F(Rotation, ABitMapIsSwitchedToItsRotatedPixels) {
  // A one-bit map 16 wide and 3 high: row 0 all black, the others white
  // but for the leftmost pixel of row 2.
  uint8_t rows[3 * 2] = {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00};
  BitMap bits{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 3, 16}};
  BitMap old{};
  Rect area{0, 0, 3, 16};
  ASSERT_EQ(RotatePixmap90(&bits, &old, &area, 0, 1, kRotateNewPtr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(area, (Rect{0, 0, 16, 3})) << "the area turned";
  EXPECT_EQ(old.baseAddr, reinterpret_cast<Ptr>(rows)) << "the old pixels handed back";
  EXPECT_EQ(old.bounds, (Rect{0, 0, 3, 16}));
  EXPECT_EQ(bits.bounds, area);
  ASSERT_NE(bits.baseAddr, reinterpret_cast<Ptr>(rows));
  EXPECT_EQ(bits.rowBytes, 4) << "one byte more than 3 pixels need, in a whole word";
  // Counter-clockwise: source (x, y) lands at row 15 - x, column y.
  for (int x = 0; x < 16; ++x) {
    const auto* row = reinterpret_cast<const uint8_t*>(bits.baseAddr) + (15 - x) * bits.rowBytes;
    const uint8_t expected = static_cast<uint8_t>(0x80 | (x == 0 ? 0x20 : 0));
    EXPECT_EQ(row[0], expected) << x;
  }
  DisposePtr(bits.baseAddr);
}

TEST_F(Rotation, RowsTooLongForAPixelMapAreRefused) {
  GWorldPtr world = World(32, Rect{0, 0, 4100, 2});
  ASSERT_NE(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  const Ptr base = (**pm).baseAddr;
  Rect area{0, 0, 4100, 2};  // turned, 4,100 pixels a row at 32 bits
  EXPECT_EQ(RotatePixmap90(&world->portBits, nullptr, &area, 1, 1, kRotateNewPtr, kRotateDisposePtr, nullptr,
                           nullptr),
            0);
  EXPECT_EQ((**pm).baseAddr, base);
  EXPECT_EQ(area, (Rect{0, 0, 4100, 2}));
}

}  // namespace
