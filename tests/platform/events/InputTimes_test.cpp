// Input times on the virtual clock: events and the key and mouse state
// carry the microsecond their input was given for, and the clock stops
// exactly there.
#include <gtest/gtest.h>

#include <cstring>

#include "EventsTestSupport.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/time/Clock.h"

namespace {

using InputTimesTest = EventsTest;

// The arrays arrive here as pointers, so the length has to come from the type: sizeof(a) would be
// the size of a pointer and compare just part of the map.
bool SameMap(const KeyMap a, const KeyMap b) { return std::memcmp(a, b, sizeof(KeyMap)) == 0; }

TEST_F(InputTimesTest, KeyGivenAtAMicrosecondArrivesWithIt) {
  InputDriver driver;
  // Inputs are placed relative to this reading, so the test does not depend on where the virtual
  // clock stands when it begins.
  const UInt64 origin = MicrosecondsNow();
  const UInt64 at = origin + 1'234'567;
  driver.KeyDownAtMicros(0, at);
  KeyMap keys;

  clock_test::AdvanceMicroseconds(1'234'566);
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 0)) << "a microsecond early";
  // 1,234,566 + 15,434 = 1,250,000, which is 15,433 microseconds after the press. The gap is
  // deliberate: a stamp taken from the time of the look would differ from the time given.
  clock_test::AdvanceMicroseconds(15'434);  // the poll at 1,250 ms
  GetKeys(keys);
  EXPECT_TRUE(IsKeyDownInMap(keys, 0));
  EXPECT_EQ(KeyTransitionMicros(0), at);

  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.whenMicros, at) << "the time given, not the poll's";
  EXPECT_EQ((e.message & keyCodeMask) >> 8, 0u);
  // The tick stamp is derived from the same given microsecond, so both stamps in the record
  // describe one instant.
  EXPECT_EQ(e.when, TicksAtMicroseconds(at));
}

TEST_F(InputTimesTest, ButtonGivenAtAMicrosecondArrivesWithIt) {
  InputDriver driver;
  SetEventMask(everyEvent);
  const UInt64 origin = MicrosecondsNow();
  driver.MouseDownAtMicros({30, 40}, origin + 2'000'500);
  driver.MoveMouseAtMicros({31, 44}, origin + 2'005'000);
  driver.MouseUpAtMicros({31, 44}, origin + 2'009'000);

  // One advance passes all three inputs at once (the last is at 2,009,000), so each must carry its
  // own time; a stamp made on arrival would give them the same one.
  clock_test::AdvanceMicroseconds(2'016'000);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(e.whenMicros, origin + 2'000'500);
  EXPECT_EQ(e.where, (Point{30, 40}));
  ASSERT_TRUE(GetNextEvent(mUpMask, &e));
  EXPECT_EQ(e.whenMicros, origin + 2'009'000);
  EXPECT_FALSE(Button());
  EXPECT_EQ(ButtonChangeMicros(), origin + 2'009'000);
  EXPECT_EQ(MouseMoveMicros(), origin + 2'005'000) << "the release did not move the mouse";
}

// Four kinds of key history are compared after a single advance: pressed and released, pressed and
// held, held as a modifier, and never touched. The times must come from each key's last change and
// not from the sample at 1,000.
TEST_F(InputTimesTest, StateKeepsTheTimeOfEachChange) {
  InputDriver driver;
  const UInt64 origin = MicrosecondsNow();
  driver.KeyDownAtMicros(0, origin + 100);
  driver.KeyDownAtMicros(1, origin + 250, shiftKey);
  driver.KeyUpAtMicros(0, origin + 400);
  driver.MouseDownAtMicros({5, 6}, origin + 500);
  driver.MoveMouseAtMicros({5, 6}, origin + 700);  // where it already is: no move
  clock_test::AdvanceMicroseconds(1000);
  KeyMap keys;
  GetKeys(keys);

  // Key 0 went down at 100 and up at 400, so the later time stands. Key 56 is the Shift key,
  // pressed by the driver along with key 1 and so sharing its 250. Key 2 never changed and answers
  // 0.
  struct {
    UInt8 code;
    bool down;
    UInt64 micros;
  } cases[] = {{0, false, origin + 400}, {1, true, origin + 250}, {56, true, origin + 250}, {2, false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsKeyDownInMap(keys, c.code), c.down) << int{c.code};
    EXPECT_EQ(KeyTransitionMicros(c.code), c.micros) << int{c.code};
  }
  EXPECT_TRUE(Button());
  EXPECT_EQ(ButtonChangeMicros(), origin + 500);
  // The press at {5, 6} moved the pointer there, so it counts as a move at 500. The request at 700
  // names the same point and must leave that time alone.
  EXPECT_EQ(MouseMoveMicros(), origin + 500) << "pressed at a new point";

  // Zero stands for "no change recorded", so a reset must clear the times along with the states,
  // or old input would look like a change.
  ResetEventState();
  EXPECT_EQ(KeyTransitionMicros(1), 0u);
  EXPECT_EQ(ButtonChangeMicros(), 0u);
  EXPECT_EQ(MouseMoveMicros(), 0u);
}

TEST_F(InputTimesTest, PressAndReleaseBetweenSamplesLeaveTheMapButBothEventsQueue) {
  InputDriver driver;
  SetEventMask(everyEvent);
  const UInt64 origin = MicrosecondsNow();
  KeyMap before;
  GetKeys(before);
  driver.KeyDownAtMicros(3, origin + 1'000);
  driver.KeyUpAtMicros(3, origin + 5'000);
  clock_test::AdvanceMicroseconds(16'667);
  KeyMap after;
  GetKeys(after);
  EXPECT_TRUE(SameMap(before, after));
  // The map looks untouched, but the transition time still moves to the release. Comparing times
  // is how a caller can notice a tap that two plain samples miss.
  EXPECT_EQ(KeyTransitionMicros(3), origin + 5'000);

  EventRecord e;
  // Both kinds are asked for in one mask, so the queue decides which comes first. The press at
  // 1,000 must be handed out before the release at 5,000.
  ASSERT_TRUE(GetNextEvent(keyDownMask | keyUpMask, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(e.whenMicros, origin + 1'000);
  ASSERT_TRUE(GetNextEvent(keyDownMask | keyUpMask, &e));
  EXPECT_EQ(e.what, keyUp);
  EXPECT_EQ(e.whenMicros, origin + 5'000);
}

// A reader that polls sees a tap made between its looks once, each reader
// on its own; its first look takes nothing from before it.
TEST_F(InputTimesTest, ATapBetweenLooksShowsDownOnceToEachReader) {
  InputDriver driver;
  const UInt64 origin = MicrosecondsNow();
  driver.KeyDownAtMicros(4, origin + 100);
  driver.KeyUpAtMicros(4, origin + 200);
  clock_test::AdvanceMicroseconds(1'000);
  // The marks hold what one reader has already seen. They belong to the caller and must be passed
  // again on each look; a fresh set makes the next look a first look.
  KeyPressMarks first, second;
  KeyMap keys;
  GetKeysSince(keys, &first);
  EXPECT_FALSE(IsKeyDownInMap(keys, 4)) << "a tap before the first look is not the reader's";
  // The second reader takes its first look here too, so both have a baseline that is older than
  // the taps given below.
  GetKeysSince(keys, &second);

  driver.KeyDownAtMicros(3, origin + 2'000);
  driver.KeyUpAtMicros(3, origin + 2'010);
  driver.KeyDownAtMicros(5, origin + 2'020);  // held
  clock_test::AdvanceMicroseconds(16'667);
  // A plain GetKeys uses no marks, and it must not use up the tap: both readers still find it
  // afterwards.
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 3)) << "the map itself shows the keys down now";
  // Each reader looks twice. The first look reports key 3 although it is up again, the second does
  // not. Since the second reader still gets the tap after the first has consumed it, the marks are
  // proved to be separate.
  for (KeyPressMarks* reader : {&first, &second}) {
    GetKeysSince(keys, reader);
    EXPECT_TRUE(IsKeyDownInMap(keys, 3)) << "the tap";
    EXPECT_TRUE(IsKeyDownInMap(keys, 5));
    GetKeysSince(keys, reader);
    EXPECT_FALSE(IsKeyDownInMap(keys, 3)) << "counted once";
    EXPECT_TRUE(IsKeyDownInMap(keys, 5)) << "still held";
  }
  // The press time and the transition time part after a tap: the press stays at 2,000 while the
  // last change is the release at 2,010.
  EXPECT_EQ(KeyPressMicros(3), origin + 2'000);
  EXPECT_EQ(KeyTransitionMicros(3), origin + 2'010);
}

TEST_F(InputTimesTest, WaitsStopAtTheMicrosecondOfInputBetweenTicks) {
  InputDriver driver;
  const UInt64 origin = MicrosecondsNow();
  driver.KeyDownAtMicros(0, origin + 20'001);
  EventRecord e;
  // The wait may last 60 ticks, but it must end at the input, with the clock on that exact
  // microsecond. Moving the clock in whole ticks would overshoot 20,001.
  ASSERT_TRUE(WaitNextEvent(keyDownMask, &e, 60, nullptr));
  EXPECT_EQ(MicrosecondsNow(), origin + 20'001);
  EXPECT_EQ(e.whenMicros, origin + 20'001);

  // A tracking loop reaches a release given between ticks, and ends there.
  driver.MouseDownAtMicros({1, 1}, origin + 30'000);
  driver.MouseUpAtMicros({1, 1}, origin + 58'333);
  ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 60, nullptr));
  // WaitMouseUp itself moves the virtual clock on, as nothing else in the loop does. The cap turns
  // a release that is never reached into a failed check instead of an endless loop.
  int turns = 0;
  while (WaitMouseUp() && turns < 100) ++turns;
  EXPECT_LT(turns, 100) << "the release was never reached";
  EXPECT_EQ(MicrosecondsNow(), origin + 58'333);
}

TEST_F(InputTimesTest, TickInputAndPostedEventsAreStampedOnTheCounter) {
  InputDriver driver;
  const UInt32 start = TickCount();
  driver.KeyDown(0, 0, start + 10);
  clock_test::AdvanceToTick(start + 10);
  // Read directly after arriving at the tick, this is the microsecond at which it starts. The
  // 5,000 that follow separate the time of the input from the time the event is fetched.
  const UInt64 tickStart = MicrosecondsNow();
  clock_test::AdvanceMicroseconds(5'000);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.when, start + 10);
  EXPECT_EQ(e.whenMicros, tickStart) << "input given at a tick happens as the tick starts";

  clock_test::AdvanceMicroseconds(7);
  PostEvent(diskEvt, 1);
  ASSERT_TRUE(GetNextEvent(diskMask, &e));
  // The clock does not move between posting and fetching, so the present time is also the time of
  // posting.
  EXPECT_EQ(e.whenMicros, MicrosecondsNow());
  EXPECT_EQ(e.when, TickCount());
  // The queue is empty by now, so the call answers false, yet it still fills in the record's time.
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.whenMicros, MicrosecondsNow()) << "a null event tells the time now";
}

TEST_F(InputTimesTest, CapsLockStaysDownWhileLocked) {
  InputDriver driver;
  const UInt32 start = TickCount();
  // The first press locks and its release changes nothing; the second press unlocks. The samples
  // fall on both presses and after both releases: down at +1 and +3, up at +5 and +7.
  driver.KeyDown(kVKCapsLock, 0, start + 1);
  driver.KeyUp(kVKCapsLock, start + 2);
  driver.KeyDown(kVKCapsLock, 0, start + 5);
  driver.KeyUp(kVKCapsLock, start + 6);
  struct {
    UInt32 tick;
    bool down;
  } samples[] = {{start + 1, true}, {start + 3, true}, {start + 5, false}, {start + 7, false}};
  for (const auto& s : samples) {
    clock_test::AdvanceToTick(s.tick);
    KeyMap keys;
    GetKeys(keys);
    EXPECT_EQ(IsKeyDownInMap(keys, kVKCapsLock), s.down) << s.tick - start;
    EXPECT_EQ((GetCurrentKeyModifiers() & alphaLock) != 0, s.down) << s.tick - start;
  }
  // A locked Caps Lock outlasts a press that held it as a modifier.
  driver.KeyDown(kVKCapsLock);
  // The lock was off after the samples, so the single press above turned it on. PressKey then
  // presses and releases with alphaLock as its modifier, and letting go must not unlock the key.
  driver.PressKey(0, alphaLock);
  EXPECT_TRUE(GetCurrentKeyModifiers() & alphaLock);
}

TEST_F(InputTimesTest, HeldKeyIsOneTransition) {
  InputDriver driver;
  const UInt64 origin = MicrosecondsNow();
  driver.KeyDownAtMicros(0, origin + 10);
  for (int sample = 0; sample < 5; ++sample) {
    clock_test::AdvanceTicks(1);
    KeyMap keys;
    GetKeys(keys);
    EXPECT_TRUE(IsKeyDownInMap(keys, 0));
    EXPECT_EQ(KeyTransitionMicros(0), origin + 10);
  }
  // No event is fetched in this test, so the queue length counts everything the held key produced
  // over five ticks.
  EXPECT_EQ(EventQueueLength(), 1) << "no repeats";
}

TEST_F(InputTimesTest, CaretAndDoubleClickTimesAreSettableUntilReset) {
  EXPECT_EQ(GetCaretTime(), 32u);
  EXPECT_EQ(GetDblTime(), 30u);
  events_test::SetCaretTime(5);
  events_test::SetDblTime(90);
  EXPECT_EQ(GetCaretTime(), 5u);
  EXPECT_EQ(GetDblTime(), 90u);
  // The settings are shared event state, so the reset is also what keeps one test's values from
  // reaching the next.
  ResetEventState();
  EXPECT_EQ(GetCaretTime(), 32u) << "a reset gives the defaults back";
  EXPECT_EQ(GetDblTime(), 30u);
}

}  // namespace
