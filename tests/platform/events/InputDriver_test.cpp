/*
 * Scripts keyboard and mouse input through InputDriver and checks what a program then sees in the
 * key map, the button, the mouse position, the modifiers and the event queue. Input given a tick
 * stays pending until the virtual clock reaches it, while input given without one takes effect at
 * once. Calls that wait move the clock themselves, so a scheduled script plays out inside
 * WaitNextEvent or WaitMouseUp. The driver also holds keys and the button down, and its destructor
 * lets them go.
 */
#include "platform/events/InputDriver.h"

#include <gtest/gtest.h>

#include <string>

#include "EventsTestSupport.h"
#include "platform/events/KeyLayout.h"
#include "platform/graphics/port/Port.h"

namespace {

using InputDriverTest = EventsTest;

TEST_F(InputDriverTest, InputArrivesWhenTheClockReachesItsTick) {
  InputDriver driver;
  UInt32 start = TickCount();
  driver.KeyDown(0, 0, start + 10);
  KeyMap keys;
  EventRecord e;
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 0));
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));

  // Nine ticks stop one short of the key's time and the tenth reaches it, which pins the arrival
  // to the exact tick.
  clock_test::AdvanceTicks(9);
  EXPECT_FALSE(EventAvail(everyEvent, &e));
  clock_test::AdvanceTicks(1);
  GetKeys(keys);
  EXPECT_TRUE(IsKeyDownInMap(keys, 0));
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.when, start + 10);
  // The message holds the key code above the low byte and the character in it. Key code 0 adds
  // nothing, so the whole message equals 'a'.
  EXPECT_EQ(e.message, static_cast<UInt32>('a'));
  EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(InputDriverTest, TypedStringArrivesInOrderWithShiftForCapitals) {
  InputDriver driver;
  SetEventMask(everyEvent);  // see the releases too
  ASSERT_TRUE(driver.TypeString("Hi!\r", 0, 0, 2));
  std::string typed;
  std::string kinds;
  EventRecord e;
  // The loop ends when 30 ticks pass without a key event. That is well over the spacing of 2 given
  // to TypeString, so it cannot stop in the middle of the string.
  while (WaitNextEvent(keyDownMask | keyUpMask, &e, 30, nullptr)) {
    kinds += e.what == keyDown ? 'd' : 'u';
    if (e.what == keyDown) {
      typed += static_cast<char>(e.message & charCodeMask);
      // 'H' is key code 4, so its whole message is 0x0448; '!' is known by its character alone.
      // Both need Shift, while 'i' and the return must come without it.
      bool capital = e.message == ((4u << 8) | 'H') || (e.message & charCodeMask) == '!';
      EXPECT_EQ((e.modifiers & shiftKey) != 0, capital) << typed;
    }
  }
  EXPECT_EQ(typed, "Hi!\r");
  EXPECT_EQ(kinds, "dudududu");
  KeyMap keys;
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 56)) << "Shift went up with the capital";

  EXPECT_FALSE(driver.TypeString("ok\xA5", 0, 0, 0)) << "a bullet has no key";
  EXPECT_EQ(driver.Pending(), 0u) << "nothing of a refused string is typed";
}

// Both presses hold Command, so the release of key 0 must leave it down for key 1. A driver that
// kept a plain flag for each modifier, and not a count, would fail the first check.
TEST_F(InputDriverTest, ModifiersHeldByTwoPressesStayDownUntilBothGo) {
  InputDriver driver;
  driver.KeyDown(0, cmdKey);
  driver.KeyDown(1, cmdKey);
  driver.KeyUp(0);
  EXPECT_TRUE(GetCurrentKeyModifiers() & cmdKey);
  driver.KeyUp(1);
  EXPECT_FALSE(GetCurrentKeyModifiers() & cmdKey);
}

TEST_F(InputDriverTest, ClickCarriesPositionButtonAndModifiers) {
  InputDriver driver;
  SetEventMask(everyEvent);
  UInt32 start = TickCount();
  // The button goes down at start + 2 and is held for 3 ticks, so it comes up at start + 5. Shift
  // is let go only after that, which is why the mouse-up still carries it.
  driver.Click({100, 200}, shiftKey, start + 2, 3);
  EventRecord e;
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 10, nullptr));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where, (Point{100, 200}));
  EXPECT_EQ(e.modifiers, shiftKey) << "button down: btnState clear";
  EXPECT_TRUE(Button());
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 10, nullptr));
  EXPECT_EQ(e.what, mouseUp);
  EXPECT_EQ(e.when, start + 5);
  EXPECT_EQ(e.modifiers, shiftKey | btnState);
  EXPECT_FALSE(Button());
  EXPECT_EQ(GetCurrentKeyModifiers(), 0);
}

TEST_F(InputDriverTest, TrackingLoopFollowsScheduledMovesToTheRelease) {
  InputDriver driver;
  UInt32 start = TickCount();
  driver.MouseDown({10, 10});
  driver.MoveMouse({20, 15}, start + 5);
  driver.MoveMouse({30, 20}, start + 9);
  driver.MouseUp({40, 25}, start + 12);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  std::vector<Point> seen;
  // Each true result stands for one scheduled move, so the loop sees the mouse at start + 5 and
  // start + 9. The release at start + 12 gives false, and its point is therefore not in seen.
  while (WaitMouseUp()) {
    Point p;
    GetMouse(&p);
    seen.push_back(p);
  }
  EXPECT_EQ(seen, (std::vector<Point>{{20, 15}, {30, 20}}));
  EXPECT_EQ(TickCount(), start + 12);
  EXPECT_FALSE(EventAvail(mUpMask, &e)) << "WaitMouseUp takes the mouse-up";
  Point p;
  GetMouse(&p);
  EXPECT_EQ(p, (Point{40, 25}));
}

TEST_F(InputDriverTest, GetMouseAnswersInTheCurrentPort) {
  InitGraf(&qd.thePort);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  GrafPort port{};
  OpenPort(&port);  // current from here
  MovePortTo(30, 20);
  InputDriver driver;
  driver.MoveMouse({50, 70});
  Point p;
  GetMouse(&p);
  // MovePortTo takes h before v, while a Point holds v first: 50 - 20 gives 30 down and 70 - 30
  // gives 40 across.
  EXPECT_EQ(p, (Point{30, 40})) << "20 down and 30 right of the port's origin";
  EventRecord e;
  GetNextEvent(everyEvent, &e);
  EXPECT_EQ(e.where, (Point{50, 70})) << "events stay global";
  SetPort(nullptr);
  GetMouse(&p);
  EXPECT_EQ(p, (Point{50, 70})) << "no port: global";
  // The former port is made current again before the local one is closed and goes out of scope, so
  // thePort is not left pointing at it.
  SetPort(saved);
  ClosePort(&port);
}

TEST_F(InputDriverTest, StillDownIsFalseWhileAMouseUpWaits) {
  InputDriver driver;
  driver.MouseDown({1, 1});
  driver.MouseUp({1, 1});
  driver.MouseDown({2, 2});  // down again, the up still queued
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(Button());
  // Button tells the present state, which is down again. StillDown asks whether the first press
  // still lasts, and the queued mouse-up says that it does not.
  EXPECT_FALSE(StillDown());
  EXPECT_TRUE(EventAvail(mUpMask, &e)) << "StillDown only looks";
}

TEST_F(InputDriverTest, InputWaitsForRoomInAFullQueue) {
  for (int i = 0; i < kEventQueueCapacity; ++i) PostEvent(diskEvt, 0);
  InputDriver driver;
  driver.PressKey(kVKPeriod);
  EventRecord e;
  EXPECT_TRUE(OSEventAvail(diskMask, &e));
  // The press is a key-down and a key-up, and both wait in the driver. Unlike a posted event,
  // scripted input does not push the oldest event out of a full queue.
  EXPECT_EQ(driver.Pending(), 2u);
  // The key is already due but cannot be delivered, so the sleep must run to its end instead of
  // trying again at the same tick for ever.
  EXPECT_FALSE(WaitNextEvent(keyDownMask, &e, 5, nullptr)) << "a full queue must not make the sleep spin";
  FlushEvents(diskMask, 0);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, static_cast<UInt32>('.'));
}

TEST_F(InputDriverTest, GoingAwayReleasesWhatItHeld) {
  {
    // The inner block ends the driver's life while Shift and the button are down, so the checks
    // after it see what its destructor did.
    InputDriver driver;
    driver.HoldKey(56);
    driver.MouseDown({5, 5});
    EXPECT_TRUE(Button());
  }
  KeyMap keys;
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 56));
  EXPECT_FALSE(Button());
}

}  // namespace
