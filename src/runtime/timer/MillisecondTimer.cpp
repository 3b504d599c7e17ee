// The built-in millisecond timer "Macintosh".
#include "runtime/timer/MillisecondTimer.h"

#include <atomic>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/system/Gestalt.h"
#include "platform/time/Clock.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"

// Keeps a settable millisecond clock by storing one origin on the microsecond counter; reading,
// setting and converting times all work from that origin. microsecMAIN builds the procedure table
// at init, hands it out on request and frees it at deinit. Starting and stopping need a connected
// timer, but the clock functions check neither flag and work before any connection.
SInt16 timerConnected = 0;
SInt16 timerStarted = 0;

namespace {

constexpr const char* kHeader = "Macintosh Millisecond Timer";
constexpr SInt32 kExtendedTimeManager = 3;

// The counter reading at which the clock read 0; 0 at program start.
std::atomic<UInt64> start_microsecs{0};

CodeFuncPair* timerTable = nullptr;

void Refuse(const char* text) { MsgPrint(kHeader, 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP); }

}  // namespace

UInt32 getMillisecs() {
  const UInt64 origin = start_microsecs.load(std::memory_order_acquire);
  // The cast keeps the low 32 bits, so the reading wraps to 0 after 2^32 ms, about 49.7 days.
  return static_cast<UInt32>((MicrosecondsNow() - origin) / 1000);
}

void setMillisecs(UInt32 ms) {
  // With the counter at 9,000,000 and `ms` 2000 the origin becomes 7,000,000. An `ms` larger than
  // the counter wraps the origin, and the unsigned subtraction on reading undoes that.
  start_microsecs.store(MicrosecondsNow() - UInt64{ms} * 1000, std::memory_order_release);
}

UInt64 MillisecsToMicroseconds(UInt32 ms) {
  // Loaded once, so both uses below agree even if another thread's reading overlaps a change of
  // the origin.
  const UInt64 origin = start_microsecs.load(std::memory_order_acquire);
  const UInt64 elapsed = (MicrosecondsNow() - origin) / 1000;
  // The signed difference carries across the wrap: with the clock at 4294967290 and `ms` 10 it is
  // 16, while a time 5 ms past gives -5.
  const auto ahead = static_cast<SInt32>(ms - static_cast<UInt32>(elapsed));
  return origin + (elapsed + static_cast<UInt64>(static_cast<SInt64>(ahead))) * 1000;
}

UInt32 millisecsAtMicroseconds(UInt64 micros) {
  const UInt64 origin = start_microsecs.load(std::memory_order_acquire);
  // Signed division truncates toward zero: 500 microseconds before the origin gives 0, and 1500
  // gives -1, stored as 4294967295.
  return static_cast<UInt32>(static_cast<SInt64>(micros - origin) / 1000);
}

void connectTimer(Ptr, SInt32* resolution, UInt32** millisecs) {
  if (timerConnected) {
    AssertFailure("!timerConnected", __LINE__, __FILE__);
    return;
  }
  SInt32 version = 0;
  if (Gestalt(gestaltTimeMgrVersion, &version) != noErr) {
    Refuse("Unable to determine if Extended Time Manager is available.{MT1}");
    return;
  }
  if (version < kExtendedTimeManager) {
    Refuse("The Extended Time Manager is unavailable in this system.{MT1}");
    return;
  }
  // Set only once both checks pass; the null counter tells the timer manager to use the table's
  // get and set procedures.
  timerConnected = 1;
  *resolution = 1000;
  *millisecs = nullptr;
}

void disconnectTimer() {
  // Must come before the flag is cleared, because stopTimer asserts that the timer is connected.
  if (timerStarted) stopTimer();
  timerConnected = 0;
}

void startTimer() {
  if (!timerConnected) {
    AssertFailure("timerConnected", __LINE__, __FILE__);
    return;
  }
  setMillisecs(0);
  timerStarted = 1;
}

void stopTimer() {
  if (!timerConnected) {
    AssertFailure("timerConnected", __LINE__, __FILE__);
    return;
  }
  timerStarted = 0;
}

SInt16 microsecMAIN(SInt32 msg, SInt16 vers, void* params, SInt32) {
  switch (msg) {
    case kQORXInit:
      if (vers != 1) return 0;
      InitAllTables(params);
      // Pairs of code and procedure, ended by 0. The timer manager calls them through casts, so
      // their signatures must match the types in Timer.h.
      timerTable = CreateFunctionTable(nullptr, kTimerConnect, connectTimer, kTimerDisconnect, disconnectTimer,
                                       kTimerStart, startTimer, kTimerStop, stopTimer, kTimerGet, getMillisecs,
                                       kTimerSet, setMillisecs, 0);
      return timerTable ? 1 : 0;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = timerTable;
      return 1;
    case kQORXDeinit:
      Free(timerTable);
      // A later request then hands out null instead of the freed table.
      timerTable = nullptr;
      return 1;
    default:
      return 0;
  }
}
