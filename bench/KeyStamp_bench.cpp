// The error of a key's arrival stamp: presses injected at known times,
// and each stamp the program's input readers gave it less that time, in
// microseconds as median, p99, p99.9 and maximum; at normal priority and
// at the run's own (platform/system/RunPriority.h), idle and with every
// core kept busy by the benchmark's own threads:
// - pipe_kernel: records written into the kernel device reader's input (a
//   pipe, as the kernel writes a device) stamped with CLOCK_MONOTONIC at
//   the write, as the kernel stamps a press: the error is the reader's
//   conversion to the counter;
// - pipe_read: the same records without the kernel's stamp, so the reader
//   stamps its read: how soon the reading thread gets to a press;
// - xtest: with DISPLAY set, presses sent to that X server through XTEST
//   and read back as the server's raw input by the X input reader, from
//   the send to the stamp (the server's own delay included).
// A press whose stamp never came within a second counts as lost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/input.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/events/EvdevReader.h"
#include "platform/events/InputArrivals.h"
#include "platform/events/XInputReader.h"
#include "platform/system/RunPriority.h"
#include "platform/time/Clock.h"

// Xlib's header defines names the program's headers use: last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kPipePresses = 2000;
constexpr int kXPresses = 500;
// Presses come this far apart (and their releases halfway), so one is
// stamped before the next is sent.
constexpr auto kApart = std::chrono::milliseconds(2);
constexpr UInt64 kLostAfterMicros = 1'000'000;

double At(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
  return sorted[i];
}

// Median, p99, p99.9 and maximum of `errors` as counters `name`_....
void Report(benchmark::State& state, const std::string& name, std::vector<double> errors, int lost) {
  std::sort(errors.begin(), errors.end());
  state.counters[name + "_median_us"] = At(errors, 0.5);
  state.counters[name + "_p99_us"] = At(errors, 0.99);
  state.counters[name + "_p999_us"] = At(errors, 0.999);
  state.counters[name + "_max_us"] = errors.empty() ? 0 : errors.back();
  state.counters[name + "_lost"] = lost;
}

// The stamp of the next arrival of `kind` and `code` at or after `sent`;
// none when it does not come within kLostAfterMicros. The book is polled
// from the benchmark's thread, which the stamp does not depend on.
std::optional<UInt64> AwaitStamp(ArrivalBook& book, ArrivalKind kind, UInt16 code, UInt64 sent) {
  // A stamp may lie a little before the send's own reading: the kernel's
  // clock is read apart from the counter.
  const UInt64 from = sent > 1000 ? sent - 1000 : 0;
  while (MicrosecondsNow() < sent + kLostAfterMicros) {
    if (const std::optional<UInt64> at = book.Take(kind, code, from, UINT64_MAX)) return at;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return std::nullopt;
}

double Error(UInt64 stamp, UInt64 sent) { return static_cast<double>(stamp) - static_cast<double>(sent); }

// A key record as a device gives it, stamped with CLOCK_MONOTONIC now, or
// with no stamp at all.
input_event KeyRecord(UInt16 code, SInt32 value, bool kernelStamp) {
  input_event e{};
  if (kernelStamp) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    e.input_event_sec = static_cast<decltype(e.input_event_sec)>(ts.tv_sec);
    e.input_event_usec = static_cast<decltype(e.input_event_usec)>(ts.tv_nsec / 1000);
  }
  e.type = EV_KEY;
  e.code = code;
  e.value = value;
  return e;
}

// Presses and releases of `code` through `send(down)`, each stamp awaited
// in `book`; the errors of the presses' stamps. The first press only
// starts the reader's thread (so the run's priority finds it) and is not
// counted; the run's settings come after it.
template <typename Send>
void MeasurePresses(benchmark::State& state, ArrivalBook& book, UInt16 code, int presses, const std::string& name,
                    Send send) {
  int lost = 0;
  const UInt64 warm = MicrosecondsNow();
  send(true);
  if (!AwaitStamp(book, ArrivalKind::kKeyDown, code, warm)) {
    state.SkipWithError("no press reached the reader");
    return;
  }
  send(false);
  AwaitStamp(book, ArrivalKind::kKeyUp, code, warm);
  std::vector<double> errors;
  errors.reserve(static_cast<size_t>(presses));
  {
    bench::Load load(state.range(1) != 0);
    RunPriority priority(state.range(0) != 0);
    for (auto _ : state) {
      for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_for(kApart / 2);
        const UInt64 down = MicrosecondsNow();
        send(true);
        if (const std::optional<UInt64> at = AwaitStamp(book, ArrivalKind::kKeyDown, code, down))
          errors.push_back(Error(*at, down));
        else
          ++lost;
        std::this_thread::sleep_for(kApart / 2);
        const UInt64 up = MicrosecondsNow();
        send(false);
        AwaitStamp(book, ArrivalKind::kKeyUp, code, up);
      }
    }
    state.counters["realtime"] = priority.realTime() ? 1 : 0;
  }
  Report(state, name, errors, lost);
}

void PipePresses(benchmark::State& state, bool kernelStamp) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  ArrivalBook book;
  std::unique_ptr<EvdevReader> reader = EvdevReader::Start({ends[0]}, &book);
  if (!reader) {
    close(ends[0]);
    close(ends[1]);
    state.SkipWithError("the reader did not start");
    return;
  }
  const int writeEnd = ends[1];
  bool failed = false;
  MeasurePresses(state, book, KEY_A, kPipePresses, kernelStamp ? "pipe_kernel" : "pipe_read", [&](bool down) {
    const input_event records[2] = {KeyRecord(KEY_A, down ? 1 : 0, kernelStamp),
                                    input_event{{}, EV_SYN, SYN_REPORT, 0}};
    failed |= write(writeEnd, records, sizeof records) != static_cast<ssize_t>(sizeof records);
  });
  reader.reset();
  close(writeEnd);
  if (failed) state.SkipWithError("a write to the pipe failed");
}

void BM_KeyStampPipeKernel(benchmark::State& state) { PipePresses(state, true); }
void BM_KeyStampPipeRead(benchmark::State& state) { PipePresses(state, false); }

void BM_KeyStampXTest(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("set DISPLAY to an X server with XTEST (an Xvfb of its own)");
    return;
  }
  Display* dpy = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    if (dpy) XCloseDisplay(dpy);
    state.SkipWithError("the X server cannot be opened or has no XTEST");
    return;
  }
  ArrivalBook book;
  std::unique_ptr<XInputReader> reader = XInputReader::Open(nullptr, &book);
  if (!reader) {
    XCloseDisplay(dpy);
    state.SkipWithError("the X server has no XInput 2");
    return;
  }
  const unsigned keycode = XKeysymToKeycode(dpy, XK_a);
  // X key codes are the kernel's input codes plus 8.
  MeasurePresses(state, book, static_cast<UInt16>(keycode - 8), kXPresses, "xtest", [&](bool down) {
    XTestFakeKeyEvent(dpy, keycode, down ? True : False, CurrentTime);
    XFlush(dpy);
  });
  reader.reset();
  XCloseDisplay(dpy);
}

// Normal and run priority, idle and loaded.
void Conditions(benchmark::internal::Benchmark* b) {
  b->ArgNames({"realtime", "loaded"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_KeyStampPipeKernel)->Apply(Conditions);
BENCHMARK(BM_KeyStampPipeRead)->Apply(Conditions);
BENCHMARK(BM_KeyStampXTest)->Apply(Conditions);

}  // namespace

BENCHMARK_MAIN();
