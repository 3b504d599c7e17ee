#include <gtest/gtest.h>

#include <vector>

#include "EventsTestSupport.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/time/Clock.h"

namespace {

using EventQueueTest = EventsTest;

TEST_F(EventQueueTest, MasksPickEventsInQueueOrder) {
  ASSERT_EQ(PostEvent(keyDown, 1), noErr);
  ASSERT_EQ(PostEvent(mouseDown, 2), noErr);
  ASSERT_EQ(PostEvent(keyDown, 3), noErr);
  ASSERT_EQ(PostEvent(kHighLevelEvent, 4), noErr);

  EventRecord e;
  // The mask reaches past the key-down in front and takes message 2 from the middle, then 4 from
  // the end. What is left, 1 and 3, still comes in the order posted.
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.message, 2u);
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(e.message, 4u);
  ASSERT_TRUE(EventAvail(everyEvent, &e));  // a look takes nothing
  EXPECT_EQ(e.message, 1u);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.message, 1u);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.message, 3u);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  // A call that finds nothing still fills the record, with a null event.
  EXPECT_EQ(e.what, nullEvent);
}

// The bit is 1 << what for the low kinds: mouseDown is 1 and gives 0x0002, osEvt is 15 and gives
// 0x8000. kHighLevelEvent is 23, too high for a 16-bit mask, and uses bit 10 instead. Kind 40 has
// no bit, so its mask is 0.
TEST_F(EventQueueTest, EventMaskBitsOfEachKind) {
  struct {
    EventKind what;
    EventMask mask;
  } cases[] = {{mouseDown, 0x0002}, {mouseUp, 0x0004}, {keyDown, 0x0008}, {keyUp, 0x0010},
               {autoKey, 0x0020},   {updateEvt, 0x0040}, {diskEvt, 0x0080}, {activateEvt, 0x0100},
               {osEvt, 0x8000},     {kHighLevelEvent, 0x0400}, {nullEvent, 0x0001}, {40, 0}};
  for (const auto& c : cases) EXPECT_EQ(EventMaskOf(c.what), c.mask) << c.what;
}

TEST_F(EventQueueTest, PostedEventsCarryTimeMouseAndModifiers) {
  InputDriver driver;
  driver.MoveMouse({40, 30});
  driver.HoldKey(56);  // Shift
  // Moving the clock after the input shows that a null event is stamped with the present tick, not
  // with that of the last change. The clock then stands still, so the disk event below must carry
  // the same stamps.
  clock_test::AdvanceTicks(7);
  UInt32 now = TickCount();
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));  // the null event tells the state now
  EXPECT_EQ(e.when, now);
  EXPECT_EQ(e.where, (Point{40, 30}));
  EXPECT_EQ(e.modifiers, shiftKey | btnState);  // btnState: the button is up

  PostEvent(diskEvt, 9);
  ASSERT_TRUE(GetNextEvent(diskMask, &e));
  EXPECT_EQ(e.when, now);
  EXPECT_EQ(e.where, (Point{40, 30}));
  EXPECT_EQ(e.modifiers, shiftKey | btnState);
}

// The system event mask is applied when an event is posted, not when it is taken: a kind it leaves
// out is refused with evtNotEnb and the queue stays as it was. SetEventMask therefore matters only
// for posts that follow it.
TEST_F(EventQueueTest, KeyUpsAreKeptOutUntilAsked) {
  EXPECT_EQ(PostEvent(keyUp, 1), evtNotEnb);
  EXPECT_EQ(EventQueueLength(), 0);
  SetEventMask(everyEvent);
  EXPECT_EQ(PostEvent(keyUp, 1), noErr);
  EXPECT_EQ(EventQueueLength(), 1);
}

TEST_F(EventQueueTest, FullQueueDropsTheOldest) {
  // The bound is inclusive, so one event more than the capacity is posted, with messages 0 to
  // kEventQueueCapacity. Message 0 is dropped to make room, which leaves 1 in front.
  for (int i = 0; i <= kEventQueueCapacity; ++i) PostEvent(keyDown, static_cast<UInt32>(i));
  EXPECT_EQ(EventQueueLength(), kEventQueueCapacity);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.message, 1u);
}

// Events from other programs have a share of their own: however many
// come, the user's keys stay, and past the share they are refused rather
// than dropped unseen. The user's own still drop their oldest.
TEST_F(EventQueueTest, HighLevelEventsNeverPushTheUsersOut) {
  for (UInt32 i = 1; i <= 3; ++i) ASSERT_EQ(PostEvent(keyDown, i), noErr);
  EXPECT_EQ(HighLevelEventRoom(), kHighLevelEventCapacity);
  for (int i = 0; i < kHighLevelEventCapacity; ++i)
    ASSERT_EQ(PostEvent(kHighLevelEvent, static_cast<UInt32>(100 + i)), noErr) << i;
  EXPECT_EQ(HighLevelEventRoom(), 0);
  EXPECT_EQ(PostEvent(kHighLevelEvent, 999), evtQueueFull);
  // With the three keys above this makes kEventQueueCapacity + 1 keys, one too many, so key 1 goes
  // and keys 2 to kEventQueueCapacity + 1 stay. The high-level events, already at their full
  // share, neither take room from the keys nor lose any to them.
  for (UInt32 i = 4; i <= kEventQueueCapacity + 1; ++i) ASSERT_EQ(PostEvent(keyDown, i), noErr);
  std::vector<UInt32> keys, high;
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) (e.what == keyDown ? keys : high).push_back(static_cast<UInt32>(e.message));
  ASSERT_EQ(keys.size(), static_cast<size_t>(kEventQueueCapacity));
  EXPECT_EQ(keys.front(), 2u) << "the user's oldest went, for the user's newest";
  EXPECT_EQ(keys.back(), static_cast<UInt32>(kEventQueueCapacity + 1));
  ASSERT_EQ(high.size(), static_cast<size_t>(kHighLevelEventCapacity));
  EXPECT_EQ(high.front(), 100u);
  // Taking the events out gives their share back.
  EXPECT_EQ(HighLevelEventRoom(), kHighLevelEventCapacity);
}

TEST_F(EventQueueTest, FlushStopsBeforeTheStopKind) {
  PostEvent(keyDown, 1);
  PostEvent(mouseDown, 2);
  PostEvent(keyDown, 3);
  PostEvent(diskEvt, 4);
  PostEvent(keyDown, 5);
  // The flush goes from the front and removes 1, 2 and 3, which match the first mask. It ends at
  // the disk event, so key 5 behind it stays although its kind matches too.
  FlushEvents(keyDownMask | mDownMask, diskMask);
  std::vector<UInt32> left;
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) left.push_back(e.message);
  EXPECT_EQ(left, (std::vector<UInt32>{4, 5}));
}

TEST_F(EventQueueTest, SleepWithNoEventAdvancesTheVirtualClockBySleep) {
  UInt32 ticks = TickCount();
  UInt64 micros = MicrosecondsNow();
  EventRecord e;
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 5, nullptr));
  EXPECT_EQ(TickCount(), ticks + 5);
  // Five ticks at 60 a second are 83333.3 microseconds, cut to 83333. The exact comparison relies
  // on the fixture's start on a tick that is also a whole microsecond.
  EXPECT_EQ(MicrosecondsNow(), micros + 83333);
  EXPECT_EQ(e.what, nullEvent);
  EXPECT_EQ(e.when, ticks + 5);

  EXPECT_FALSE(WaitNextEvent(0, &e, 0, nullptr));  // the trial loop's call: no sleep, no time
  EXPECT_EQ(TickCount(), ticks + 5);

  PostEvent(keyDown, 1);  // an event waiting: no sleep at all
  EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 120, nullptr));
  EXPECT_EQ(TickCount(), ticks + 5);
}

TEST_F(EventQueueTest, SleepEndsAtScheduledInput) {
  InputDriver driver;
  UInt32 start = TickCount();
  driver.PressKey(0, 0, start + 3);
  EventRecord e;
  // A sleep for other kinds runs its full length; the key waits in the queue.
  EXPECT_FALSE(WaitNextEvent(mDownMask, &e, 10, nullptr));
  EXPECT_EQ(TickCount(), start + 10);
  ASSERT_TRUE(WaitNextEvent(keyDownMask, &e, 10, nullptr));
  // The event keeps the tick at which the key arrived, start + 3, although it is picked up at
  // start + 10.
  EXPECT_EQ(e.when, start + 3);

  // The clock stands at start + 10, so the key is due 4 ticks into a sleep of up to 60, and the
  // sleep must end there.
  driver.PressKey(1, 0, start + 14);
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 60, nullptr));
  EXPECT_EQ(e.message & charCodeMask, static_cast<UInt32>('s'));
  EXPECT_EQ(TickCount(), start + 14);
}

TEST_F(EventQueueTest, RealClockSleepWaitsThenGivesANullEvent) {
  clock_test::UseRealClock();
  UInt32 start = TickCount();
  EventRecord e;
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 3, nullptr));
  // Real time can run past the deadline before the call returns, so only the lower bound is
  // checked.
  EXPECT_GE(TickCount(), start + 3);
}

// A window layer with one pending activate and one pending update.
struct FakeWindows {
  // The counts say how many events of each kind are still pending. They are static because Pending
  // is installed as a plain function and gets no object. With remove false it reports the event
  // but leaves the count, as EventAvail needs; activeFlag is added to the modifiers already in the
  // record.
  static inline int activates = 0;
  static inline int updates = 0;
  static Boolean Pending(EventKind what, EventRecord* event, Boolean remove) {
    int& count = what == activateEvt ? activates : updates;
    if (count == 0) return false;
    event->message = what == activateEvt ? 0xA : 0xB;
    if (what == activateEvt) event->modifiers |= activeFlag;
    if (remove) --count;
    return true;
  }
};

TEST_F(EventQueueTest, WindowEventsComeBeforeAndAfterTheQueue) {
  FakeWindows::activates = 1;
  FakeWindows::updates = 1;
  SetPendingWindowEventProc(FakeWindows::Pending);
  PostEvent(mouseDown, 1);

  EventRecord e;
  // GetOSEvent does not ask the window layer, so it gives the mouse-down although an activate is
  // pending. The mouse-down is then posted again for the order check below.
  ASSERT_TRUE(GetOSEvent(everyEvent, &e));  // the queue alone
  EXPECT_EQ(e.what, mouseDown);
  PostEvent(mouseDown, 1);

  ASSERT_TRUE(EventAvail(everyEvent, &e));
  EXPECT_EQ(e.what, activateEvt);
  EXPECT_EQ(FakeWindows::activates, 1) << "a look must not take it";

  std::vector<EventKind> order;
  while (GetNextEvent(everyEvent, &e)) {
    order.push_back(e.what);
    if (e.what == activateEvt) {
      EXPECT_EQ(e.message, 0xAu);
      EXPECT_TRUE(e.modifiers & activeFlag);
    }
  }
  // An activate comes ahead of queued input and an update only after it, whatever the order in
  // which they became pending.
  EXPECT_EQ(order, (std::vector<EventKind>{activateEvt, mouseDown, updateEvt}));

  FakeWindows::updates = 1;
  // An update that the mask leaves out must stay pending for a later call, not be used up by this
  // one.
  EXPECT_FALSE(GetNextEvent(everyEvent & ~updateMask, &e)) << "masked out";
  EXPECT_EQ(FakeWindows::updates, 1);
}

}  // namespace
