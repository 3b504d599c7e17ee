// The timed copy that shows a stimulus: a full-screen 1920 x 1080 image in
// a 32-bit off-screen world copied to the screen with SCopyBits, its
// rectangle flushed for presentation at once, on the headless back end.
// Reports milliseconds per copy (median of the repetitions; the goal is
// under 2). The same copy on the SDL back end (on the X server DISPLAY
// names, such as Xvfb, else SDL's dummy video driver) measures how soon
// the flush returns once it has handed its rows to the presenter thread.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/screen/Screen.h"
#include "stimuli/screen/drawing/TimedCopy.h"

namespace {

constexpr SInt16 kWidth = 1920;
constexpr SInt16 kHeight = 1080;

void TimedCopyFullScreen(benchmark::State& state, bool sdl) {
  InitGraf(&qd.thePort);
  SetVirtualScreens({VirtualScreen{Rect{0, 0, kHeight, kWidth}, 32}});
  if (sdl) {
    ScreenOptions options;
    options.videoDriver = std::getenv("DISPLAY") ? "x11" : "dummy";
    if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) {
      state.SkipWithError("SDL's video did not start");
      return;
    }
  } else {
    StartScreen(ScreenBackendChoice::kHeadless);
  }
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  const Rect all{0, 0, kHeight, kWidth};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &all, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no off-screen world");
    return;
  }
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  const RGBColor grey{30000, 40000, 50000};
  RGBForeColor(&grey);
  PaintRect(&all);
  SetGWorld(saved, device);

  SInt32 onset = 0;
  for (auto _ : state) {
    SCopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(&port), &all, &all, srcCopy, nullptr, &onset);
    benchmark::DoNotOptimize(onset);
  }
  DisposeGWorld(world);
  CloseCPort(&port);
  StopScreen();
}
void BM_TimedCopyFullScreen(benchmark::State& state) { TimedCopyFullScreen(state, false); }
void BM_TimedCopyFullScreenSdl(benchmark::State& state) { TimedCopyFullScreen(state, true); }
BENCHMARK(BM_TimedCopyFullScreen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_TimedCopyFullScreenSdl)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
