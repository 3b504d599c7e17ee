// The input readers' thread racing the main thread: a kernel reader fed
// through a pipe records key changes while the main thread takes them and
// reads how many streams are open; a reader stopped while its stream still
// flows; and timed flushes on SDL's dummy driver whose presentation the
// main thread waits for while the presenter thread shows frames.
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/events/EvdevReader.h"
#include "tests/platform/events/EvdevRecords.h"
#include "platform/events/InputArrivals.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"

namespace {

input_event KeyRecord(UInt16 code, SInt32 value) { return EvdevRecord(EV_KEY, code, value, MicrosecondsNow()); }

// Presses of KEY_A written while they are taken; every one is taken once.
bool TakenWhileRecorded() {
  constexpr int kPresses = 2000;
  int ends[2];
  if (pipe(ends) != 0) return false;
  ArrivalBook book;
  std::unique_ptr<EvdevReader> reader = EvdevReader::Start({ends[0]}, &book);
  if (!reader) return false;
  std::atomic<int> taken{0};
  std::thread writer([&] {
    for (int i = 0; i < kPresses; ++i) {
      // Kept a few presses ahead of the taking, so the book never overflows.
      while (i - taken.load() > 32) std::this_thread::sleep_for(std::chrono::microseconds(50));
      const input_event down = KeyRecord(KEY_A, 1), up = KeyRecord(KEY_A, 0);
      if (write(ends[1], &down, sizeof down) != sizeof down || write(ends[1], &up, sizeof up) != sizeof up) return;
    }
    close(ends[1]);
  });
  while (taken.load() < kPresses) {
    if (book.Take(ArrivalKind::kKeyDown, KEY_A, 0, MicrosecondsNow()))
      taken.fetch_add(1);
    else if (reader->Open() == 0 && book.Size() == 0)
      break;
    book.Take(ArrivalKind::kKeyUp, KEY_A, 0, MicrosecondsNow());
  }
  writer.join();
  reader.reset();
  if (taken.load() != kPresses) {
    std::fprintf(stderr, "input_arrival_race: %d of %d presses taken\n", taken.load(), kPresses);
    return false;
  }
  return true;
}

// The reader goes while its stream is still being written.
bool StoppedWhileFlowing() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  ArrivalBook book;
  std::unique_ptr<EvdevReader> reader = EvdevReader::Start({ends[0]}, &book);
  std::thread writer([&] {
    for (int i = 0; i < 5000; ++i) {
      const input_event e = KeyRecord(KEY_B, i % 2);
      if (write(ends[1], &e, sizeof e) != sizeof e) break;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  reader.reset();  // closes the read end: the writer's next write fails
  writer.join();
  close(ends[1]);
  return true;
}

// Timed flushes whose presentation the main thread waits for.
bool PresentationsAwaited() {
  InitGraf(&qd.thePort);
  ScreenOptions options;
  options.videoDriver = "dummy";
  options.vsync = false;
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) {
    std::fprintf(stderr, "input_arrival_race: SDL's dummy driver did not start; presentations skipped\n");
    return true;
  }
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  UInt64 last = 0;
  bool ok = true;
  for (int i = 0; i < 300 && ok; ++i) {
    Rect r{static_cast<SInt16>(i % 100), 0, static_cast<SInt16>(i % 100 + 10), 40};
    PaintRect(&r);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    const UInt64 flush = QDFlushPortBufferTimed(&port, rgn);
    DisposeRgn(rgn);
    const UInt64 shown = AwaitFlushPresentation(flush, 1'000'000);
    ok = shown != 0 && shown >= last;
    last = shown;
  }
  CloseCPort(&port);
  StopScreen();
  if (!ok) std::fprintf(stderr, "input_arrival_race: a timed flush was not shown in order\n");
  return ok;
}

}  // namespace

int main() {
  // A write to the pipe of a reader gone fails rather than ending the run.
  signal(SIGPIPE, SIG_IGN);
  const bool ok = TakenWhileRecorded() && StoppedWhileFlowing() && PresentationsAwaited();
  return ok ? 0 : 1;
}
