// Full-screen presentation of the screens a window covers: headless, each
// covered screen is presented and kept; with SDL's dummy driver each gets
// a window of its own; under an X server started for the test (Xvfb), a
// screenshot of the full-screen window equals the headless screen.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>

#include "ScreenTestSupport.h"
#include "XvfbServer.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/PixelAccess.h"

namespace {

// Compares the pixels that reach a presented screen with those held by its device. The tests
// paint, flush the painted areas, begin a full-screen presentation over a rectangle, present, and
// read the result by its index among the covered screens. This runs headless, on SDL's dummy
// driver and on a private X server, where XLib and XImageHead fetch a screenshot without the X
// headers. A test skips when the driver, server or tool it needs is not there.
const Rect kLeft{0, 0, 60, 80}, kRight{0, 80, 60, 160};

void PaintOn(GDHandle gd, const RGBColor& color) {
  const PixelTarget t = ResolvePixMap((**gd).gdPMap);
  // Converted for this screen's own format, so the same color works on 8-bit and 32-bit screens.
  // The pixels are set directly, so callers flush the area themselves.
  const uint32_t value = RGBToPixelValue(t, color);
  for (int v = t.bounds.top; v < t.bounds.bottom; ++v)
    for (int h = t.bounds.left; h < t.bounds.right; ++h) SetPixelValue(t, h, v, value);
}

TEST(FullScreen, HeadlessPresentsEachCoveredScreen) {
  ScreenFixture fx({{kLeft, 32}, {kRight, 32}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  GDHandle left = GetMainDevice(), right = GetNextDevice(left);
  PaintOn(left, RGBColor{65535, 0, 0});
  PaintOn(right, RGBColor{0, 0, 65535});
  FlushScreenRect(&kLeft);
  FlushScreenRect(&kRight);

  // Starts at h = 100, past the left screen's edge at 80, so the right screen alone is covered and
  // gets index 0.
  const Rect onlyRight{10, 100, 50, 150};
  ASSERT_EQ(BeginFullScreenPresentation(&onlyRight), noErr);
  ASSERT_EQ(FullScreenDevices().size(), 1u);
  EXPECT_EQ(FullScreenDevices()[0], right);
  PresentScreen();
  EXPECT_EQ(ReadPresentedScreen(0).pixels, ReadDeviceImage(right).pixels);
  // This corner lies outside the rectangle, which shows that a touched screen is presented whole.
  EXPECT_EQ(ReadPresentedScreen(0).At(0, 0), 0x0000FFu);

  const Rect both{0, 0, 60, 160};
  ASSERT_EQ(BeginFullScreenPresentation(&both), noErr) << "beginning again replaces the area";
  ASSERT_EQ(FullScreenDevices().size(), 2u);
  PresentScreen();
  EXPECT_EQ(ReadPresentedScreen(0).At(5, 5), 0xFF0000u);
  // With both screens covered, the right one moves from index 0 to 1.
  EXPECT_EQ(ReadPresentedScreen(1).At(5, 5), 0x0000FFu);
  EndFullScreenPresentation();
  EXPECT_FALSE(FullScreenPresentationActive());
  EXPECT_TRUE(ReadPresentedScreen(0).pixels.empty());

  // Touches no screen, so nothing begins and no presentation is left active.
  const Rect nowhere{500, 500, 600, 600};
  EXPECT_EQ(BeginFullScreenPresentation(&nowhere), paramErr);
  EXPECT_FALSE(FullScreenPresentationActive());
}

TEST(FullScreen, EachScreenSavesItsOwnPicture) {
  // The right screen is 8 bits deep, so its pixels are color indexes and the saved picture must
  // still decode to the real color.
  ScreenFixture fx({{kLeft, 32}, {kRight, 8}});
  GDHandle right = GetNextDevice(GetMainDevice());
  PaintOn(right, RGBColor{0, 65535, 0});
  const std::string path = TempPath("right.png");
  ASSERT_EQ(SaveDevicePNG(right, path.c_str()), noErr);
  ScreenImage decoded;
  if (!DecodeWithPngtopnm(path, &decoded)) GTEST_SKIP() << "pngtopnm is not installed";
  EXPECT_EQ(decoded.width, 80);
  EXPECT_EQ(decoded.pixels, ReadDeviceImage(right).pixels);
  EXPECT_EQ(decoded.At(3, 3), 0x00FF00u);
  std::remove(path.c_str());
  EXPECT_EQ(SaveDevicePNG(nullptr, path.c_str()), paramErr);
}

TEST(FullScreen, SdlGivesEachScreenAWindow) {
  ScreenFixture fx({{kLeft, 32}, {kRight, 32}});
  ScreenOptions options;
  options.videoDriver = "dummy";
  options.vsync = false;
  options.readBack = true;
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL's dummy driver did not start";
  GDHandle left = GetMainDevice(), right = GetNextDevice(left);
  PaintOn(left, RGBColor{65535, 0, 0});
  PaintOn(right, RGBColor{0, 0, 65535});
  const Rect both{0, 0, 60, 160};
  FlushScreenRegion(nullptr);
  FlushScreenRect(&kRight);
  ASSERT_EQ(BeginFullScreenPresentation(&both), noErr);
  PresentScreen();
  EXPECT_EQ(ReadPresentedScreen(0).pixels, ReadDeviceImage(left).pixels);
  EXPECT_EQ(ReadPresentedScreen(1).pixels, ReadDeviceImage(right).pixels);
  EndFullScreenPresentation();
  // Ending alone is not enough here: another present is needed before the desktop picture is read.
  PresentScreen();
  EXPECT_EQ(ReadPresentedImage().pixels, ReadDeviceImage(left).pixels) << "back to the desktop window";
}

// The few X calls the screenshot needs, opened from the library SDL loads.
struct XLib {
  void* lib = nullptr;
  void* (*OpenDisplay)(const char*) = nullptr;
  int (*CloseDisplay)(void*) = nullptr;
  unsigned long (*DefaultRootWindow)(void*) = nullptr;
  void* (*GetImage)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  bool Load() {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(lib, "XCloseDisplay"));
    DefaultRootWindow = reinterpret_cast<decltype(DefaultRootWindow)>(dlsym(lib, "XDefaultRootWindow"));
    GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(lib, "XGetImage"));
    // dlsym gives null for a name it cannot find, so one missing call makes the whole load fail
    // and the test skip.
    return OpenDisplay && CloseDisplay && DefaultRootWindow && GetImage;
  }
};

// The layout of Xlib's image record up to its free procedure.
struct XImageHead {
  // Order and types must match Xlib's record exactly. Fields that are not used here still hold
  // their place, so that data and destroy_image are found at the right offsets.
  int width, height, xoffset, format;
  char* data;
  int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
  unsigned long red_mask, green_mask, blue_mask;
  char* obdata;
  void* create_image;
  int (*destroy_image)(XImageHead*);
};

// The root window's pixels as 0x00RRGGBB, for a 24-bit server.
bool Screenshot(XLib& x, void* display, int width, int height, ScreenImage* out) {
  // The mask of all ones asks for every plane.
  auto* img = static_cast<XImageHead*>(x.GetImage(display, x.DefaultRootWindow(display), 0, 0,
                                                  static_cast<unsigned>(width), static_cast<unsigned>(height),
                                                  ~0ul, 2 /* ZPixmap */));
  if (!img) return false;
  if (img->bits_per_pixel != 32) {
    // Xlib allocated the image, so its own procedure frees it, on this way out as well as at the
    // end.
    img->destroy_image(img);
    return false;
  }
  out->width = width;
  out->height = height;
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h) {
      uint32_t px;
      // Rows are bytes_per_line apart, which may be more than width * 4. With 1280-byte rows, the
      // pixel at h 50, v 50 starts at 50 * 1280 + 200 = 64200.
      std::memcpy(&px, img->data + static_cast<size_t>(v) * img->bytes_per_line + static_cast<size_t>(h) * 4, 4);
      // The top byte carries no color on a 24-bit server and could differ from the device image,
      // so it is cleared.
      out->pixels[static_cast<size_t>(v) * width + h] = px & 0x00FFFFFF;
    }
  img->destroy_image(img);
  return true;
}

TEST(FullScreen, UnderXvfbTheScreenshotEqualsTheHeadlessScreen) {
  Xvfb server;
  if (!server.Start(320, 240)) GTEST_SKIP() << "no Xvfb to start";
  XLib x;
  if (!x.Load()) GTEST_SKIP() << "libX11 is not there";
  ScreenFixture fx({{Rect{0, 0, 60, 80}, 32}});
  ScreenOptions options;
  options.videoDriver = "x11";
  options.screensFromDisplays = true;
  options.readBack = true;
  // Software rendering, for the full-screen windows too.
  SoftwareRendering software;
  const OSErr started = StartScreen(ScreenBackendChoice::kSdl, options);
  if (started != noErr) GTEST_SKIP() << "SDL did not start on Xvfb: " << SDL_GetError();
  GDHandle main = GetMainDevice();
  // The fixture's 80 by 60 screen has given way to one the size of the server's display, 320 by
  // 240.
  ASSERT_EQ((**main).gdRect, (Rect{0, 0, 240, 320})) << "one screen per display, the main one at (0, 0)";
  ASSERT_EQ(GetNextDevice(main), nullptr);
  // The port was made on the screens the fixture replaced.
  CGrafPort port{};
  OpenCPort(&port);
  Rect all{0, 0, 240, 320};
  EraseRect(&all);
  RGBColor red{65535, 0, 0}, teal{0, 0x8000, 0x8000};
  // The shapes overlap and teal is painted last. The point (50, 50) checked below lies in the red
  // rectangle and above the oval's top at 100.
  Rect a{20, 20, 120, 200}, b{100, 150, 230, 310};
  RGBForeColor(&red);
  PaintRect(&a);
  RGBForeColor(&teal);
  PaintOval(&b);
  FlushScreenRegion(nullptr);
  ASSERT_EQ(BeginFullScreenPresentation(&all), noErr);
  ScreenImage shot;
  // A null name makes Xlib take the display from the DISPLAY environment variable.
  void* display = x.OpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // The server shows the window once it has mapped it; a few frames do.
  for (int i = 0; i < 40; ++i) {
    // Up to 40 tries with 25 ms pauses allow about a second for the window to appear, and the loop
    // ends early once the pictures match.
    PresentScreen();
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(Screenshot(x, display, 320, 240, &shot));
    if (shot.pixels == ReadDeviceImage(main).pixels) break;
  }
  // Checked again after the loop, so running out of tries is a failure.
  EXPECT_EQ(shot.pixels, ReadDeviceImage(main).pixels);
  EXPECT_EQ(shot.At(50, 50), 0xFF0000u);
  x.CloseDisplay(display);
  EndFullScreenPresentation();
  // The earlier port is made current first, so the current port is not left pointing at a closed
  // local one.
  SetPort(fx.saved);
  CloseCPort(&port);
}

}  // namespace
