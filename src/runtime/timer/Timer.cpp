// The built-in millisecond clock: one read of the microsecond counter per
// call, the start kept in an atomic so any thread may read while the main
// thread sets it.
#include "runtime/timer/Timer.h"

#include <atomic>

#include "platform/time/Clock.h"

namespace {
std::atomic<UInt64> g_startMicros{0};
}  // namespace

UInt32 GetMillisecs() {
  // Unsigned arithmetic: a start set ahead of the counter wraps back.
  return static_cast<UInt32>((MicrosecondsNow() - g_startMicros.load()) / 1000);
}

void SetMillisecs(UInt32 ms) { g_startMicros.store(MicrosecondsNow() - UInt64{ms} * 1000); }
