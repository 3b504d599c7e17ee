// The SDL presenter thread racing the main thread, on SDL's dummy video
// driver: timed flushes handed over while frames are taken, uploaded and
// stamped; presentation times and presented pixels read; synchronous
// presents; full screen begun and ended; the presenter held and let go.
// In the end the last flush is shown and the window shows what was drawn.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"

int main() {
  InitGraf(&qd.thePort);
  const Rect left{0, 0, 120, 160}, right{0, 160, 120, 320}, both{0, 0, 120, 320};
  SetVirtualScreens({VirtualScreen{left, 32}, VirtualScreen{right, 32}});
  ScreenOptions options;
  options.videoDriver = "dummy";
  options.vsync = false;
  options.readBack = true;
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) {
    std::fprintf(stderr, "screen_presenter_race: SDL's dummy driver did not start; skipped\n");
    return 0;
  }
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));

  UInt64 last = 0;
  int shownDuring = 0;
  for (int i = 0; i < 3000; ++i) {
    const SInt16 v = static_cast<SInt16>(i % 100), h = static_cast<SInt16>((i * 7) % 140);
    const RGBColor c{static_cast<UInt16>(i * 97), static_cast<UInt16>(i * 31), static_cast<UInt16>(i * 13)};
    RGBForeColor(&c);
    Rect r{v, h, static_cast<SInt16>(v + 20), static_cast<SInt16>(h + 20)};
    PaintRect(&r);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    last = QDFlushPortBufferTimed(&port, i % 10 == 0 ? nullptr : rgn);
    DisposeRgn(rgn);
    if (FlushPresentationMicros(last)) ++shownDuring;
    if (i % 300 == 1) screen_test::HoldPresentedFrames(true);
    if (i % 300 == 20) screen_test::HoldPresentedFrames(false);
    // Never while held: a synchronous present waits for its frame.
    if (i % 100 == 50) PresentScreen();
    if (i % 50 == 0) (void)ReadPresentedImage();
    if (i % 250 == 60) BeginFullScreenPresentation(&both);
    if (i % 250 == 190) EndFullScreenPresentation();
    if (i % 40 == 0) (void)PresentedFrameCount();
  }
  screen_test::HoldPresentedFrames(false);
  EndFullScreenPresentation();
  UInt64 at = 0;
  for (int k = 0; k < 400 && !at; ++k) {
    at = FlushPresentationMicros(last);
    if (!at) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  PresentScreen();
  const bool same = ReadPresentedImage().pixels == ReadScreenImage().pixels;
  std::printf("screen_presenter_race: %d of 3000 flushes already shown when asked, the last shown %s, window %s\n", shownDuring,
              at ? "yes" : "no", same ? "as drawn" : "different");
  CloseCPort(&port);
  StopScreen();
  return at && same ? 0 : 1;
}
