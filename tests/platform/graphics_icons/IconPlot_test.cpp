// Plotting colour and one-bit icons into off-screen worlds, pixel by pixel.
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/Icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexFixture.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"

namespace {

// Plots icons into an off-screen world and compares the result with rows of letters. Open makes
// the world and leaves it current, the plotting calls draw into the current port, and Picture
// reads the pixels back through Letter. The world and the saved port live in the fixture, so Open
// must come before drawing and TearDown puts the port back. Other tests damage the icon bytes or
// make allocations fail, and compare the count of live memory blocks before and after.
const RGBColor kGrey{0x8080, 0x8080, 0x8080};  // exact at 32 bits

// Matches exact components only, so a colour that is merely close shows as '?' and fails the
// comparison.
char Letter(const RGBColor& c) {
  if (c == RGBColor{0xFFFF, 0xFFFF, 0xFFFF}) return 'W';
  if (c == RGBColor{0, 0, 0}) return 'K';
  if (c == RGBColor{0xFFFF, 0, 0}) return 'R';
  if (c == RGBColor{0, 0xFFFF, 0}) return 'G';
  if (c == kGrey) return '.';
  return '?';
}

// A world of the given depth, filled with grey (or white at 1 bit) so that
// untouched pixels show.
class IconPlotTest : public ::testing::Test {
 protected:
  void Open(int16_t depth, int16_t width, int16_t height) {
    InitGraf(&qd.thePort);
    // Saved before the new world becomes current, since TearDown has to restore this port and
    // device.
    GetGWorld(&savedPort_, &savedDevice_);
    const Rect bounds{0, 0, height, width};
    ASSERT_EQ(NewGWorld(&world_, depth, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world_, nullptr);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&bounds);
    if (depth > 1) {
      RGBForeColor(&kGrey);
      PaintRect(&bounds);
    }
    // Black on white is what the tests rely on afterwards: PaintRect then paints black, and the
    // disabled transform lays down a white background.
    RGBForeColor(&black);
    width_ = width;
    height_ = height;
  }
  void TearDown() override {
    // The world is null in a test that never called Open, and after the table test has torn down
    // its last world itself.
    if (!world_) return;
    SetGWorld(savedPort_, savedDevice_);
    DisposeGWorld(world_);
  }
  // Rows of letters: W white, K black, R red, G green, '.' untouched grey.
  std::string Picture(int16_t width, int16_t height) const {
    // Reads from the top-left corner, so a smaller size gives just that part of the world. Each
    // row takes width + 1 characters with its newline, so row n starts at n * (width + 1).
    std::string out;
    for (int16_t v = 0; v < height; ++v) {
      for (int16_t h = 0; h < width; ++h) out += Letter(GetPixelRGB(GetGWorldPixMap(world_), h, v));
      out += '\n';
    }
    return out;
  }

  GWorldPtr world_ = nullptr;
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
  int16_t width_ = 0, height_ = 0;
};

// The caller owns the icon and releases it with DisposeCIcon.
CIconHandle LoadFixture() {
  const std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  return NewCIconFromBytes(bytes.data(), bytes.size());
}

TEST_F(IconPlotTest, ColourIconPlotsItsColoursThroughItsMask) {
  Open(32, 10, 5);
  CIconHandle icon = LoadFixture();
  ASSERT_NE(icon, nullptr);
  const Rect r{0, 1, 4, 9};
  PlotCIcon(&r, icon);
  // The first pixel row is 0x1B 0x1B, values 0 1 2 3 twice, which the table turns into W R G K.
  // The mask byte 0xFE drops the eighth pixel, so column 8 stays grey like the columns outside the
  // rectangle.
  EXPECT_EQ(Picture(10, 5),
            ".WRGKWRG..\n"
            ".KKKKRRR..\n"
            ".GGGGGGG..\n"
            ".RRRRRRR..\n"
            "..........\n");
  DisposeCIcon(icon);
}

TEST_F(IconPlotTest, ColourIconScalesToItsRectangle) {
  Open(32, 16, 8);
  CIconHandle icon = LoadFixture();
  ASSERT_NE(icon, nullptr);
  const Rect r{0, 0, 8, 16};
  PlotCIcon(&r, icon);
  const std::string pic = Picture(16, 8);
  // Doubling makes each icon pixel a 2 by 2 block, and the mask grows with it, leaving two grey
  // columns at the right. Rows are 17 characters long, so offsets 0 and 17 both show icon row 0,
  // and 34 shows icon row 1.
  EXPECT_EQ(pic.substr(0, 17), "WWRRGGKKWWRRGG..\n");
  EXPECT_EQ(pic.substr(17, 17), "WWRRGGKKWWRRGG..\n");
  EXPECT_EQ(pic.substr(34, 17), "KKKKKKKKRRRRRR..\n");
  DisposeCIcon(icon);
}

TEST_F(IconPlotTest, OneBitDestinationGetsTheOneBitImage) {
  Open(1, 10, 4);
  CIconHandle icon = LoadFixture();
  ASSERT_NE(icon, nullptr);
  // Black under the mask's right column shows it is left alone.
  const Rect col{0, 8, 4, 9};
  PaintRect(&col);
  const Rect r{0, 1, 4, 9};
  PlotCIcon(&r, icon);
  // Bit map rows of 0xF0 give four black and four white pixels from column 1 on. The mask 0xFE
  // cuts the last one, so column 8 keeps the black painted before.
  EXPECT_EQ(Picture(10, 4),
            "WKKKKWWWKW\n"
            "WKKKKWWWKW\n"
            "WKKKKWWWKW\n"
            "WKKKKWWWKW\n");
  DisposeCIcon(icon);
}

// The fixture with its colour table cut to `entries` entries (0: an empty
// table, stored as a count of -1).
std::vector<uint8_t> FixtureWithTable(int entries) {
  std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  // The big-endian entry count less one is at byte 104 and the 8-byte entries start at 106. For
  // two entries the count becomes 1 and bytes 122 to 137 go; `entries` must lie between 0 and the
  // fixture's 4.
  const size_t count = 104, first = 106;
  bytes[count] = uint8_t((entries - 1) >> 8);
  bytes[count + 1] = uint8_t(entries - 1);
  bytes.erase(bytes.begin() + long(first + 8 * size_t(entries)), bytes.begin() + long(first + 32));
  return bytes;
}

TEST_F(IconPlotTest, PixelsBeyondTheColourTableDrawBlackAndAreNeverLookedUp) {
  struct Case {
    const char* what;
    int entries;
    int16_t depth;
    const char* picture;
  } cases[] = {
      // Values 0 and 1 keep white and red; 2 and 3 have no colour.
      {"two entries", 2, 32, ".WRKKWRK..\n.KKKKRRR..\n.KKKKKKK..\n.RRRRRRR..\n"},
      {"empty table", 0, 32, ".KKKKKKK..\n.KKKKKKK..\n.KKKKKKK..\n.KKKKKKK..\n"},
      // At 8 bits the untouched grey is the table's nearest, shown as '?'.
      {"empty table, 8 bits", 0, 8, "?KKKKKKK??\n?KKKKKKK??\n?KKKKKKK??\n?KKKKKKK??\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.depth, 10, 4);
    const std::vector<uint8_t> bytes = FixtureWithTable(c.entries);
    CIconHandle icon = NewCIconFromBytes(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);
    // The count survives loading unchanged, so an empty table is still -1 in the record.
    EXPECT_EQ((**(**icon).iconPMap.pmTable).ctSize, c.entries - 1);
    const Rect r{0, 1, 4, 9};
    PlotCIcon(&r, icon);
    EXPECT_EQ(Picture(10, 4), c.picture);
    DisposeCIcon(icon);
    TearDown();
    // TearDown leaves the pointer set, and it runs again after the test, so without this the last
    // world would be disposed of twice.
    world_ = nullptr;
  }
}

TEST_F(IconPlotTest, DamagedColourIconIsRefusedAndNothingLeaks) {
  const long before = memory_test::LiveBlocks();
  std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(NewCIconFromBytes(bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(memory_test::LiveBlocks(), before);

  bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  // Moves the failure from the first allocation to the third, so that each partly built icon has
  // to be undone completely.
  for (int n = 1; n <= 3; ++n) {
    memory_test::FailNthAllocation(n);
    EXPECT_EQ(NewCIconFromBytes(bytes.data(), bytes.size()), nullptr) << n;
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(memory_test::LiveBlocks(), before) << n;
  }
  // Passing 0 ends the forced failures, and the same bytes then load.
  memory_test::FailNthAllocation(0);
  CIconHandle icon = NewCIconFromBytes(bytes.data(), bytes.size());
  ASSERT_NE(icon, nullptr);
  DisposeCIcon(icon);
  EXPECT_EQ(memory_test::LiveBlocks(), before);
}

// A colour icon may come without a one-bit image (its row bytes 0): it is
// made and plotted from its pixels and mask alone.
TEST_F(IconPlotTest, ColourIconWithoutOneBitImagePlots) {
  std::vector<uint8_t> bytes = ReadHexFixture("cicn_8x4_depth2.hex");
  // Bytes 68 and 69 are the bit map's row bytes. Its 8 bytes of rows follow the 8 of the mask that
  // start at 82, so bytes 90 to 97 are removed to match.
  bytes[68] = 0;
  bytes[69] = 0;
  bytes.erase(bytes.begin() + 82 + 8, bytes.begin() + 82 + 16);
  Open(32, 10, 4);
  CIconHandle icon = NewCIconFromBytes(bytes.data(), bytes.size());
  ASSERT_NE(icon, nullptr);
  CIconHandle full = LoadFixture();
  ASSERT_NE(full, nullptr);
  const Rect r{0, 1, 4, 9};
  PlotCIcon(&r, full);
  const std::string expected = Picture(10, 4);
  PlotCIcon(&r, icon);
  EXPECT_EQ(Picture(10, 4), expected);
  DisposeCIcon(icon);
  DisposeCIcon(full);
}

// An 'ICN#' of 32 x 32: image a black band over rows 0-3, mask the left
// half of the square.
Handle MakeIconList() {
  // Each half is 128 bytes, 32 rows of 4 bytes, with the image first and the mask from byte 128.
  // The caller disposes of the handle.
  Handle h = NewHandleClear(256);
  for (int row = 0; row < 4; ++row)
    for (int b = 0; b < 4; ++b) (*h)[row * 4 + b] = char(0xFF);
  for (int row = 0; row < 32; ++row) {
    (*h)[128 + row * 4] = char(0xFF);
    (*h)[128 + row * 4 + 1] = char(0xFF);
  }
  return h;
}

TEST_F(IconPlotTest, IconListPlotsImageThroughMask) {
  Open(32, 32, 32);
  Handle icon = MakeIconList();
  const Rect r{0, 0, 32, 32};
  ASSERT_EQ(PlotIconHandle(&r, kAlignNone, kTransformNone, icon), noErr);
  const std::string pic = Picture(32, 32);
  const std::string top = std::string(16, 'K') + std::string(16, '.') + "\n";
  const std::string rest = std::string(16, 'W') + std::string(16, '.') + "\n";
  EXPECT_EQ(pic.substr(0, 33), top);
  EXPECT_EQ(pic.substr(33 * 10, 33), rest);

  ASSERT_EQ(PlotIconHandle(&r, kAlignNone, kTransformSelected, icon), noErr);
  const std::string sel = Picture(32, 32);
  // Selection swaps black and white inside the mask, so the band turns white and the rest black.
  // The grey half is still untouched.
  EXPECT_EQ(sel.substr(0, 33), rest);
  EXPECT_EQ(sel.substr(33 * 10, 33), top);

  // Disabled: the background colour over every other pixel of the shape.
  ASSERT_EQ(PlotIconHandle(&r, kAlignNone, kTransformDisabled, icon), noErr);
  const std::string dim = Picture(32, 32);
  // Pixels whose column and row add up to an even number turn white, so row 1 starts one step out
  // of phase with row 0. The black between them shows that the image was drawn afresh over the
  // selected form, where this band was white.
  EXPECT_EQ(dim.substr(0, 33), "WKWKWKWKWKWKWKWK" + std::string(16, '.') + "\n");
  EXPECT_EQ(dim.substr(33, 33), "KWKWKWKWKWKWKWKW" + std::string(16, '.') + "\n");

  // 100 bytes is neither the 128 of a plain icon nor the 256 of an icon list.
  Handle odd = NewHandleClear(100);
  EXPECT_EQ(PlotIconHandle(&r, kAlignNone, kTransformNone, odd), paramErr);
  DisposeHandle(odd);
  DisposeHandle(icon);
}

TEST_F(IconPlotTest, PlainIconCopiesBlackAndWhite) {
  Open(32, 34, 32);
  Handle icon = NewHandleClear(128);
  (*icon)[0] = char(0x80);  // top-left pixel black
  const Rect r{0, 1, 32, 33};
  PlotIcon(&r, icon);
  const std::string pic = Picture(34, 2);
  // A plain icon has no mask, so its clear bits paint white over the grey. The rectangle leaves
  // one column free on each side, and both stay grey.
  EXPECT_EQ(pic.substr(0, 35), ".K" + std::string(31, 'W') + ".\n");
  DisposeHandle(icon);
}

}  // namespace
