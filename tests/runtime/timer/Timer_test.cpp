// The timer manager and the built-in timer "Macintosh": the clock on the
// virtual and the real counter, connecting (the default timer, missing
// timers, modules that are no timer, the capability check) and the busy
// wait.
#include <time.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/system/Gestalt.h"
#include "platform/time/Clock.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "runtime/timer/MillisecondTimer.h"
#include "runtime/timer/Timer.h"

namespace {

// Drives ConnectTimer, the clock calls and WaitTil through fake timer modules, whose code tables
// the fixture fills in, and through the built-in timer. A test picks a module by name;
// ConnectTimer checks its table, calls its 'Tcon' row and fills theTimer, and GetMillisecs and
// SetMillisecs then work on the clock that timer supplied. The fakes record what they saw in
// static fields, which SetUp clears because they outlive a test. The bound clock outlives a
// disconnection too, so TearDown connects the built-in timer once more. Tests that compare exact
// times advance a virtual counter; the last one switches to the real one.
constexpr UInt64 kMs = 1000;  // microseconds

// A timer that keeps a counter and has neither 'Tget' nor 'Tset'.
struct CounterTimer {
  // Storage belongs to the test, which must set this before connecting and keep it alive until the
  // timer is disconnected.
  static inline UInt32* counter = nullptr;
  static inline int connects = 0;
  // Optional hook run inside the connection; null skips it. A test uses it to cancel halfway
  // through.
  static inline void (*duringConnect)() = nullptr;
  static inline Ptr defaultsSeen = nullptr;
  // Records the call before running the hook, so a hook that cancels still leaves the count and
  // the defaults behind while both outputs stay unwritten. The resolution of 7 differs from the
  // built-in timer's 1000, which shows whose value reached theTimer.
  static void Connect(Ptr defaults, SInt32* resolution, UInt32** millisecs) {
    ++connects;
    defaultsSeen = defaults;
    if (duringConnect) duringConnect();
    *resolution = 7;
    *millisecs = counter;
  }
  static void Nothing() {}
};

// A timer whose 'Tget' counts its reads and follows the counter.
struct ReadCountingTimer {
  static inline int reads = 0;
  // Hands back no counter, so the clock has to be read through 'Tget'.
  static void Connect(Ptr, SInt32* resolution, UInt32** millisecs) {
    *resolution = 1000;
    *millisecs = nullptr;
  }
  // Derived from the platform counter and cut to 32 bits; the count lets a test see how often a
  // wait polls the clock.
  static UInt32 Get() {
    ++reads;
    return static_cast<UInt32>(MicrosecondsNow() / kMs);
  }
  // Drops the value, so setting the clock does not shift what Get returns.
  static void Set(UInt32) {}
};

// Table rows hold one common procedure type. The cast loses the real signature, so each function
// must match what the timer manager expects under its code.
template <typename F>
QORXProc P(F f) {
  return reinterpret_cast<QORXProc>(f);
}

// The four rows a module needs to pass as a timer, without the clock rows. 'Tstp' has to stay
// last, because SetUp makes the broken module by removing the final row.
std::vector<CodeFuncPair> TimerRows(TimerConnectProc connect) {
  return {{'Tcon', P(connect)},
          {'Tdis', P(CounterTimer::Nothing)},
          {'Tstt', P(CounterTimer::Nothing)},
          {'Tstp', P(CounterTimer::Nothing)}};
}

struct TimerTest : ExperimentTest {
  void SetUp() override {
    ExperimentTest::SetUp();
    CounterTimer::counter = nullptr;
    CounterTimer::connects = 0;
    CounterTimer::duringConnect = nullptr;
    CounterTimer::defaultsSeen = nullptr;
    ReadCountingTimer::reads = 0;
    Module(0).rows = TimerRows(CounterTimer::Connect);
    Module(1).rows = TimerRows(ReadCountingTimer::Connect);
    Module(1).rows.push_back({'Tget', P(ReadCountingTimer::Get)});
    Module(1).rows.push_back({'Tset', P(ReadCountingTimer::Set)});
    Module(2).rows = TimerRows(CounterTimer::Connect);
    Module(2).rows.pop_back();  // no 'Tstp': not a timer
    // The number in ModuleMain has to match the Module index whose rows were filled above, or a
    // name would lead to another module's table.
    Register({{"Counter(CNTR:TIMR)", ModuleMain<0>}, {"Reader(READ:TIMR)", ModuleMain<1>},
              {"Broken(BRKN:TIMR)", ModuleMain<2>}});
  }
  void TearDown() override {
    // The test's timer goes first, while the rows and the Gestalt table are still in place. The
    // table is reset before the next connection, since the built-in timer refuses to connect when
    // the Time Manager version is missing or too low.
    DisconnectTimer();
    gestalt_test::ResetGestaltTable();
    // Leave the clock with the built-in timer for the next test.
    ConnectTimer("Macintosh");
    // Disconnecting leaves the built-in clock bound, so later reads do not go to a fake's
    // procedure.
    DisconnectTimer();
    ExperimentTest::TearDown();
  }

  static std::string Name() {
    char buf[32];
    return GetTimerName(buf);
  }
};

TEST_F(TimerTest, TheBuiltInClockCountsFromItsStartOnTheVirtualCounter) {
  ConnectTimer("Macintosh");
  ASSERT_EQ(theTimerID, SInt32('mSec'));
  EXPECT_EQ(Name(), "Macintosh");
  EXPECT_EQ(theTimer.resolution, 1000);
  EXPECT_EQ(theTimer.millisecs, nullptr);
  EXPECT_EQ(messages.count(), 0u);

  theTimer.start();
  EXPECT_EQ(GetMillisecs(), 0u);
  clock_test::AdvanceMicroseconds(1500);
  EXPECT_EQ(GetMillisecs(), 1u) << "whole milliseconds, truncated";
  SetMillisecs(5000);
  EXPECT_EQ(GetMillisecs(), 5000u);
  clock_test::AdvanceMicroseconds(250 * kMs);
  EXPECT_EQ(GetMillisecs(), 5250u);
  theTimer.stop();
  clock_test::AdvanceMicroseconds(10 * kMs);
  EXPECT_EQ(GetMillisecs(), 5260u) << "stopping does not freeze the clock";

  theTimer.start();
  // 4294967301 is 2^32 + 5, and the start just before put the clock at 0, so the low 32 bits read
  // 5.
  clock_test::AdvanceMicroseconds(4294967301ULL * kMs);
  EXPECT_EQ(GetMillisecs(), 5u) << "the clock wraps in its low 32 bits";

  DisconnectTimer();
  EXPECT_EQ(theTimerID, kQORXFirstTaker);
  clock_test::AdvanceMicroseconds(3 * kMs);
  EXPECT_EQ(GetMillisecs(), 8u) << "the last timer's clock stays bound";
}

TEST_F(TimerTest, OtherThreadsReadTheClockAsTheMainThreadSetsIt) {
  ConnectTimer("Macintosh");
  std::atomic<bool> done{false};
  std::atomic<int> odd{0};
  std::thread reader([&] {
    while (!done.load()) {
      // The clock runs on while the main thread is away, so a reading may
      // pass a setting a little; a torn one would be far from both.
      const UInt32 ms = GetMillisecs();
      // Unsigned differences make each test a range check: 1000 to 1099 passes the first and 5000
      // to 5099 the second, while a reading below the base wraps to a huge number. A reading
      // counts as odd when it lies outside both ranges.
      if (ms - 1000u >= 100u && ms - 5000u >= 100u) odd.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) SetMillisecs(i % 2 ? 5000 : 1000);
  // Set before the join, because the reader loops until it sees the flag.
  done.store(true);
  reader.join();
  EXPECT_EQ(odd.load(), 0) << "every reading follows one of the clocks set";
}

TEST_F(TimerTest, WaitTilLandsOnItsDeadline) {
  ConnectTimer("Macintosh");
  theTimer.start();
  // Starts the wait inside a millisecond, so that a wait counted in whole milliseconds from now
  // would overshoot the deadline by 700 us.
  clock_test::AdvanceMicroseconds(700);
  const UInt64 before = MicrosecondsNow();
  WaitTil(0);
  EXPECT_EQ(MicrosecondsNow(), before) << "a time already reached returns at once";

  WaitTil(250);
  EXPECT_EQ(GetMillisecs(), 250u);
  // before - 700 is the moment the clock started. The wait therefore covers 249,300 us, not
  // 250,000.
  EXPECT_EQ(MicrosecondsNow(), before - 700 + 250 * kMs) << "exactly at the deadline";

  // Across the 32-bit wrap a later time is still ahead.
  SetMillisecs(0xFFFFFFF0u);
  // 0xFFFFFFF0 lies 16 ms before the wrap, so 5 is 21 ms ahead although it is the smaller number.
  WaitTil(5);
  EXPECT_EQ(GetMillisecs(), 5u);
}

TEST_F(TimerTest, ATimerWithoutClockProceduresIsReadThroughItsCounter) {
  // On the heap so that it can be freed below while the clock is still in use.
  auto counter = std::make_unique<UInt32>(1234);
  CounterTimer::counter = counter.get();
  ConnectTimer("Counter");
  EXPECT_EQ(theTimerID, SInt32('CNTR'));
  EXPECT_EQ(theTimer.resolution, 7);
  EXPECT_EQ(GetMillisecs(), 1234u);
  *counter = 1300;
  EXPECT_EQ(GetMillisecs(), 1300u);
  // With no 'Tset' row the setting is written straight into the timer's counter.
  SetMillisecs(77);
  EXPECT_EQ(*counter, 77u);

  // The counter may go with its timer; the clock keeps its last value.
  DisconnectTimer();
  // Must follow the disconnection. From here on a read through the old pointer would touch freed
  // memory, so the 77 has to come from a value the clock took over.
  counter.reset();
  EXPECT_EQ(GetMillisecs(), 77u);
}

TEST_F(TimerTest, AnEventStampIsTimedOnTheBuiltInClockAndByThePollOnOthers) {
  ConnectTimer("Macintosh");
  theTimer.start();
  const UInt64 origin = MicrosecondsNow();
  clock_test::AdvanceMicroseconds(1'250 * kMs);
  struct Case {
    SInt64 stamp;  // from the start; 0 is no stamp
    // Stamps are cut to whole milliseconds, 1,234,567 us giving 1234. One from 5 ms before the
    // start gives -5, which is 0xFFFFFFFB in 32 bits.
    UInt32 clock;
  } cases[] = {{1'234'567, 1234}, {999, 0}, {1'250'000, 1250}, {0, 77}, {-5'000, 0xFFFFFFFBu}};
  for (const Case& c : cases) {
    // A zero is passed on as it is, without the origin, since it means no stamp and must yield the
    // fallback of 77.
    const UInt64 micros = c.stamp ? origin + static_cast<UInt64>(c.stamp) : 0;
    EXPECT_EQ(ClockAtMicroseconds(micros, 77), c.clock) << c.stamp;
  }
  DisconnectTimer();

  // Neither timer's clock is known to run on the counter that stamps are taken from, so both give
  // the poll time. This holds even for the reader, whose 'Tget' happens to follow it.
  for (const char* other : {"Reader", "Counter"}) {
    auto counter = std::make_unique<UInt32>(0);
    CounterTimer::counter = counter.get();
    ConnectTimer(other);
    EXPECT_EQ(ClockAtMicroseconds(origin + 1'234'567, 77), 77u) << other << ": not on the counter";
    DisconnectTimer();
  }
}

TEST_F(TimerTest, WaitTilOfAPastTimeReadsTheClockOnce) {
  ConnectTimer("Reader");
  const UInt32 now = GetMillisecs();
  // Cleared after the reading above, which went through 'Tget' and was counted as well.
  ReadCountingTimer::reads = 0;
  WaitTil(now - 3);
  EXPECT_EQ(ReadCountingTimer::reads, 1);
  WaitTil(now + 40);
  EXPECT_GE(GetMillisecs(), now + 40) << "a clock of its own is waited for too";
  EXPECT_LE(GetMillisecs(), now + 41);
}

TEST_F(TimerTest, TheDefaultTimerIsOfferedWhenNoneIsNamed) {
  ConnectTimer(nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, ConstantString(TIMR_MGR_MESSAGES, TMTW, "?"));
  EXPECT_EQ(messages.last().icon, 1);
  EXPECT_EQ(messages.last().text, ConstantString(TIMR_MGR_MESSAGES, TMNTS, "?"));
  EXPECT_EQ(Name(), "Macintosh") << "OK connects the default";
}

TEST_F(TimerTest, CancelIsTheDefaultAnswerWhenNoTimerIsNamed) {
  const MsgPrintHook capture = MsgPrintStartHook;
  MsgPrintStartHook = nullptr;  // the alert itself
  // Static because the hook is a plain function pointer and its lambda can capture nothing.
  static AlertView seen;
  seen = {};
  // Copies what the alert shows and returns the item unchanged, so the answer is still the one the
  // typed key chose.
  MsgPrintDebuggingHook = [](DialogPtr d, short item) -> short {
    seen = ReadAlert(d);
    return item;
  };
  // Return presses the default button. It is queued first because the alert inside ConnectTimer
  // waits for input.
  ASSERT_TRUE(input->TypeString("\r", 0, Soon(10)));
  EXPECT_FALSE(Completes([] { ConnectTimer(nullptr); }));
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.defaultItem, kMsgItemCancel);
  EXPECT_EQ(VisibleButtons(seen), (std::vector<short>{kMsgItemOK, kMsgItemCancel}));
  EXPECT_EQ(theTimerID, kQORXFirstTaker);

  // A warning the safety level hides goes on with the default timer.
  options.safetyLevel = 2;
  seen = {};
  // No key is queued this time: a hidden warning must not wait for an answer.
  EXPECT_TRUE(Completes([] { ConnectTimer(nullptr); }));
  EXPECT_FALSE(seen.seen);
  EXPECT_EQ(Name(), "Macintosh");
  MsgPrintStartHook = capture;
}

TEST_F(TimerTest, AMissingTimerFallsBackToTheDefaultOrCancels) {
  ConnectTimer("Nowhere");
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().icon, 7);
  EXPECT_EQ(messages.last().header, ConstantString(TIMR_MGR_MESSAGES, TMTW, "?"));
  char expected[256];
  std::snprintf(expected, sizeof expected, ConstantString(TIMR_MGR_MESSAGES, TMTNFMD, "?"), "Nowhere");
  EXPECT_EQ(messages.last().text, expected);
  EXPECT_EQ(Name(), "Macintosh");
  DisconnectTimer();

  // With the default gone too there is nothing to connect.
  char*& slot = constantStrings[TIMR_MGR_MESSAGES][TMDTN];
  char* saved = slot;
  char gone[] = "Gone";
  slot = gone;
  messages.clear();
  EXPECT_FALSE(Completes([] { ConnectTimer("Nowhere"); }));
  // Put back before the assertions, because a failing ASSERT leaves the test at once and the table
  // would keep pointing at a local array.
  slot = saved;
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().icon, 0);
  EXPECT_EQ(messages.last().header, ConstantString(TIMR_MGR_MESSAGES, TMTE, "?"));
  EXPECT_NE(messages.last().text.find("Nowhere"), std::string::npos);
  EXPECT_EQ(theTimerID, kQORXFirstTaker);
}

TEST_F(TimerTest, AModuleThatIsNoTimerIsNeverCalled) {
  // The broken module has a working 'Tcon' row and lacks just 'Tstp'. A connect count of 0 thus
  // shows that the whole table is checked before its first procedure is called.
  UInt32 counter = 0;
  CounterTimer::counter = &counter;
  ConnectTimer("Broken");
  ASSERT_EQ(messages.count(), 1u);
  // rfind from position 0 compares the beginning of the text, leaving the rest open.
  EXPECT_EQ(messages.last().text.rfind("FillInFunctionList(theTimerID,(long*)&theTimer,NUM_TIMR_MSGS)", 0), 0u);
  EXPECT_EQ(CounterTimer::connects, 0);
  EXPECT_EQ(theTimerID, kQORXFirstTaker);
  EXPECT_EQ(IsQORXSecured('BRKN'), 0);
  DisconnectTimer();
  EXPECT_EQ(CounterTimer::connects, 0);
}

TEST_F(TimerTest, TheBuiltInTimerNeedsTheExtendedTimeManager) {
  struct Case {
    void (*arrange)();
    const char* text;
  };
  const Case cases[] = {
      {[] { DeleteGestaltValue(gestaltTimeMgrVersion); },
       "Unable to determine if Extended Time Manager is available.{MT1}"},
      {[] { SetGestaltValue(gestaltTimeMgrVersion, 2); }, "The Extended Time Manager is unavailable in this system.{MT1}"},
  };
  for (const Case& c : cases) {
    messages.clear();
    c.arrange();
    EXPECT_FALSE(Completes([] { ConnectTimer("Macintosh"); })) << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().header, "Macintosh Millisecond Timer");
    EXPECT_EQ(messages.last().icon, 0);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(timerConnected, 0);
    EXPECT_EQ(theTimerID, kQORXFirstTaker);
    EXPECT_EQ(IsQORXSecured('mSec'), 0) << "the cancel released the timer";
    // Restores the version so that the next case, and the connection in TearDown, start from a
    // full table.
    gestalt_test::ResetGestaltTable();
  }
}

TEST_F(TimerTest, ACancelDuringConnectionReleasesTheDefaultsAndTheTimer) {
  // Statics again, as the procedures below cannot capture. The marker matters by its address
  // alone, which is followed from the builder to the timer and back.
  static Ptr released = nullptr;
  static char marker[4];
  released = nullptr;
  Module(3).rows = builder_test::SlotRows();
  // Positions 13 and 9 must be the ones SlotRows gives these two codes; otherwise the table would
  // lose some other row.
  Module(3).rows[13] = {'BS4D', P(+[]() -> Ptr { return marker; })};
  Module(3).rows[9] = {'BDWS', P(+[](ZYMList list) { released = reinterpret_cast<Ptr>(list); })};
  Module(3).handles = {'BINT'};
  qorx_test::AddTestingQORX("Original(ORIG)", ModuleMain<3>);
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  // The builder has to be running before the timer connects, because the defaults passed to 'Tcon'
  // come from it.
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);

  UInt32 counter = 0;
  CounterTimer::counter = &counter;
  // Cancels from inside 'Tcon', after the defaults were recorded but before the timer has
  // returned, so ConnectTimer has to clean up a half-made connection.
  CounterTimer::duringConnect = [] { MsgPrint("Timer", 0, "stop", ALLOW_CANCEL | CANCEL_DEFAULT, nullptr); };
  EXPECT_FALSE(Completes([] { ConnectTimer("Counter"); }));
  EXPECT_EQ(CounterTimer::defaultsSeen, marker) << "the builder's defaults reach the timer";
  EXPECT_EQ(released, marker);
  EXPECT_EQ(IsQORXSecured('CNTR'), 0);
  EXPECT_EQ(theTimerID, kQORXFirstTaker);
}

// The real counter: the clock follows the monotonic clock and a wait is
// never early. Milliseconds from clock_gettime are compared directly.
SInt64 MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<SInt64>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

TEST_F(TimerTest, OnTheRealCounterTheClockFollowsTheMonotonicClock) {
  // Switched before the start, so that the clock's origin is taken from the real counter.
  clock_test::UseRealClock();
  ConnectTimer("Macintosh");
  // Each reading is bracketed by monotonic readings, so a thread switch
  // between two reads widens the bounds instead of failing the test.
  const SInt64 originNoEarlier = MonotonicMicros();
  theTimer.start();
  const SInt64 originNoLater = MonotonicMicros();
  int outside = 0;
  for (SInt64 now = originNoEarlier; now - originNoEarlier < 200 * 1000;) {
    const SInt64 before = MonotonicMicros();
    const auto ms = static_cast<SInt64>(GetMillisecs());
    now = MonotonicMicros();
    // The lower bound pairs the latest origin with the earlier reading, the upper bound the
    // reverse, and 1 ms on both sides allows for truncation. With the origin between 0 and 40 us
    // and readings at 5,030 and 5,060 us, values from 3 to 6 pass.
    if (ms < (before - originNoLater) / 1000 - 1 || ms > (now - originNoEarlier) / 1000 + 1) ++outside;
  }
  EXPECT_EQ(outside, 0) << "readings more than 1 ms off the monotonic clock";

  // A step of 0 covers a deadline that is already reached.
  for (UInt32 step : {0u, 1u, 3u, 7u, 20u}) {
    // The target counts from the reading the wait is measured from, so a
    // millisecond ticking between two readings cannot make it lie behind.
    const SInt64 started = MonotonicMicros();
    const UInt32 startedMs = GetMillisecs();
    const UInt32 target = startedMs + step;
    WaitTil(target);
    EXPECT_GE(GetMillisecs(), target) << step;
    // startedMs is truncated, so the wait may be up to 1 ms shorter than the step. Started at 10.9
    // ms, a step of 3 aims at 13 and ends after 2.1 ms; the added 1000 us makes up for that.
    EXPECT_GE(MonotonicMicros() - started + 1000, static_cast<SInt64>(target - startedMs) * 1000) << step;
  }
}

}  // namespace
