// The timer manager: connecting and disconnecting the timer, the clock
// calls of the whole system and the busy wait.
#include "runtime/timer/Timer.h"

#include <atomic>
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/timer/MillisecondTimer.h"

Timer theTimer = {};
SInt32 theTimerID = kQORXFirstTaker;

namespace {

// The counter of a timer without 'Tget' and 'Tset'. Bound before the
// clock procedures, so a reader on another thread sees it set.
std::atomic<UInt32*> timerCounter{nullptr};
// Where the counter readers look once the timer that owned the counter is
// gone: its last value.
UInt32 frozenCounter = 0;

UInt32 ReadCounter() { return std::atomic_ref<UInt32>(*timerCounter.load(std::memory_order_acquire)).load(); }
void WriteCounter(UInt32 ms) { std::atomic_ref<UInt32>(*timerCounter.load(std::memory_order_acquire)).store(ms); }

// The clock of the whole system; the built-in timer's until one connects.
std::atomic<TimerGetProc> clockGet{getMillisecs};
std::atomic<TimerSetProc> clockSet{setMillisecs};

// A spin step for timers whose clock is not the microsecond counter's.
constexpr UInt64 kSpinStepMicros = 10;

const char* TimerText(short slot, const char* fallback) { return ConstantString(TIMR_MGR_MESSAGES, slot, fallback); }

// A suppressed warning goes on with the default timer rather than
// cancelling the run unseen.
constexpr unsigned short kWarnFlags = ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | SET_SKIPPED;

void ForgetTimerProcs() {
  theTimer.connect = nullptr;
  theTimer.disconnect = nullptr;
  theTimer.start = nullptr;
  theTimer.stop = nullptr;
}

// A cancelled connection leaves no timer to disconnect.
void ReleaseOnCancel(LogicalAddress) {
  ReleaseQORX(theTimerID);
  ForgetTimerProcs();
  theTimerID = kQORXFirstTaker;
}

void DoneWithDefaults(LogicalAddress defaults) {
  if (defaults) DoneWithInfoList(reinterpret_cast<ZYMList>(defaults));
}

// The timer's ID for `name`, or 0 after the messages (a Cancel unwinds).
SInt32 ResolveTimer(const char* name) {
  const char* defaultName = TimerText(TMDTN, "Macintosh");
  if (!name) {
    name = defaultName;
    MsgPrint(TimerText(TMTW, "Timer Warning"), 1, TimerText(TMNTS, ""), kWarnFlags, LogFP, MSG_OK);
  }
  SInt32 id = QORXNameToID(name);
  if (id) return id;
  id = QORXNameToID(defaultName);
  char text[sizeof err_msg];
  if (!id) {
    std::snprintf(text, sizeof text, TimerText(TMTNFND, "%s"), name);
    MsgPrint(TimerText(TMTE, "Timer Error"), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
    return 0;
  }
  std::snprintf(text, sizeof text, TimerText(TMTNFMD, "%s"), name);
  MsgPrint(TimerText(TMTW, "Timer Warning"), 7, text, kWarnFlags, LogFP, MSG_OK);
  return id;
}

// The clock procedures: the timer's own, else its counter.
void BindClock() {
  QORXArg clock[2] = {kTimerGet, kTimerSet};
  FillInFunctionList(theTimerID, clock, 2);
  const auto get = reinterpret_cast<TimerGetProc>(clock[0] == kTimerGet ? 0 : clock[0]);
  const auto set = reinterpret_cast<TimerSetProc>(clock[1] == kTimerSet ? 0 : clock[1]);
  if (theTimer.millisecs) timerCounter.store(theTimer.millisecs, std::memory_order_release);
  if ((!get || !set) && !theTimer.millisecs) {
    // The clock stays with the timer before.
    AssertFailure("theTimer.millisecs", __LINE__, __FILE__);
    return;
  }
  clockGet.store(get ? get : ReadCounter, std::memory_order_release);
  clockSet.store(set ? set : WriteCounter, std::memory_order_release);
}

}  // namespace

void ConnectTimer(const char* name) {
  const SInt32 id = ResolveTimer(name);
  if (!id) return;
  theTimerID = id;
  if (!SecureQORX(theTimerID)) {
    theTimerID = kQORXFirstTaker;
    return;
  }
  PushCancelProc(ReleaseOnCancel, nullptr);

  QORXArg procs[NUM_TIMR_MSGS];
  for (SInt16 i = 0; i < NUM_TIMR_MSGS; ++i) {
    const auto* c = reinterpret_cast<const unsigned char*>(msgsTemplate + 4 * i);
    procs[i] = static_cast<QORXArg>(static_cast<SInt32>((UInt32{c[0]} << 24) | (UInt32{c[1]} << 16) |
                                                        (UInt32{c[2]} << 8) | UInt32{c[3]}));
  }
  if (!FillInFunctionList(theTimerID, procs, NUM_TIMR_MSGS)) {
    // Not a timer: none of its procedures is ever called.
    ForgetTimerProcs();
    AssertFailure("FillInFunctionList(theTimerID,(long*)&theTimer,NUM_TIMR_MSGS)", __LINE__, __FILE__);
    PopCancelProc();
    ReleaseQORX(theTimerID);
    theTimerID = kQORXFirstTaker;
    return;
  }
  theTimer.connect = reinterpret_cast<TimerConnectProc>(procs[0]);
  theTimer.disconnect = reinterpret_cast<TimerProc>(procs[1]);
  theTimer.start = reinterpret_cast<TimerProc>(procs[2]);
  theTimer.stop = reinterpret_cast<TimerProc>(procs[3]);

  // Without a bound builder there are no defaults to read (a compiled-file run).
  Ptr defaults = GetSourceForDefaults();
  PushCancelProc(DoneWithDefaults, defaults);
  theTimer.millisecs = nullptr;
  theTimer.resolution = 0;
  theTimer.connect(defaults, &theTimer.resolution, &theTimer.millisecs);
  PopCancelProc();
  DoneWithDefaults(defaults);

  theTimer.taskListHead = nullptr;
  theTimer.taskListTail = nullptr;
  BindClock();
  // From here the timer stays secured until it is disconnected.
  PopCancelProc();
}

void DisconnectTimer() {
  if (theTimerID == kQORXFirstTaker) return;
  if (theTimer.disconnect) theTimer.disconnect();
  // A counter that went with its timer is not read again.
  if (UInt32* counter = timerCounter.load(std::memory_order_acquire); counter && counter != &frozenCounter) {
    std::atomic_ref<UInt32>(frozenCounter).store(std::atomic_ref<UInt32>(*counter).load());
    timerCounter.store(&frozenCounter, std::memory_order_release);
  }
  ReleaseQORX(theTimerID);
  ForgetTimerProcs();
  theTimerID = kQORXFirstTaker;
}

UInt32 GetMillisecs() { return clockGet.load(std::memory_order_acquire)(); }

void SetMillisecs(UInt32 ms) { clockSet.load(std::memory_order_acquire)(ms); }

UInt32 ClockAtMicroseconds(UInt64 micros, UInt32 pollTime) {
  if (!micros || clockGet.load(std::memory_order_acquire) != getMillisecs) return pollTime;
  return millisecsAtMicroseconds(micros);
}

void WaitTil(UInt32 time) {
  for (;;) {
    const TimerGetProc get = clockGet.load(std::memory_order_acquire);
    const auto remaining = static_cast<SInt32>(time - get());
    if (remaining <= 0) return;
    if (get == getMillisecs) {
      // The built-in clock maps exactly onto the counter.
      WaitUntilMicroseconds(MillisecsToMicroseconds(time));
    } else {
      // Another clock runs apart from the counter: sleep to a millisecond
      // before it can be due, then step.
      const UInt64 ahead = static_cast<UInt64>(remaining - 1) * 1000;
      WaitUntilMicroseconds(MicrosecondsNow() + (ahead > 0 ? ahead : kSpinStepMicros));
    }
  }
}

char* GetTimerName(char* buf) {
  QORXIDToName(theTimerID, buf);
  return buf;
}
