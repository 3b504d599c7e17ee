// The deadline wait: sleep to the margin, then spin.
#include "platform/time/Wait.h"

#include <chrono>
#include <thread>

#include "platform/time/Clock.h"

namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void WaitUntilMicroseconds(UInt64 deadline) {
  if (clock_test::IsVirtual()) {
    clock_detail::AdvanceVirtualTo(deadline * clock_detail::kUnitsPerMicro);
    return;
  }
  UInt64 now = MicrosecondsNow();
  // Relative sleeps, each re-measured, so a wake-up before its time (a
  // signal) simply sleeps again.
  while (now + kWaitSpinMarginMicros < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(deadline - kWaitSpinMarginMicros - now));
    now = MicrosecondsNow();
  }
  while (now < deadline) {
    CpuRelax();
    now = MicrosecondsNow();
  }
}
