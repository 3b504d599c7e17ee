// The kernel's input devices, read on a thread of their own: every key
// and button press and release is recorded in an ArrivalBook with the
// time the kernel stamped it, converted to the microsecond counter.
//
// The devices' clock is set to CLOCK_MONOTONIC, the clock the counter runs
// on, so a stamp is exact whenever the thread gets to read it. Devices are
// only read, never grabbed: the display server goes on getting the same
// input, and the events themselves still come from the back end.
#pragma once

#include <linux/input.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Types.h"
#include "platform/events/InputArrivals.h"

class EvdevReader {
 public:
  // Reads `fds` (owned from now on, closed when the reader goes), each a
  // stream of `input_event` records stamped on CLOCK_MONOTONIC, until
  // destroyed. Null when the thread's wake pipe cannot be made.
  static std::unique_ptr<EvdevReader> Start(std::vector<int> fds, ArrivalBook* book);
  // Opens every readable `event*` device of `dir` that has keys or
  // buttons, with its clock set to CLOCK_MONOTONIC, and starts reading
  // them; null when there is none.
  static std::unique_ptr<EvdevReader> OpenDevices(ArrivalBook* book, const std::string& dir = "/dev/input");
  ~EvdevReader();
  EvdevReader(const EvdevReader&) = delete;
  EvdevReader& operator=(const EvdevReader&) = delete;

  // Descriptors still read (one that ends or fails is dropped).
  size_t Open() const { return open_.load(std::memory_order_acquire); }

 private:
  EvdevReader(std::vector<int> fds, int wakeRead, int wakeWrite, ArrivalBook* book);
  void Run();
  void Take(const input_event& e, UInt64 readAt);

  std::vector<int> fds_;
  int wakeRead_, wakeWrite_;
  ArrivalBook* book_;
  SInt64 monotonicOrigin_;  // MonotonicOriginMicros() at the start
  std::atomic<size_t> open_;
  std::thread thread_;
};

// CLOCK_MONOTONIC's microsecond at the real counter's 0: a kernel stamp
// less this is the counter's reading. Tests stamp records with it as the
// kernel would.
SInt64 MonotonicOriginMicros();
