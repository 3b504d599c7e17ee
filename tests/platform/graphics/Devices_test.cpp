// Virtual screens: layouts, the main device, the deepest device under a
// rectangle and device attributes.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"

namespace {

// Installs made-up screen layouts and checks the device list, the deepest-device search and the
// drawing that result. Each test calls SetVirtualScreens first and then asks for devices, because
// the list is read from the layout in force. That layout is shared by the whole process, so
// TearDown puts the default back and a test's screens don't leak into the next one.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(&qd.thePort); }
  void TearDown() override { SetVirtualScreens(DefaultVirtualScreens()); }
};

// Walks the linked devices until a null handle ends the list, keeping their order, so position k
// can be compared with entry k of a layout.
std::vector<GDHandle> Devices() {
  std::vector<GDHandle> out;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) out.push_back(gd);
  return out;
}

TEST_F(Screens, DefaultIsOneMainScreenAt32Bits) {
  SetVirtualScreens(DefaultVirtualScreens());
  std::vector<GDHandle> list = Devices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(GetMainDevice(), list[0]);
  EXPECT_EQ((**list[0]).gdRect, (Rect{0, 0, 768, 1024}));
  EXPECT_EQ(GetDeviceDepth(list[0]), 32);
  EXPECT_TRUE(TestDeviceAttribute(list[0], mainScreen));
  EXPECT_TRUE(TestDeviceAttribute(list[0], screenDevice));
  EXPECT_TRUE(TestDeviceAttribute(list[0], gdDevType));
  EXPECT_EQ(qd.screenBits.bounds, (Rect{0, 0, 768, 1024}));
  // The two top bits of rowBytes are flags, not length, so they are masked here and the length is
  // checked apart: 1024 pixels of 4 bytes give 4096.
  EXPECT_EQ(qd.screenBits.rowBytes & 0xC000, 0xC000);
  EXPECT_EQ(RowBytesOf((**(**list[0]).gdPMap).rowBytes), 4096);
}

struct Layout {
  const char* name;
  std::vector<VirtualScreen> screens;
  Rect probe;              // global
  int expectedDeepest;     // index into screens, -1 for none
};

TEST_F(Screens, DeepestDeviceUnderARectangle) {
  const Layout layouts[] = {
      {"two side by side", {{{0, 0, 480, 640}, 8}, {{0, 640, 480, 1280}, 32}}, {100, 600, 120, 700}, 1},
      {"second left of main", {{{0, 0, 480, 640}, 32}, {{0, -800, 600, 0}, 8}}, {0, -100, 10, -50}, 1},
      {"second above main", {{{0, 0, 480, 640}, 1}, {{-600, 0, 0, 800}, 1}}, {-10, 0, 10, 10}, 0},
      {"nothing under", {{{0, 0, 480, 640}, 8}}, {500, 700, 510, 710}, -1},
  };
  for (const Layout& l : layouts) {
    SetVirtualScreens(l.screens);
    std::vector<GDHandle> list = Devices();
    ASSERT_EQ(list.size(), l.screens.size()) << l.name;
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ((**list[k]).gdRect, l.screens[k].rect) << l.name;
      EXPECT_EQ(GetDeviceDepth(list[k]), l.screens[k].depth) << l.name;
      EXPECT_EQ(TestDeviceAttribute(list[k], mainScreen) != 0, k == 0) << l.name;
    }
    // The first probe spans columns 600 to 700, so it touches both screens and the 32-bit one
    // wins. The second lies wholly on the 8-bit screen, so the deeper main screen doesn't count.
    // On equal depths the earlier device is returned.
    GDHandle deepest = GetMaxDevice(&l.probe);
    EXPECT_EQ(deepest, l.expectedDeepest < 0 ? nullptr : list[l.expectedDeepest]) << l.name;
  }
}

TEST_F(Screens, OneBitMainScreenHasPlainScreenBits) {
  SetVirtualScreens({{{0, 0, 342, 512}, 1}});
  // 512 pixels at one bit each take 64 bytes, with no flag bits set.
  EXPECT_EQ(qd.screenBits.rowBytes, 64);
  EXPECT_FALSE(TestDeviceAttribute(GetMainDevice(), gdDevType));
  GrafPort port;
  OpenPort(&port);
  Rect r{0, 0, 1, 8};
  PaintRect(&r);
  EXPECT_EQ(static_cast<uint8_t>(qd.screenBits.baseAddr[0]), 0xFF);
  ClosePort(&port);
}

TEST_F(Screens, ColourPortOnAnIndexedScreenDrawsIndexes) {
  SetVirtualScreens({{{0, 0, 100, 100}, 8}});
  GrafPort port;
  OpenCPort(&port);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // A colour port keeps the table index of the colour here, and painting stores that same number
  // in the pixel.
  EXPECT_EQ(port.fgColor, 35);
  Rect r{0, 0, 1, 1};
  PaintRect(&r);
  EXPECT_EQ(GetPixelValue((**GetMainDevice()).gdPMap, 0, 0), 35u);
  EXPECT_EQ(GetPixelValue((**GetMainDevice()).gdPMap, 1, 0), 0u) << "screens start white";
  CloseCPort(&port);
}

}  // namespace
