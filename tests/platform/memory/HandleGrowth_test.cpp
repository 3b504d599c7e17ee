// A handle grown a little at a time gets room ahead of it, so it is copied
// now and then, not at every step; its data and size stay exact.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory/Memory.h"

namespace {

struct HandleGrowthTest : ::testing::Test {
  void SetUp() override { memory_test::SetMoveOnResize(false); }
  void TearDown() override { memory_test::SetMoveOnResize(true); }
};

TEST_F(HandleGrowthTest, StepByStepGrowthMovesRarelyAndKeepsEveryByte) {
  struct Case {
    Size start;
    Size step;
    int steps;
    int mostMoves;
  };
  for (const Case& c : {Case{0, 4, 2000, 25}, Case{40, 1200, 300, 25}, Case{16, 1, 3000, 25}}) {
    Handle h = NewHandle(c.start);
    ASSERT_NE(h, nullptr);
    std::memset(*h, 0x5A, static_cast<size_t>(c.start));
    int moves = 0;
    for (int i = 1; i <= c.steps; ++i) {
      const Size before = GetHandleSize(h);
      char* at = *h;
      SetHandleSize(h, before + c.step);
      ASSERT_EQ(MemError(), noErr);
      ASSERT_EQ(GetHandleSize(h), before + c.step);
      std::memset(*h + before, static_cast<unsigned char>(i), static_cast<size_t>(c.step));
      if (*h != at) ++moves;
    }
    EXPECT_LE(moves, c.mostMoves) << c.step;
    for (Size i = 0; i < c.start; ++i) ASSERT_EQ((*h)[i], 0x5A) << i;
    for (int i = 1; i <= c.steps; ++i)
      ASSERT_EQ(static_cast<unsigned char>((*h)[c.start + (i - 1) * c.step]), static_cast<unsigned char>(i)) << i;
    DisposeHandle(h);
  }
}

TEST_F(HandleGrowthTest, ALockedHandleStillOnlyGrowsWithinItsPlace) {
  Handle h = NewHandle(10);
  SetHandleSize(h, 100);  // moves, with room after it
  ASSERT_EQ(MemError(), noErr);
  HLock(h);
  char* at = *h;
  SetHandleSize(h, 1000000);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h, at);
  EXPECT_EQ(GetHandleSize(h), 100);
  HUnlock(h);
  DisposeHandle(h);
}

}  // namespace
