// The cursor state: setting, nesting of hide and show, obscuring.
#include "platform/graphics/icons/Cursor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { InitCursor(); }
};

TEST_F(CursorTest, SetCursorKeepsACopy) {
  uint8_t bytes[68] = {};
  bytes[0] = 0x80;   // top-left pixel of the image
  bytes[63] = 0x01;  // bottom-right pixel of the mask
  bytes[65] = 7;     // hot spot v
  bytes[67] = 3;     // hot spot h
  Cursor c;
  ASSERT_TRUE(CursorFromBytes(bytes, sizeof bytes, &c));
  SetCursor(&c);
  c = Cursor{};  // the caller's record may go away
  const CursorState s = GetCursorState();
  EXPECT_TRUE(CursorBit(s.cursor.data, 0, 0));
  EXPECT_FALSE(CursorBit(s.cursor.data, 1, 0));
  EXPECT_TRUE(CursorBit(s.cursor.mask, 15, 15));
  EXPECT_EQ(s.cursor.hotSpot, (Point{7, 3}));
  EXPECT_FALSE(CursorFromBytes(bytes, 67, &c));
}

TEST_F(CursorTest, HideAndShowNest) {
  HideCursor();
  HideCursor();
  ShowCursor();
  EXPECT_FALSE(GetCursorState().Visible());
  ShowCursor();
  EXPECT_TRUE(GetCursorState().Visible());
  ShowCursor();  // one show too many does not bank a hide
  HideCursor();
  EXPECT_FALSE(GetCursorState().Visible());
}

TEST_F(CursorTest, ObscuredUntilTheMouseMoves) {
  ObscureCursor();
  EXPECT_FALSE(GetCursorState().Visible());
  CursorMouseMoved();
  EXPECT_TRUE(GetCursorState().Visible());
}

TEST_F(CursorTest, InitCursorShowsTheArrow) {
  uint8_t ones[68];
  std::memset(ones, 0xFF, sizeof ones);
  Cursor black;
  ASSERT_TRUE(CursorFromBytes(ones, sizeof ones, &black));
  SetCursor(&black);
  HideCursor();
  const uint32_t seed = GetCursorState().seed;
  InitCursor();
  const CursorState s = GetCursorState();
  EXPECT_TRUE(s.Visible());
  EXPECT_EQ(std::memcmp(&s.cursor, &ArrowCursor(), sizeof(Cursor)), 0);
  EXPECT_NE(s.seed, seed);
  EXPECT_EQ(s.cursor.hotSpot, (Point{1, 1}));
  EXPECT_TRUE(CursorBit(s.cursor.data, 1, 1));  // the tip is black under the hot spot
}

}  // namespace
