// The monotonic and wall clocks, real or virtual.
//
// The virtual clock counts thirds of a microsecond, so that both a tick
// (50,000 units) and a microsecond (3 units) are whole numbers: advancing by
// five ticks moves TickCount by exactly five.
#include "platform/time/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

using clock_detail::kUnitsPerMicro;
using clock_detail::kUnitsPerTick;
using clock_detail::DelayStartProc;

SteadyClock::time_point ProcessStart() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return start;
}
// Pins the origin at load time rather than at the first reading.
const SteadyClock::time_point g_pinStart = ProcessStart();

std::atomic<bool> g_virtual{false};
std::atomic<UInt64> g_units{0};         // virtual time since the process start
std::atomic<SInt64> g_wallBaseMicros{0};  // virtual wall clock at g_wallBaseUnits
std::atomic<UInt64> g_wallBaseUnits{0};
std::mutex g_setMutex;  // serialises the setters; readers use the atomics

UInt64 RealMicros() {
  return static_cast<UInt64>(
      std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - ProcessStart()).count());
}

UInt64 RealUnits() { return RealMicros() * kUnitsPerMicro; }

SInt64 RealWallMicros() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<SInt64>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

void AdvanceUnits(UInt64 units) {
  if (g_virtual.load()) g_units.fetch_add(units);
}

}  // namespace

UInt32 TickCount() { return static_cast<UInt32>(clock_detail::NowUnits() / kUnitsPerTick); }

UInt64 MicrosecondsNow() { return clock_detail::NowUnits() / kUnitsPerMicro; }

UInt32 TicksAtMicroseconds(UInt64 micros) { return static_cast<UInt32>(micros * kUnitsPerMicro / kUnitsPerTick); }

void Microseconds(UnsignedWide* microTickCount) {
  if (!microTickCount) return;
  UInt64 now = MicrosecondsNow();
  microTickCount->hi = static_cast<UInt32>(now >> 32);
  microTickCount->lo = static_cast<UInt32>(now);
}

namespace {
std::atomic<DelayStartProc> g_delayStart{nullptr};
}  // namespace

void clock_detail::SetDelayStartProc(DelayStartProc proc) { g_delayStart.store(proc); }

void Delay(UInt32 numTicks, UInt32* finalTicks) {
  if (DelayStartProc start = g_delayStart.load()) start();
  if (g_virtual.load()) {
    AdvanceUnits(UInt64{numTicks} * kUnitsPerTick);
  } else {
    UInt64 end = RealUnits() + UInt64{numTicks} * kUnitsPerTick;
    for (UInt64 now = RealUnits(); now < end; now = RealUnits())
      std::this_thread::sleep_for(std::chrono::microseconds((end - now) / kUnitsPerMicro + 1));
  }
  if (finalTicks) *finalTicks = TickCount();
}

void ReadWallClock(timeval* now) {
  if (!now) return;
  SInt64 micros;
  if (g_virtual.load()) {
    // The base first: the virtual units only grow, so the difference is never negative.
    UInt64 baseUnits = g_wallBaseUnits.load();
    SInt64 baseMicros = g_wallBaseMicros.load();
    UInt64 units = g_units.load();
    micros = baseMicros + static_cast<SInt64>((units > baseUnits ? units - baseUnits : 0) / kUnitsPerMicro);
  } else {
    micros = RealWallMicros();
  }
  SInt64 secs = micros / 1000000;
  SInt64 rest = micros % 1000000;
  if (rest < 0) {
    rest += 1000000;
    --secs;
  }
  now->tv_sec = static_cast<time_t>(secs);
  now->tv_usec = static_cast<suseconds_t>(rest);
}

namespace clock_detail {
UInt64 NowUnits() { return g_virtual.load() ? g_units.load() : RealUnits(); }

void AdvanceVirtualTo(UInt64 units) {
  if (!g_virtual.load()) return;
  UInt64 now = g_units.load();
  while (now < units && !g_units.compare_exchange_weak(now, units)) {
  }
}
}  // namespace clock_detail

namespace clock_test {

void UseVirtualClock() {
  std::lock_guard lock(g_setMutex);
  if (g_virtual.load()) return;
  UInt64 units = RealUnits();
  g_units.store(units);
  g_wallBaseUnits.store(units);
  g_wallBaseMicros.store(RealWallMicros());
  g_virtual.store(true);
}

void UseRealClock() {
  std::lock_guard lock(g_setMutex);
  g_virtual.store(false);
}

bool IsVirtual() { return g_virtual.load(); }

void AdvanceTicks(UInt32 ticks) { AdvanceUnits(UInt64{ticks} * kUnitsPerTick); }

void AdvanceMicroseconds(UInt64 micros) { AdvanceUnits(micros * kUnitsPerMicro); }

void AdvanceToTick(UInt32 tick) { clock_detail::AdvanceVirtualTo(UInt64{tick} * kUnitsPerTick); }

void SetVirtualLocalTime(SInt16 year, SInt16 month, SInt16 day, SInt16 hour, SInt16 minute,
                         SInt16 second, UInt32 microsecond) {
  UseVirtualClock();
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the zone rules decide
  time_t secs = mktime(&local);
  std::lock_guard lock(g_setMutex);
  g_wallBaseUnits.store(g_units.load());
  g_wallBaseMicros.store(static_cast<SInt64>(secs) * 1000000 + microsecond);
}

}  // namespace clock_test
