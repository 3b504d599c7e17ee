// The 'cicn' reader on a hand-made icon, and on damaged copies of it.
#include "platform/graphics/icons/CIconFormat.h"

#include <gtest/gtest.h>

#include "HexFixture.h"

namespace {

TEST(CIconFormat, ReadsEveryPartOfAHandMadeIcon) {
  const std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  CIconParts c;
  ASSERT_TRUE(ParseCIcon(bytes.data(), bytes.size(), &c));
  EXPECT_EQ(c.bounds, (Rect{0, 0, 4, 8}));
  EXPECT_EQ(c.pixelSize, 2);
  EXPECT_EQ(c.pixRowBytes, 2);  // the pixel map flag is gone
  EXPECT_EQ(c.mask, (std::vector<uint8_t>{0xFE, 0, 0xFE, 0, 0xFE, 0, 0xFE, 0}));
  EXPECT_EQ(c.bmap, (std::vector<uint8_t>{0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0}));
  ASSERT_EQ(c.colors.size(), 4u);
  EXPECT_EQ(c.colors[1].red, 0xFFFF);
  EXPECT_EQ(c.colors[1].green, 0);
  EXPECT_EQ(c.colors[2].green, 0xFFFF);
  EXPECT_EQ(c.pixels, (std::vector<uint8_t>{0x1B, 0x1B, 0xFF, 0x55, 0xAA, 0xAA, 0x55, 0x55}));
}

TEST(CIconFormat, RefusesEveryTruncation) {
  const std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizers catch a read beyond it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    CIconParts c;
    EXPECT_FALSE(ParseCIcon(cut.data(), cut.size(), &c)) << "accepted " << n << " bytes";
  }
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

TEST(CIconFormat, RefusesDamagedHeaders) {
  struct Case {
    const char* what;
    size_t offset;
    uint16_t value;
  };
  const Case cases[] = {
      {"empty bounds", 10, 0},                 // pixel map bottom = top
      {"inverted bounds", 12, 0xFFF0},         // right left of left
      {"huge bounds", 12, 0x7FFF},             // far beyond any icon
      {"depth 3", 32, 3},                      // pixel size
      {"depth 16", 32, 16},
      {"pixel rows too short", 4, 0x8001},     // 1 byte for 8 pixels of 2 bits
      {"mask rows too short", 54, 0},          // mask row bytes 0
      {"negative mask rows", 54, 0x8000},
      {"mask of another size", 62, 9},         // mask right edge
      {"bit map of another size", 72, 3},      // bit map bottom
      {"colour table too long", 104, 0x00FF},  // 256 entries announced
      {"negative colour count", 104, 0xFFF0},
  };
  const std::vector<uint8_t> good = ReadHexFixture("cicn_8x4_depth2.hex");
  for (const Case& k : cases) {
    std::vector<uint8_t> bad = good;
    Put16(bad, k.offset, k.value);
    CIconParts c;
    EXPECT_FALSE(ParseCIcon(bad.data(), bad.size(), &c)) << k.what;
  }
}

TEST(CIconFormat, IconWithoutOneBitImageIsAccepted) {
  std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  // Row bytes 0 for the bit map, and its 8 bytes of rows removed.
  Put16(bytes, 68, 0);
  bytes.erase(bytes.begin() + 82 + 8, bytes.begin() + 82 + 16);
  CIconParts c;
  ASSERT_TRUE(ParseCIcon(bytes.data(), bytes.size(), &c));
  EXPECT_TRUE(c.bmap.empty());
  EXPECT_EQ(c.pixels.size(), 8u);
}

}  // namespace
