// Cursors made from small icons: the black square without icons, the
// icon's image, mask and hot spot, the colour cursor built on the
// application's template, and the two kinds set and released.
#include "toolkit/drawing/IconCursors.h"

#include "IconTestSupport.h"
#include "platform/graphics/icons/ColorCursor.h"
#include "platform/graphics/icons/Cursor.h"

namespace {

// Builds cursors from small icons with SmallIcon2Cursor, looks into the records, then sets and
// releases them. The result is an untyped Handle whose size tells its kind: 68 bytes is a
// black-and-white Cursor (32 of image, 32 of mask, 4 of hot spot), another size a colour cursor to
// be read as a CCrsrHandle. Each cursor made is released with DisposeIconCursor. TearDown brings
// back the arrow before the base class closes the resource files, so no test leaves its cursor
// set.
class IconCursors : public IconTest {
 protected:
  void TearDown() override {
    InitCursor();
    IconTest::TearDown();
  }
  static bool AllBits(const Bits16 rows, uint16_t value) {
    // The cast matters if the rows are signed: 0xFFFF would then widen to -1 and never equal the
    // unsigned value.
    for (int i = 0; i < 16; ++i)
      if (static_cast<uint16_t>(rows[i]) != value) return false;
    return true;
  }
  // The icon's rows as stored: the left half in the image, the top 12 rows in the mask.
  static bool IsFamily300(const Bits16 image, const Bits16 mask) {
    // Compared as bytes, not as 16-bit numbers, because the rows keep the resource's byte order:
    // FF 00 reads as 0x00FF on a little-endian machine.
    for (int i = 0; i < 16; ++i) {
      const auto* img = reinterpret_cast<const uint8_t*>(&image[i]);
      const auto* msk = reinterpret_cast<const uint8_t*>(&mask[i]);
      if (img[0] != 0xFF || img[1] != 0x00) return false;
      const uint8_t m = i < 12 ? 0xFF : 0x00;
      if (msk[0] != m || msk[1] != m) return false;
    }
    return true;
  }
};

TEST_F(IconCursors, WithoutIconsTheCursorIsABlackSquare) {
  Handle cursor = nullptr;
  SmallIcon2Cursor(399, &cursor);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(GetHandleSize(cursor), 68);
  const auto* c = reinterpret_cast<const Cursor*>(*cursor);
  // Image and mask bits both set make a black pixel, so all ones in both is a solid square.
  EXPECT_TRUE(AllBits(c->data, 0xFFFF));
  EXPECT_TRUE(AllBits(c->mask, 0xFFFF));
  EXPECT_EQ(c->hotSpot, (Point{0, 0}));
  UseIconCursor(cursor);
  const CursorState shown = GetCursorState();
  EXPECT_EQ(shown.color, nullptr) << "set as a black-and-white cursor";
  EXPECT_TRUE(AllBits(shown.cursor.data, 0xFFFF));
  DisposeIconCursor(cursor);
}

TEST_F(IconCursors, TheIconGivesImageMaskAndHotSpot) {
  struct Case {
    SInt32 id;
    Point hotSpot;
  };
  // 301 has no hot spot, 304 one cut short.
  for (const Case& c : {Case{301, Point{0, 0}}, Case{304, Point{0, 0}}}) {
    SCOPED_TRACE(c.id);
    Handle cursor = nullptr;
    SmallIcon2Cursor(c.id, &cursor);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(GetHandleSize(cursor), 68);
    const auto* rec = reinterpret_cast<const Cursor*>(*cursor);
    EXPECT_TRUE(IsFamily300(rec->data, rec->mask));
    EXPECT_EQ(rec->hotSpot, c.hotSpot);
    DisposeIconCursor(cursor);
  }
}

TEST_F(IconCursors, AColourMemberMakesAColourCursorOnTheTemplate) {
  // The member is chosen by the screen the port lies on, so a window has to be open before the
  // cursor is made.
  ASSERT_NE(Window(Rect{100, 100, 200, 200}), nullptr);
  Handle cursor = nullptr;
  SmallIcon2Cursor(300, &cursor);  // a 32-bit screen under the port: the 8-bit member
  ASSERT_NE(cursor, nullptr);
  ASSERT_NE(GetHandleSize(cursor), 68);
  CCrsrHandle color = reinterpret_cast<CCrsrHandle>(cursor);
  EXPECT_EQ((**color).crsrType, kColorCursorType);
  EXPECT_TRUE(IsFamily300((**color).crsr1Data, (**color).crsrMask));
  EXPECT_EQ((**color).crsrHotSpot, (Point{3, 5}));
  // Zero marks the expanded image as not yet valid, so that it is worked out for the screen when
  // the cursor is set.
  EXPECT_EQ((**color).crsrXValid, 0);
  const PixMap& pm = **(**color).crsrMap;
  EXPECT_EQ(pm.pixelSize, 8);
  EXPECT_EQ(pm.cmpSize, 8);
  // 16 pixels of 8 bits take 16 bytes a row; the high bit marks a PixMap rather than a BitMap.
  // Sixteen such rows give the 256 bytes below.
  EXPECT_EQ(pm.rowBytes, static_cast<int16_t>(16 | 0x8000));
  EXPECT_EQ(pm.bounds, (Rect{0, 0, 16, 16}));
  ASSERT_EQ(GetHandleSize((**color).crsrData), 256);
  const auto* pixels = reinterpret_cast<const uint8_t*>(*(**color).crsrData);
  // The first pixel of the left half and the first of the right half, as colour table indexes.
  EXPECT_EQ(pixels[0], 5);
  EXPECT_EQ(pixels[8], 0x23);
  UseIconCursor(cursor);
  EXPECT_EQ(GetCursorState().color, color);
  DisposeIconCursor(cursor);
  EXPECT_EQ(GetCursorState().color, nullptr) << "a current cursor gives way to the arrow when released";

  // On a four-bit screen the four-bit member.
  UseScreens({{Rect{0, 0, 768, 1024}, 4}});
  ASSERT_NE(Window(Rect{100, 100, 200, 200}), nullptr);
  SmallIcon2Cursor(300, &cursor);
  ASSERT_NE(GetHandleSize(cursor), 68);
  color = reinterpret_cast<CCrsrHandle>(cursor);
  EXPECT_EQ((**(**color).crsrMap).pixelSize, 4);
  // Two pixels share a byte at 4 bits: 8 bytes a row, 16 rows, 128 bytes.
  EXPECT_EQ(GetHandleSize((**color).crsrData), 128);
  DisposeIconCursor(cursor);
}

TEST_F(IconCursors, WithoutColourDrawingTheCursorIsBlackAndWhite) {
  // Icon 300 has colour members, as the test above shows, so this flag alone brings about the
  // 68-byte cursor; the hot spot survives.
  VelmarEnv.theWorld.hasColorQD = false;
  Handle cursor = nullptr;
  SmallIcon2Cursor(300, &cursor);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(GetHandleSize(cursor), 68);
  EXPECT_EQ(reinterpret_cast<const Cursor*>(*cursor)->hotSpot, (Point{3, 5}));
  DisposeIconCursor(cursor);
  DisposeIconCursor(nullptr);
}

}  // namespace
