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
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/timer/MillisecondTimer.h"
#include "runtime/timer/Timer.h"

namespace {

// Every core but this one spins while it lives.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(stop_);
      });
  }
  ~Load() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Real-time priority for the scope, clamped to what the system allows;
// normal priority with one line on standard error when it is refused.
class Priority {
 public:
  explicit Priority(bool realTime) {
    if (!realTime) return;
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_max(SCHED_FIFO), 80);
    granted_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    if (!granted_) std::fprintf(stderr, "real-time priority refused; measuring at normal priority\n");
  }
  ~Priority() {
    if (!granted_) return;
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
  }
  bool granted() const { return granted_; }

 private:
  bool granted_ = false;
};

void Report(benchmark::State& state, std::vector<double>& lateness, const Priority& priority) {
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
  Load load(state.range(1) != 0);
  Priority priority(state.range(0) != 0);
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
  Load load(state.range(1) != 0);
  Priority priority(state.range(0) != 0);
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
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  SetMillisecs(0);  // the built-in clock, bound before any timer connects
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
