// The headless back end: the screen saved as PNG reads back pixel for
// pixel through an independent decoder, flushing shows only what was
// flushed, and every present reports its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/time/Clock.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

void PaintColour(const Rect& r, RGBColor c) {
  RGBForeColor(&c);
  PaintRect(&r);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
}

// A picture of a few colours and shapes on the screen.
void DrawScene() {
  Rect all{0, 0, 48, 64};
  EraseRect(&all);
  PaintColour(Rect{4, 4, 20, 30}, RGBColor{0xFFFF, 0, 0});
  PaintColour(Rect{10, 34, 40, 60}, RGBColor{0, 0x8000, 0xFFFF});
  Rect oval{24, 2, 46, 30};
  PaintOval(&oval);
}


class ScreenPng : public ::testing::TestWithParam<int16_t> {};

TEST_P(ScreenPng, IndependentDecoderReadsTheScreenBack) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 48, 64}, GetParam()}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  EXPECT_EQ(CurrentScreenBackend(), ScreenBackendKind::kHeadless);
  DrawScene();
  const ScreenImage drawn = ReadScreenImage();
  ASSERT_EQ(drawn.width, 64);
  ASSERT_EQ(drawn.height, 48);
  EXPECT_EQ(drawn.At(0, 0), kWhite);
  EXPECT_EQ(drawn.At(15, 25), kBlack);  // inside the oval
  if (GetParam() == 32) {
    EXPECT_EQ(drawn.At(10, 10), 0xFF0000u);
    EXPECT_EQ(drawn.At(40, 20), 0x0080FFu);
  }

  const std::string path = TempPath("depth" + std::to_string(GetParam()) + ".png");
  ASSERT_EQ(SaveScreenPNG(path.c_str()), noErr);
  ScreenImage decoded;
  ASSERT_TRUE(DecodeWithPngtopnm(path, &decoded)) << "pngtopnm (netpbm) is needed";
  EXPECT_EQ(decoded.width, drawn.width);
  EXPECT_EQ(decoded.height, drawn.height);
  EXPECT_EQ(decoded.pixels, drawn.pixels);
  ScreenImage loaded;
  ASSERT_EQ(LoadPNG(path.c_str(), &loaded), noErr);
  EXPECT_EQ(loaded.pixels, drawn.pixels);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenPng, ::testing::Values(1, 8, 16, 32));

TEST(HeadlessScreen, PngErrors) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 8, 8}, 32}});
  EXPECT_EQ(SaveScreenPNG("/nonexistent-dir/screen.png"), ioErr);
  ScreenImage img;
  EXPECT_EQ(LoadPNG("/nonexistent-dir/screen.png", &img), fnfErr);
  const std::string notPng = TempPath("not.png");
  std::FILE* f = std::fopen(notPng.c_str(), "wb");
  std::fputs("not a png", f);
  std::fclose(f);
  EXPECT_EQ(LoadPNG(notPng.c_str(), &img), ioErr);
  std::remove(notPng.c_str());
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A save writes under a temporary name of its own: what another save left
// at a fixed one does not stop it, and a failed save leaves nothing behind.
TEST(HeadlessScreen, PngSavesWriteUnderTemporaryNamesOfTheirOwn) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 8, 8}, 32}});
  const std::filesystem::path folder = TempPath("png-temp");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "shot.png.tmp" / "inside");
  const std::string target = (folder / "shot.png").string();
  EXPECT_EQ(SaveScreenPNG(target.c_str()), noErr);
  ScreenImage img;
  EXPECT_EQ(LoadPNG(target.c_str(), &img), noErr);
  EXPECT_EQ(img.width, 8);
  EXPECT_EQ(SaveScreenPNG(target.c_str()), noErr) << "over the old file";
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"shot.png", "shot.png.tmp"}));

  // A folder where the image should go: the rename fails.
  const std::string blocked = (folder / "shot.png.tmp").string();
  EXPECT_EQ(SaveScreenPNG(blocked.c_str()), ioErr);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"shot.png", "shot.png.tmp"}));
  std::filesystem::remove_all(folder);
}

TEST(HeadlessScreen, OnlyFlushedPixelsArePresented) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 48, 64}, 32}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  Rect all{0, 0, 48, 64};
  EraseRect(&all);
  FlushScreenRegion(nullptr);
  PresentScreen();
  PaintRect(&all);  // drawn, not flushed
  PresentScreen();
  EXPECT_EQ(ReadPresentedImage().At(5, 5), kWhite);

  Rect part{10, 20, 20, 40};
  FlushScreenRect(&part);
  PresentScreen();
  const ScreenImage shown = ReadPresentedImage();
  for (int v = 0; v < 48; ++v)
    for (int h = 0; h < 64; ++h) {
      const bool inPart = v >= 10 && v < 20 && h >= 20 && h < 40;
      ASSERT_EQ(shown.At(h, v), inPart ? kBlack : kWhite) << h << "," << v;
    }
}

TEST(HeadlessScreen, PortFlushMapsLocalToGlobal) {
  // Two screens side by side; a port whose origin is moved draws on the
  // second, and flushing its local rect shows there.
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 32, 32}, 32}, VirtualScreen{Rect{0, 32, 32, 64}, 8}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  Rect all{0, 0, 32, 32};
  EraseRect(&all);
  FlushScreenRegion(nullptr);
  SetOrigin(100, 50);
  Rect local{52, 102, 60, 110};  // global (2,2)-(10,10)
  PaintRect(&local);
  RgnHandle rgn = NewRgn();
  RectRgn(rgn, &local);
  QDFlushPortBuffer(&fx.port, rgn);
  DisposeRgn(rgn);
  PresentScreen();
  const ScreenImage shown = ReadPresentedImage();
  EXPECT_EQ(shown.At(2, 2), kBlack);
  EXPECT_EQ(shown.At(9, 9), kBlack);
  EXPECT_EQ(shown.At(10, 10), kWhite);
  EXPECT_EQ(shown.At(1, 1), kWhite);

  // An off-screen world is no screen: nothing to flush, nothing changes.
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
  QDFlushPortBuffer(world, nullptr);
  DisposeGWorld(world);
}

struct FrameLog {
  std::vector<UInt64> times;
};
void LogFrame(UInt64 micros, void* refCon) { static_cast<FrameLog*>(refCon)->times.push_back(micros); }

TEST(HeadlessScreen, EveryPresentReportsItsTime) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 8, 8}, 32}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  FrameLog log;
  SetFramePresentedProc(LogFrame, &log);
  const UInt64 before = PresentedFrameCount();
  const UInt64 start = MicrosecondsNow();
  const UInt64 t1 = PresentScreen();
  const UInt64 t2 = PresentScreen();
  SetFramePresentedProc(nullptr, nullptr);
  EXPECT_GE(t1, start);
  EXPECT_GE(t2, t1);
  EXPECT_EQ(LastPresentMicroseconds(), t2);
  EXPECT_EQ(PresentedFrameCount(), before + 2);
  EXPECT_EQ(log.times, (std::vector<UInt64>{t1, t2}));
}

TEST(HeadlessScreen, AutomaticChoiceWithoutDisplayIsHeadless) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is set";
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 8, 8}, 32}});
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kAuto), noErr);
  EXPECT_EQ(CurrentScreenBackend(), ScreenBackendKind::kHeadless);
}

}  // namespace
