// The deadline waits: sleep to the margin, then spin.
#include "platform/time/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// The wake-ups of the run loop's wait: a count that sources raise, and the
// count the waiter has seen, so a wake that comes between two waits is not
// lost.
std::mutex g_wakeMutex;
std::condition_variable g_wakeCondition;
std::atomic<UInt64> g_wakes{0};
UInt64 g_wakesSeen = 0;
std::atomic<wait_test::WaitObserver> g_observer{nullptr};
std::atomic<UInt64> g_margin{kWaitSpinMarginMicros};

bool Woken() { return g_wakes.load(std::memory_order_acquire) != g_wakesSeen; }

void Spin(UInt64 deadline) {
  for (UInt64 now = MicrosecondsNow(); now < deadline; now = MicrosecondsNow()) CpuRelax();
}

}  // namespace

UInt64 WaitSpinMargin() { return g_margin.load(std::memory_order_relaxed); }

void SetWaitSpinMargin(UInt64 margin) { g_margin.store(margin, std::memory_order_relaxed); }

void WaitUntilMicroseconds(UInt64 deadline) {
  if (clock_test::IsVirtual()) {
    clock_detail::AdvanceVirtualTo(deadline * clock_detail::kUnitsPerMicro);
    return;
  }
  const UInt64 margin = WaitSpinMargin();
  UInt64 now = MicrosecondsNow();
  // Relative sleeps, each re-measured, so a wake-up before its time (a
  // signal) simply sleeps again.
  while (now + margin < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(deadline - margin - now));
    now = MicrosecondsNow();
  }
  Spin(deadline);
}

bool WaitForDeadlineOrWake(UInt64 deadline, UInt64 sliceMicros) {
  if (wait_test::WaitObserver observe = g_observer.load()) observe(deadline);
  const UInt64 now = MicrosecondsNow();
  if (now >= deadline) return true;
  if (clock_test::IsVirtual()) {
    g_wakesSeen = g_wakes.load(std::memory_order_acquire);
    const bool reached = deadline - now <= sliceMicros;
    clock_detail::AdvanceVirtualTo((reached ? deadline : now + sliceMicros) * clock_detail::kUnitsPerMicro);
    return reached;
  }
  const UInt64 margin = WaitSpinMargin();
  if (deadline - now > margin) {
    const UInt64 sleep = std::min(deadline - now - margin, sliceMicros);
    std::unique_lock lock(g_wakeMutex);
    g_wakeCondition.wait_for(lock, std::chrono::microseconds(sleep), Woken);
    const bool woken = Woken();
    g_wakesSeen = g_wakes.load(std::memory_order_acquire);
    // Only the last margin before the deadline is spun; an earlier return
    // lets the caller look at its input and wait again.
    if (woken || MicrosecondsNow() + margin < deadline) return false;
  }
  // The spin still gives way to input, so a wide margin does not hold a
  // response back until the deadline.
  for (UInt64 at = MicrosecondsNow(); at < deadline; at = MicrosecondsNow()) {
    if (Woken()) {
      g_wakesSeen = g_wakes.load(std::memory_order_acquire);
      return false;
    }
    CpuRelax();
  }
  return true;
}

void WakeDeadlineWait() {
  {
    std::lock_guard lock(g_wakeMutex);
    g_wakes.fetch_add(1, std::memory_order_release);
  }
  g_wakeCondition.notify_one();
}

void wait_test::SetWaitObserver(WaitObserver observer) { g_observer.store(observer); }
