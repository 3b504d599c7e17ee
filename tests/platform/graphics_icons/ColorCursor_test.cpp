// Colour cursors from a hand-made 'crsr', damaged copies of it, and making
// one current.
#include "platform/graphics/icons/ColorCursor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "HexFixture.h"
#include "platform/memory/Memory.h"

namespace {

// Builds colour cursors from a 190-byte 'crsr' fixture and checks the record field by field, then
// feeds in cut and patched copies, which must come back null with no block left allocated. The
// last test follows a cursor through the shared cursor state, from being set to being disposed of
// while current.
TEST(ColorCursor, ReadsAHandMadeCursor) {
  const std::vector<uint8_t> bytes = ReadHexFixture("crsr_4x2_depth2.hex");
  ASSERT_EQ(bytes.size(), 190u);
  CCrsrHandle c = NewCCursorFromBytes(bytes.data(), bytes.size());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((**c).crsrType, kColorCursorType);
  EXPECT_EQ((**c).crsrHotSpot, (Point{3, 2}));
  EXPECT_TRUE(CursorBit((**c).crsr1Data, 0, 0));
  EXPECT_FALSE(CursorBit((**c).crsr1Data, 1, 0));
  EXPECT_TRUE(CursorBit((**c).crsrMask, 3, 1));
  PixMapHandle map = (**c).crsrMap;
  EXPECT_EQ((**map).bounds, (Rect{0, 0, 2, 4}));
  EXPECT_EQ((**map).pixelSize, 2);
  EXPECT_EQ(RowBytesOf((**map).rowBytes), 2);
  // Four pixels of 2 bits fill one byte, padded to the row bytes of 2, so two rows take 4 bytes.
  // 0x1B is 00 01 10 11, the values 0 to 3 in order; 0xE4, at the start of the second row, holds
  // them reversed.
  ASSERT_EQ(GetHandleSize((**c).crsrData), 4);
  EXPECT_EQ(uint8_t((*(**c).crsrData)[0]), 0x1B);
  EXPECT_EQ(uint8_t((*(**c).crsrData)[2]), 0xE4);
  CTabHandle t = (**map).pmTable;
  ASSERT_EQ((**t).ctSize, 3);
  EXPECT_EQ((**t).ctTable[1].rgb, (RGBColor{0xFFFF, 0, 0}));
  DisposeCCursor(c);
}

TEST(ColorCursor, RefusesTruncationsAndBadOffsets) {
  const std::vector<uint8_t> good = ReadHexFixture("crsr_4x2_depth2.hex");
  const long before = memory_test::LiveBlocks();
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    EXPECT_EQ(NewCCursorFromBytes(cut.data(), cut.size()), nullptr) << n;
  }
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"pixel map past the end", 2, 0x000000A0},
      {"pixels past the end", 6, 0x000000BC},
      {"offset wrapping around", 6, 0xFFFFFFFF},
      {"colour table past the end", 96 + 42, 0x000000B0},
      {"wider than a cursor", 96 + 12, 0x00110000},  // right edge 17
      {"not a colour cursor", 0, 0x00010000},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bad = good;
    // Stores the value high byte first: 0x000000A0 at offset 2 sets bytes 2 to 5 to 00 00 00 A0.
    for (int i = 0; i < 4; ++i) bad[k.offset + i] = uint8_t(k.value >> (24 - 8 * i));
    EXPECT_EQ(NewCCursorFromBytes(bad.data(), bad.size()), nullptr) << k.what;
    EXPECT_EQ(MemError(), paramErr) << k.what;
  }
  // A refusal must also free whatever it had allocated before it met the damage.
  EXPECT_EQ(memory_test::LiveBlocks(), before);
}

TEST(ColorCursor, CurrentColourCursorShowsItsOneBitImageAndGoesWithDisposal) {
  InitCursor();
  const std::vector<uint8_t> bytes = ReadHexFixture("crsr_4x2_depth2.hex");
  CCrsrHandle c = NewCCursorFromBytes(bytes.data(), bytes.size());
  ASSERT_NE(c, nullptr);
  SetCCursor(c);
  CursorState s = GetCursorState();
  EXPECT_EQ(s.color, c);
  EXPECT_EQ(s.cursor.hotSpot, (Point{3, 2}));
  EXPECT_TRUE(CursorBit(s.cursor.data, 0, 0));
  DisposeCCursor(c);
  // The state fetched earlier is a copy, so it is read again to see what disposal changed.
  s = GetCursorState();
  EXPECT_EQ(s.color, nullptr);
  EXPECT_EQ(std::memcmp(&s.cursor, &ArrowCursor(), sizeof(Cursor)), 0);
}

}  // namespace
