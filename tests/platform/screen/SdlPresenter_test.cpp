// The SDL presenter under SDL's dummy video driver: a timed flush returns
// before its frame is shown and learns the frame's time afterwards, what
// was flushed before a frame is taken shares it, every frame is whole,
// full-screen windows get their screens' changes, and frames are counted
// on the thread that asks; a GL that rasters on the CPU is told from a
// GPU's.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "ScreenTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/screen/SdlPresenter.h"
#include "platform/time/Clock.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Waits on the real clock for the frame carrying `flush`; 0 when it never
// came.
UInt64 WaitForPresentation(UInt64 flush) {
  for (int i = 0; i < 400; ++i) {
    if (const UInt64 at = FlushPresentationMicros(flush)) return at;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

class SdlPresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenOptions options;
    options.videoDriver = "dummy";
    options.vsync = false;
    options.readBack = true;
    if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL's dummy driver did not start";
    Rect all{0, 0, 40, 60};
    EraseRect(&all);
    FlushScreenRegion(nullptr);
    PresentScreen();
  }
  void TearDown() override {
    screen_test::HoldPresentedFrames(false);
    SetFramePresentedProc(nullptr, nullptr);
  }

  // Paints `r` and flushes it: timed answers the flush's number.
  UInt64 Paint(Rect r, const RGBColor& color, bool timed = true) {
    RGBForeColor(&color);
    PaintRect(&r);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    UInt64 flush = 0;
    if (timed) flush = QDFlushPortBufferTimed(&fx.port, rgn);
    else QDFlushPortBuffer(&fx.port, rgn);
    DisposeRgn(rgn);
    return flush;
  }

  ScreenFixture fx{{VirtualScreen{Rect{0, 0, 40, 60}, 32}}};
  const RGBColor red{0xFFFF, 0, 0};
  const RGBColor blue{0, 0, 0xFFFF};
};

TEST_F(SdlPresenter, ATimedFlushReturnsBeforeItsFrameIsShown) {
  // Held, no frame can be shown: a flush that waited for one never returns.
  screen_test::HoldPresentedFrames(true);
  const UInt64 flush = Paint(Rect{5, 5, 15, 15}, red);
  const UInt64 returned = MicrosecondsNow();
  ASSERT_NE(flush, 0u);
  EXPECT_EQ(FlushPresentationMicros(flush), 0u) << "not shown yet";
  EXPECT_NE(ReadPresentedImage().At(10, 10), kRed);

  screen_test::HoldPresentedFrames(false);
  const UInt64 shown = WaitForPresentation(flush);
  ASSERT_NE(shown, 0u) << "the frame was never shown";
  EXPECT_GT(shown, returned);
  EXPECT_EQ(ReadPresentedImage().At(10, 10), kRed);
}

TEST_F(SdlPresenter, WhatWasFlushedBeforeAFrameIsTakenSharesIt) {
  screen_test::HoldPresentedFrames(true);
  Paint(Rect{0, 40, 10, 50}, blue, false);  // untimed: rides with the next timed flush
  const UInt64 a = Paint(Rect{2, 2, 8, 8}, red);
  const UInt64 b = Paint(Rect{30, 50, 38, 58}, blue);
  screen_test::HoldPresentedFrames(false);
  const UInt64 shown = WaitForPresentation(b);
  ASSERT_NE(shown, 0u);
  EXPECT_EQ(FlushPresentationMicros(a), shown) << "one frame carries both";
  const ScreenImage img = ReadPresentedImage();
  EXPECT_EQ(img.At(4, 4), kRed);
  EXPECT_EQ(img.At(55, 35), kBlue);
  EXPECT_EQ(img.At(45, 5), kBlue) << "the untimed flush's pixels";
  EXPECT_EQ(img.pixels, ReadScreenImage().pixels);

  const UInt64 c = Paint(Rect{20, 20, 25, 25}, red);
  const UInt64 later = WaitForPresentation(c);
  EXPECT_GT(later, shown) << "a flush after the frame waits for the next";
  EXPECT_EQ(FlushPresentationMicros(b), shown) << "kept";
}

TEST_F(SdlPresenter, ManySmallHandoversKeepEveryFrameWhole) {
  // Changes in turn at many places, some taken by the presenter as they
  // come and some piling up while it is held: each of the three frames it
  // cycles through must end up whole, not only with its last change. A
  // held presenter shows nothing, so only a free one is waited for.
  UInt64 last = 0;
  bool held = false;
  for (int i = 0; i < 60; ++i) {
    const SInt16 v = static_cast<SInt16>((i * 7) % 36), h = static_cast<SInt16>((i * 13) % 56);
    const RGBColor c{static_cast<UInt16>(i * 1097), static_cast<UInt16>(i * 331), static_cast<UInt16>(65535 - i * 977)};
    last = Paint(Rect{v, h, static_cast<SInt16>(v + 4), static_cast<SInt16>(h + 4)}, c);
    if (i % 10 == 3) screen_test::HoldPresentedFrames(held = true);
    if (i % 10 == 7) screen_test::HoldPresentedFrames(held = false);
    if (i % 5 == 0 && !held) {
      ASSERT_NE(AwaitFlushPresentation(last, 2000000), 0u) << i;
      EXPECT_EQ(ReadPresentedImage().pixels, ReadScreenImage().pixels) << "torn after change " << i;
    }
  }
  screen_test::HoldPresentedFrames(false);
  ASSERT_NE(AwaitFlushPresentation(last, 2000000), 0u);
  EXPECT_EQ(ReadPresentedImage().pixels, ReadScreenImage().pixels);
}

TEST_F(SdlPresenter, WholeFramesCarryWhatWentStraightToThePresenter) {
  // A flush's rows go into the presenter's frame only; a present of whole
  // frames and the windows of a full-screen presentation must have them.
  ASSERT_NE(AwaitFlushPresentation(Paint(Rect{5, 5, 25, 35}, red), 2000000), 0u);
  PresentScreen();
  EXPECT_EQ(ReadPresentedImage().pixels, ReadScreenImage().pixels) << "a whole present";

  ASSERT_NE(AwaitFlushPresentation(Paint(Rect{10, 30, 30, 50}, blue), 2000000), 0u);
  const Rect all{0, 0, 40, 60};
  ASSERT_EQ(BeginFullScreenPresentation(&all), noErr);
  ASSERT_NE(AwaitFlushPresentation(Paint(Rect{0, 0, 2, 2}, red), 2000000), 0u);
  EXPECT_EQ(ReadPresentedScreen(0).pixels, ReadScreenImage().pixels) << "the full-screen window";
  EndFullScreenPresentation();
}

TEST_F(SdlPresenter, FramesAreCountedOnTheThreadThatAsks) {
  struct Log {
    std::vector<std::thread::id> threads;
    std::vector<UInt64> times;
  } log;
  SetFramePresentedProc(
      [](UInt64 micros, void* refCon) {
        auto* l = static_cast<Log*>(refCon);
        l->threads.push_back(std::this_thread::get_id());
        l->times.push_back(micros);
      },
      &log);
  const UInt64 before = PresentedFrameCount();
  const UInt64 flush = Paint(Rect{1, 1, 3, 3}, red);
  const UInt64 shown = WaitForPresentation(flush);
  ASSERT_NE(shown, 0u);
  EXPECT_EQ(PresentedFrameCount(), before + 1);
  ASSERT_EQ(log.times.size(), 1u);
  EXPECT_EQ(log.times[0], shown);
  EXPECT_EQ(log.threads[0], std::this_thread::get_id());
  EXPECT_EQ(LastPresentMicroseconds(), shown);

  const UInt64 presented = PresentScreen();  // waits for its own frame
  EXPECT_GE(presented, shown);
  EXPECT_EQ(PresentedFrameCount(), before + 2) << "counted once";
  EXPECT_EQ(LastPresentMicroseconds(), presented);
}

TEST(SdlPresenterFullScreen, TimedFlushesReachTheFullScreenWindows) {
  const Rect left{0, 0, 30, 40}, right{0, 40, 30, 80};
  ScreenFixture fx({{left, 32}, {right, 32}});
  ScreenOptions options;
  options.videoDriver = "dummy";
  options.vsync = false;
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL's dummy driver did not start";
  const Rect both{0, 0, 30, 80};
  ASSERT_EQ(BeginFullScreenPresentation(&both), noErr);
  GDHandle main = GetMainDevice(), second = GetNextDevice(main);
  // A port on the second screen.
  CGrafPort port{};
  SetGDevice(second);
  OpenCPort(&port);
  SetGDevice(main);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  const Rect& pr = port.portRect;
  const Rect patch{static_cast<SInt16>(pr.top + 10), static_cast<SInt16>(pr.left + 10), static_cast<SInt16>(pr.top + 20),
                   static_cast<SInt16>(pr.left + 20)};
  PaintRect(&patch);
  RgnHandle rgn = NewRgn();
  RectRgn(rgn, &patch);
  const UInt64 flush = QDFlushPortBufferTimed(&port, rgn);
  DisposeRgn(rgn);
  EXPECT_NE(WaitForPresentation(flush), 0u);
  EXPECT_EQ(ReadPresentedScreen(1).At(15, 15), kBlue);
  EXPECT_EQ(ReadPresentedScreen(1).pixels, ReadDeviceImage(second).pixels);

  // What the main screen got while full screen reaches the desktop window
  // with the next flush, however small.
  SetPort(reinterpret_cast<GrafPtr>(&fx.port));
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect big{0, 0, 30, 30}, dot{29, 39, 30, 40};
  PaintRect(&big);
  QDFlushPortBufferTimed(&fx.port, nullptr);
  EndFullScreenPresentation();
  PaintRect(&dot);
  RgnHandle dotRgn = NewRgn();
  RectRgn(dotRgn, &dot);
  const UInt64 after = QDFlushPortBufferTimed(&fx.port, dotRgn);
  DisposeRgn(dotRgn);
  EXPECT_NE(WaitForPresentation(after), 0u);
  EXPECT_EQ(ReadPresentedImage().pixels, ReadDeviceImage(main).pixels);
  CloseCPort(&port);
}

// A frame the presenter takes between a staging and its request must not
// show the staged pixels: their flush is recorded with the request, so the
// stimulus would be stamped with the frame after the one that showed it.
TEST(SdlPresenterHandover, StagedPixelsShowFirstInTheFrameCarryingTheirFlush) {
  ScreenFixture fx{{VirtualScreen{Rect{0, 0, 40, 60}, 32}}};
  ScreenOptions options;
  options.videoDriver = "dummy";
  options.vsync = false;
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL's dummy driver did not start";
  constexpr int kWidth = 60, kHeight = 40;
  SDL_Window* window = SDL_CreateWindow("handover", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    ::SdlPresenter presenter(true);
    ASSERT_TRUE(presenter.StartDesktop(PresenterWindow{window, kWidth, kHeight, false, false}));
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (size_t k = 0; k < pixels.size(); k += 4) pixels[k + 1] = 0xFF;  // xRGB red
    const ShownFrame red{pixels.data(), kWidth * 4, kWidth, kHeight, Rect{0, 0, kHeight, kWidth}};

    // A frame already asked for is taken while the copy is staged.
    screen_test::HoldPresentedFrames(true);
    const UInt64 earlier = presenter.Request(0);
    presenter.Stage(0, red);
    screen_test::HoldPresentedFrames(false);
    presenter.WaitShown(earlier);
    EXPECT_NE(presenter.ReadBack(0).At(30, 20), kRed) << "shown before its flush was recorded";

    constexpr UInt64 kFlush = 7;
    presenter.Request(kFlush);
    ASSERT_TRUE(presenter.WaitFlushShown(kFlush, 1000000));
    EXPECT_EQ(presenter.ReadBack(0).At(30, 20), kRed) << "the frame carrying the flush shows the copy";
    const std::vector<PresentedFrame> frames = presenter.TakePresented();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].upTo, 0u);
    EXPECT_EQ(frames[1].upTo, kFlush);
    presenter.Stop();
  }
  SDL_DestroyWindow(window);
}

TEST(SdlPresenterPixels, EveryPixelIsConvertedWhateverTheCount) {
  // Counts around the four-pixel step of the vector loop, from an odd
  // address, as a row of a clipped rectangle starts.
  for (size_t count : {0u, 1u, 3u, 4u, 5u, 8u, 11u, 17u}) {
    std::vector<uint8_t> rows(1 + count * 4);
    for (size_t k = 0; k < count; ++k) {
      uint8_t* p = rows.data() + 1 + k * 4;
      p[0] = 0x5A;  // the unused byte: never shown
      p[1] = static_cast<uint8_t>(0x10 + k);
      p[2] = static_cast<uint8_t>(0x80 + k);
      p[3] = static_cast<uint8_t>(0xF0 - k);
    }
    std::vector<uint32_t> out(count + 1, 0x12345678u);
    ConvertXrgbToArgb(rows.data() + 1, out.data(), count);
    for (size_t k = 0; k < count; ++k)
      EXPECT_EQ(out[k], 0xFF000000u | ((0x10u + k) << 16) | ((0x80u + k) << 8) | (0xF0u - k)) << count << " " << k;
    EXPECT_EQ(out[count], 0x12345678u) << "nothing written past the row";
  }
}

TEST(SdlPresenterRenderer, OnlyAGlThatRastersOnTheCpuIsPassedOver) {
  // GL_RENDERER strings as drivers report them: Mesa's CPU rasterisers
  // under Xvfb or without a GPU driver, and GPUs.
  struct Case {
    const char* name;
    bool cpu;
  };
  const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                        {"softpipe", true},
                        {"Software Rasterizer", true},
                        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        {"AMD Radeon RX 6600 (navy_flounder, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
                        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                        {"", false},
                        {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(IsCpuRasteriser(c.name), c.cpu) << (c.name ? c.name : "(none)");
}

}  // namespace
