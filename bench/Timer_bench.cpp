// The run-time clock: nanoseconds per `GetMillisecs` call, how late
// `WaitTil` returns after its deadline (median and maximum, microseconds),
// and how late a plain sleep wakes, which sets the wait's spin margin.
// The waits run at normal and at real-time priority (when the system
// allows it), on an idle machine and with every core kept busy.
//
// The program sets its timer slack to the minimum first, as a run does.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/timer/MillisecondTimer.h"
#include "runtime/timer/Timer.h"

namespace {

void Report(benchmark::State& state, std::vector<double>& lateness, const bench::Priority& priority) {
  std::sort(lateness.begin(), lateness.end());
  state.counters["median_us"] = lateness.empty() ? 0 : lateness[lateness.size() / 2];
  state.counters["max_us"] = lateness.empty() ? 0 : lateness.back();
  state.counters["realtime"] = priority.granted() ? 1 : 0;
}

void BM_GetMillisecs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetMillisecs());
}
BENCHMARK(BM_GetMillisecs);

// Each iteration waits 1 to 4 ms ahead and records how far past the
// exact deadline on the counter the wait returned.
void BM_WaitTilOvershoot(benchmark::State& state) {
  bench::Load load(state.range(1) != 0);
  bench::Priority priority(state.range(0) != 0);
  std::vector<double> lateness;
  UInt32 ahead = 1;
  for (auto _ : state) {
    const UInt32 target = GetMillisecs() + ahead;
    const UInt64 deadline = MillisecsToMicroseconds(target);
    WaitTil(target);
    lateness.push_back(static_cast<double>(MicrosecondsNow() - deadline));
    ahead = ahead % 4 + 1;
  }
  Report(state, lateness, priority);
}
BENCHMARK(BM_WaitTilOvershoot)
    ->ArgNames({"realtime", "loaded"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

// A plain 1 ms sleep: how late it wakes.
void BM_SleepLateness(benchmark::State& state) {
  bench::Load load(state.range(1) != 0);
  bench::Priority priority(state.range(0) != 0);
  std::vector<double> lateness;
  for (auto _ : state) {
    const UInt64 start = MicrosecondsNow();
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
    lateness.push_back(static_cast<double>(MicrosecondsNow() - start) - 1000.0);
  }
  Report(state, lateness, priority);
}
BENCHMARK(BM_SleepLateness)
    ->ArgNames({"realtime", "loaded"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The clock and the waits as a run has them: its timer slack and locked
  // memory, at normal priority (the benchmarks raise themselves where asked).
  const bench::Priority runSettings(false);
  SetMillisecs(0);  // the built-in clock, bound before any timer connects
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
