// The timed copy that shows a stimulus: a full-screen 1920 x 1080 image in
// a 32-bit off-screen world copied to the screen with SCopyBits, its
// rectangle flushed for presentation at once, on the headless back end.
// Reports milliseconds per copy (median of the repetitions; the goal is
// under 2). The same copy on the SDL back end (on the X server DISPLAY
// names, such as Xvfb, else SDL's dummy video driver) measures how soon
// the flush returns once it has handed its rows to the presenter thread.
// The scheduled run copies two alternating full-screen images once a
// 60 Hz frame, 600 times, and counts the frames that reached the display
// (the goal is every one), at normal and at the run's priority, idle and
// with every core kept busy by the benchmark's own threads. What the run
// loop pays per copy: `copy_ms` the drawing and its flush (median, p99,
// max; the goal is a median under 2), `flush_ms` the flush alone (the
// screen's copy into the presenter's frame and the handover).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "BenchDesktop.h"
#include "bench/BenchSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "stimuli/screen/drawing/TimedCopy.h"

namespace {

constexpr SInt16 kWidth = 1920;
constexpr SInt16 kHeight = 1080;

bool StartBackEnd(benchmark::State& state, bool sdl) {
  InitGraf(&qd.thePort);
  SetVirtualScreens({VirtualScreen{Rect{0, 0, kHeight, kWidth}, 32}});
  if (!sdl) return StartScreen(ScreenBackendChoice::kHeadless) == noErr;
  ScreenOptions options;
  options.videoDriver = std::getenv("DISPLAY") ? "x11" : "dummy";
  if (StartScreen(ScreenBackendChoice::kSdl, options) == noErr) return true;
  state.SkipWithError("SDL's video did not start");
  return false;
}

void TimedCopyFullScreen(benchmark::State& state, bool sdl) {
  if (!StartBackEnd(state, sdl)) return;
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  const Rect all{0, 0, kHeight, kWidth};
  GWorldPtr world = bench::SolidPicture(kWidth, kHeight, RGBColor{30000, 40000, 50000});
  if (!world) {
    state.SkipWithError("no off-screen world");
    return;
  }

  SInt32 onset = 0;
  for (auto _ : state) {
    SCopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(&port), &all, &all, srcCopy, nullptr, &onset);
    benchmark::DoNotOptimize(onset);
  }
  DisposeGWorld(world);
  CloseCPort(&port);
  StopScreen();
}
// 600 copies a 60 Hz frame apart; reports how many distinct frames showed
// them and the copies' median time.
void BM_ScheduledFramesSdl(benchmark::State& state) {
  if (!StartBackEnd(state, true)) return;
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  const Rect all{0, 0, kHeight, kWidth};
  GWorldPtr pictures[2] = {bench::SolidPicture(kWidth, kHeight, RGBColor{60000, 20000, 20000}),
                           bench::SolidPicture(kWidth, kHeight, RGBColor{20000, 20000, 60000})};
  if (!pictures[0] || !pictures[1]) {
    state.SkipWithError("no off-screen world");
    return;
  }
  constexpr int kFrames = 600;
  constexpr UInt64 kPeriod = 16667;
  RgnHandle whole = NewRgn();
  RectRgn(whole, &all);
  bench::Load load(state.range(1) != 0);
  RunPriority priority(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<UInt64> flushes(kFrames), shownAt(kFrames, 0), copyMicros(kFrames), flushMicros(kFrames);
    // The screen keeps the times of its latest frames only: each flush's is
    // read a few frames on, as a run reads its onsets.
    // Flushes are shown in order: the first not yet shown bounds the look.
    size_t known = 0;
    auto learn = [&](int upTo) {
      for (; known < static_cast<size_t>(upTo); ++known)
        if (!(shownAt[known] = FlushPresentationMicros(flushes[known]))) break;
    };
    const UInt64 start = MicrosecondsNow() + 50000;
    for (int k = 0; k < kFrames; ++k) {
      const UInt64 due = start + static_cast<UInt64>(k) * kPeriod;
      while (MicrosecondsNow() + 1000 < due) std::this_thread::sleep_for(std::chrono::microseconds(500));
      while (MicrosecondsNow() < due) {
      }
      const UInt64 before = MicrosecondsNow();
      CopyBits(GetPortBitMapForCopyBits(pictures[k % 2]), GetPortBitMapForCopyBits(&port), &all, &all, srcCopy, nullptr);
      const UInt64 drawn = MicrosecondsNow();
      flushes[static_cast<size_t>(k)] = QDFlushPortBufferTimed(&port, whole);
      const UInt64 after = MicrosecondsNow();
      copyMicros[static_cast<size_t>(k)] = after - before;
      flushMicros[static_cast<size_t>(k)] = after - drawn;
      learn(k);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    learn(kFrames);
    const std::set<UInt64> frames(shownAt.begin(), shownAt.end());
    std::sort(copyMicros.begin(), copyMicros.end());
    std::sort(flushMicros.begin(), flushMicros.end());
    auto ms = [](const std::vector<UInt64>& sorted, size_t at) { return static_cast<double>(sorted[at]) / 1000.0; };
    constexpr size_t kP99 = kFrames * 99 / 100;
    state.counters["presented"] = static_cast<double>(frames.size() - frames.count(0));
    state.counters["scheduled"] = kFrames;
    state.counters["copy_ms_median"] = ms(copyMicros, kFrames / 2);
    state.counters["copy_ms_p99"] = ms(copyMicros, kP99);
    state.counters["copy_ms_max"] = ms(copyMicros, kFrames - 1);
    state.counters["flush_ms_median"] = ms(flushMicros, kFrames / 2);
    state.counters["flush_ms_p99"] = ms(flushMicros, kP99);
    state.counters["realtime"] = priority.realTime() ? 1 : 0;
  }
  DisposeRgn(whole);
  DisposeGWorld(pictures[0]);
  DisposeGWorld(pictures[1]);
  CloseCPort(&port);
  StopScreen();
}
BENCHMARK(BM_ScheduledFramesSdl)
    ->ArgNames({"realtime", "loaded"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_TimedCopyFullScreen(benchmark::State& state) { TimedCopyFullScreen(state, false); }
void BM_TimedCopyFullScreenSdl(benchmark::State& state) { TimedCopyFullScreen(state, true); }
BENCHMARK(BM_TimedCopyFullScreen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_TimedCopyFullScreenSdl)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
