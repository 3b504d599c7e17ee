// Palettes on an 8-bit screen: activation puts animated and explicit
// entries into the screen's table, animation recolours pixels without
// touching them, entries that are not animated stay, and the colour count
// of indexed images.
#include "platform/graphics/pixels/Palette.h"

#include <gtest/gtest.h>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/screen/Screen.h"

namespace {

// Checks how palette entries reach the colour table of an 8-bit screen and what then appears for
// pixels holding those indexes. Pixels are written straight into the screen's memory, a palette
// attached to the port is activated or animated, and the picture is presented and read back.
// Changing a table entry recolours the pixels without rewriting them, so the tests compare stored
// indexes with shown colours. The last test leaves palettes aside and counts the colours of an
// off-screen image.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// Holds a running headless screen of 16 by 16 pixels with a port and an attached palette. The
// layout has to be set before the screen starts, and the device handle fetched before the first
// use of Pixel.
class Palettes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf(&qd.thePort);
    SetVirtualScreens({VirtualScreen{Rect{0, 0, 16, 16}, 8}});
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    OpenCPort(&port);
    SetPort(&port);
    screen = GetMainDevice();
    // Pixel (3, 2) takes index 200, (5, 2) index 201.
    Pixel(3, 2) = 200;
    Pixel(5, 2) = 201;
    // The two bytes above were stored without a drawing call, so the change is passed on to the
    // screen explicitly.
    FlushScreenRegion(nullptr);
    palette = NewPalette(256, nullptr, pmCourteous, 0);
    ASSERT_NE(palette, nullptr);
    SetPalette(&port, palette, true);
  }
  void TearDown() override {
    // Teardown runs backwards: the palette is detached from the port before it is disposed of, and
    // the screen is stopped before the default layout returns.
    SetPalette(&port, nullptr, false);
    DisposePalette(palette);
    palette_test::ForgetPalettes();
    CloseCPort(&port);
    StopScreen();
    SetVirtualScreens(DefaultVirtualScreens());
  }

  // Gives a writable reference to the index byte, at row times row length plus column. This holds
  // only at 8 bits, where one pixel is one byte.
  UInt8& Pixel(int h, int v) {
    PixMapHandle pm = (**screen).gdPMap;
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm))[v * GetPixRowBytes(pm) + h];
  }
  // Presents first, so that table changes made since the last call are included, and returns the
  // colour as 0xRRGGBB.
  static uint32_t Shown(int h, int v) {
    PresentScreen();
    return ReadPresentedImage().At(h, v);
  }

  CGrafPort port{};
  GDHandle screen = nullptr;
  PaletteHandle palette = nullptr;
};

TEST_F(Palettes, AnimatingAnEntryRecoloursItsPixelsWithoutACopy) {
  const RGBColor green{0, 65535, 0}, red{65535, 0, 0};
  // Explicit ties palette entry 200 to index 200 of the screen's table, and animated lets its
  // colour be changed later; entry 201 stays courteous for contrast.
  SetEntryUsage(palette, 200, pmAnimated + pmExplicit, 0);
  SetEntryColor(palette, 200, &green);
  SetEntryColor(palette, 201, &green);  // courteous: not put into the screen's table
  const uint32_t before201 = Shown(5, 2);
  ActivatePalette(&port);
  EXPECT_EQ(Shown(3, 2), kGreen);
  EXPECT_EQ(Shown(5, 2), before201);

  AnimateEntry(&port, 200, &red);
  EXPECT_EQ(Pixel(3, 2), 200) << "the pixel keeps its index";
  EXPECT_EQ(Shown(3, 2), kRed);
  EXPECT_EQ(ReadScreenImage().At(3, 2), kRed);
  RGBColor now;
  GetEntryColor(palette, 200, &now);
  EXPECT_EQ(now, red);

  AnimateEntry(&port, 201, &red);
  EXPECT_EQ(Shown(5, 2), before201) << "an entry that is not animated";
  GetEntryColor(palette, 201, &now);
  EXPECT_EQ(now, green);
}

TEST_F(Palettes, AnimatingARunOfEntriesFromATable) {
  SetEntryUsage(palette, 200, pmAnimated + pmExplicit, 0);
  SetEntryUsage(palette, 201, pmAnimated + pmExplicit, 0);
  ActivatePalette(&port);
  CTabHandle colours = GetCTable(2);  // white, light grey, dark grey, black
  ASSERT_NE(colours, nullptr);
  (**colours).ctTable[1].rgb = RGBColor{65535, 0, 0};
  (**colours).ctTable[2].rgb = RGBColor{0, 65535, 0};
  // Copies two colours starting at table position 1: red goes to entry 200 and green to 201.
  AnimatePalette(&port, colours, 1, 200, 2);
  EXPECT_EQ(Shown(3, 2), kRed);
  EXPECT_EQ(Shown(5, 2), kGreen);
  // The table ends at position 3, so of the four colours asked for only black is copied and entry
  // 201 keeps its green.
  AnimatePalette(&port, colours, 3, 200, 4);  // beyond the table: only entry 200
  EXPECT_EQ(Shown(3, 2), 0x000000u);
  EXPECT_EQ(Shown(5, 2), kGreen);
  DisposeCTable(colours);

  // The starting values differ from the expected ones, so a call that wrote nothing would be
  // noticed.
  int16_t usage = 0, tolerance = 1;
  GetEntryUsage(palette, 200, &usage, &tolerance);
  EXPECT_EQ(usage, 12);
  EXPECT_EQ(tolerance, 0);
  GetEntryUsage(palette, 300, &usage, &tolerance);
  EXPECT_EQ(usage, 0) << "no such entry";
}

TEST_F(Palettes, TheDistinctColoursOfAnIndexedImage) {
  Rect r{0, 0, 4, 4};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 8, &r, nullptr, nullptr, 0), noErr);
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  EraseRect(&r);
  const RGBColor red{65535, 0, 0}, blue{0, 0, 65535};
  Rect a{1, 1, 2, 2}, b{3, 0, 4, 4};
  RGBForeColor(&red);
  PaintRect(&a);
  RGBForeColor(&blue);
  PaintRect(&b);
  SetGWorld(saved, device);

  PictInfo info;
  ASSERT_EQ(GetPixMapInfo(GetGWorldPixMap(world), &info, returnColorTable, 256, 0, 0), noErr);
  // Of 16 pixels, 11 are white, 4 blue and 1 red. The returned table isn't sorted by count, as red
  // precedes blue, and it is filled up to the 256 entries asked for; ctSize holds that number less
  // one.
  EXPECT_EQ(info.uniqueColors, 3);
  ASSERT_NE(info.theColorTable, nullptr);
  EXPECT_EQ((**info.theColorTable).ctSize, 255);
  EXPECT_EQ((**info.theColorTable).ctTable[0].rgb, (RGBColor{65535, 65535, 65535}));
  EXPECT_EQ((**info.theColorTable).ctTable[1].rgb, red);
  EXPECT_EQ((**info.theColorTable).ctTable[2].rgb, blue);
  DisposeCTable(info.theColorTable);
  DisposeGWorld(world);

  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
  // Pixels of 32 bits hold colours directly instead of indexes, and the call refuses them.
  EXPECT_EQ(GetPixMapInfo(GetGWorldPixMap(world), &info, returnColorTable, 256, 0, 0), paramErr);
  DisposeGWorld(world);
}

}  // namespace
