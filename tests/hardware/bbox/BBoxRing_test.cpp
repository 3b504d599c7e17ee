// The event ring on its own: order, the full ring's drop, peeking,
// flushing, and a producer racing the consumer (run under ThreadSanitizer
// too, by tests/tsan).
#include "hardware/bbox/BBoxRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Ring {
  BBoxRing ring;
  explicit Ring(SInt32 size) { EXPECT_EQ(BBoxRingMake(&ring, size), 0); }
  ~Ring() { BBoxRingRelease(&ring); }
  std::vector<SInt16> TakeAll() {
    std::vector<SInt16> states;
    bbox_states e;
    while (BBoxRingGet(&ring, false, &e)) states.push_back(e.state);
    return states;
  }
};

TEST(BBoxRing, EventsLeaveInOrderWithTheirTimes) {
  Ring r(4);
  BBoxRingPut(&r.ring, {0x0001, 10});
  BBoxRingPut(&r.ring, {static_cast<SInt16>(0x8000), 0});
  bbox_states e{};
  ASSERT_TRUE(BBoxRingGet(&r.ring, true, &e));
  EXPECT_EQ(e.state, 0x0001);
  EXPECT_EQ(BBoxRingUnread(&r.ring), 2) << "a peek takes nothing";
  ASSERT_TRUE(BBoxRingGet(&r.ring, false, &e));
  EXPECT_EQ(e.time, 10u);
  ASSERT_TRUE(BBoxRingGet(&r.ring, false, &e));
  EXPECT_EQ(e.state, static_cast<SInt16>(0x8000));
  EXPECT_EQ(e.time, 0u) << "a time of 0 is a time";
  EXPECT_FALSE(BBoxRingGet(&r.ring, false, &e));
}

// A ring of n entries keeps the newest n - 1 and counts each drop.
TEST(BBoxRing, AFullRingDropsItsOldestAndCountsIt) {
  const struct {
    SInt32 size;
    int puts;
    SInt16 overflow;
    SInt16 oldest;
  } cases[] = {{4, 3, 0, 0}, {4, 4, 1, 1}, {4, 10, 7, 7}, {256, 256, 1, 1}, {2, 5, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " entries, " << c.puts << " events");
    Ring r(c.size);
    for (int i = 0; i < c.puts; ++i) BBoxRingPut(&r.ring, {static_cast<SInt16>(i), static_cast<UInt32>(i)});
    EXPECT_EQ(r.ring.bbox_overflow.load(), c.overflow);
    const std::vector<SInt16> left = r.TakeAll();
    ASSERT_EQ(static_cast<int>(left.size()), std::min(c.puts, c.size - 1));
    EXPECT_EQ(left.front(), c.oldest);
    EXPECT_EQ(left.back(), c.puts - 1);
  }
}

TEST(BBoxRing, AFlushDropsTheUnreadAndTheCount) {
  Ring r(4);
  for (int i = 0; i < 6; ++i) BBoxRingPut(&r.ring, {static_cast<SInt16>(i), 0});
  BBoxRingFlush(&r.ring);
  EXPECT_EQ(r.ring.bbox_overflow.load(), 0);
  EXPECT_EQ(BBoxRingUnread(&r.ring), 0);
  BBoxRingPut(&r.ring, {9, 0});
  EXPECT_EQ(r.TakeAll(), std::vector<SInt16>{9});
}

TEST(BBoxRing, WithoutEntriesNothingGoesInOrOut) {
  BBoxRing ring;
  BBoxRingPut(&ring, {1, 1});
  bbox_states e{};
  EXPECT_FALSE(BBoxRingGet(&ring, false, &e));
  EXPECT_EQ(BBoxRingMake(&ring, 1), -1) << "one entry could hold nothing";
  ASSERT_EQ(BBoxRingMake(&ring, 2), 0);
  EXPECT_EQ(BBoxRingMake(&ring, 2), -1) << "a ring that exists is not made again";
  BBoxRingRelease(&ring);
}

// The producer overruns a slow consumer: every event is either taken once
// or counted as dropped, and the taken ones come in order.
TEST(BBoxRing, AProducerRacingTheConsumerLosesAndRepeatsNothing) {
  constexpr int kEvents = 20000;  // the drop count is a short
  Ring r(8);
  std::atomic<bool> finished{false};
  std::thread producer([&] {
    for (int i = 1; i <= kEvents; ++i) BBoxRingPut(&r.ring, {static_cast<SInt16>(i & 0x7FFF), static_cast<UInt32>(i)});
    finished.store(true);
  });
  std::vector<UInt32> taken;
  bbox_states e{};
  for (bool last = false; !last;) {
    last = finished.load();
    while (BBoxRingGet(&r.ring, false, &e)) {
      taken.push_back(e.time);
      // A slower consumer, so the producer overruns it now and then.
      for (int spin = 0; spin < 50; ++spin) asm volatile("" ::: "memory");
    }
  }
  producer.join();
  for (size_t i = 1; i < taken.size(); ++i) ASSERT_LT(taken[i - 1], taken[i]) << "at " << i;
  EXPECT_EQ(static_cast<int>(taken.size()) + r.ring.bbox_overflow.load(), kEvents);
  EXPECT_EQ(taken.back(), static_cast<UInt32>(kEvents));
}

}  // namespace
