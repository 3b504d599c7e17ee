// The generator's sequences are part of stored experiments: a seed must
// give the same numbers on every machine, to the bit.
#include "foundations/system/ExpRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundations/memory/MemoryLayer.h"

namespace {

struct Reference {
  SInt32 seed;
  std::array<SInt32, 5> first;
};

TEST(ExpRandom, ReferenceSequences) {
  const Reference cases[] = {
      {0, {59084608, 895817066, 36793412, 1960727097, 1688084248}},
      {1, {683690425, 1590405585, 1876674165, 854637247, 1285512722}},
      {12345, {1351602743, 688881650, 1577638525, 982556473, 1219754936}},
  };
  for (const Reference& c : cases) {
    ExpRandomRec* rec = ExpNewRandom(c.seed);
    ASSERT_NE(rec, nullptr);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ExpRandomNumber(rec), c.first[i]) << "seed " << c.seed << " call " << i;
    Free(rec);
  }
}

TEST(ExpRandom, SeedSumWrapsInThirtyTwoBits) {
  ExpRandomRec* high = ExpNewRandom(2147483647);
  ExpRandomRec* low = ExpNewRandom(-2);
  const SInt32 expected[] = {957356621, 1654123675, 651999200};
  for (SInt32 e : expected) {
    EXPECT_EQ(ExpRandomNumber(high), e);
    EXPECT_EQ(ExpRandomNumber(low), e);
  }
  // Same state, so the sequences stay together well past one cycle of lags.
  for (int i = 0; i < 200; i++) ASSERT_EQ(ExpRandomNumber(high), ExpRandomNumber(low)) << i;
  Free(high);
  Free(low);
}

TEST(ExpRandom, TenIndexesBelowTenForSeedOne) {
  ExpRandomRec* rec = ExpNewRandom(1);
  std::vector<SInt32> got;
  for (int i = 0; i < 10; i++) got.push_back(ExpRandomInt(rec, 10));
  EXPECT_EQ(got, (std::vector<SInt32>{3, 7, 8, 3, 5, 7, 1, 4, 2, 9}));
  Free(rec);
}

TEST(ExpRandom, ReseedingRestartsTheSequence) {
  ExpRandomRec* rec = ExpNewRandom(77);
  std::vector<SInt32> first;
  for (int i = 0; i < 60; i++) first.push_back(ExpRandomNumber(rec));
  ExpSeedRandom(rec, 5);
  ExpRandomNumber(rec);
  ExpSeedRandom(rec, 77);
  EXPECT_EQ(ExpGetRandomSeed(rec), 77);
  for (int i = 0; i < 60; i++) EXPECT_EQ(ExpRandomNumber(rec), first[i]) << i;
  EXPECT_EQ(ExpMaxRandomNumber(rec), 2147483647);
  Free(rec);
}

// Puts a chosen number next in line: the element `next` will move to holds
// it after the subtraction when the subtracted element is 0.
void forceNext(ExpRandomRec* rec, SInt32 value) {
  SInt32* n = rec->next + 1 == rec->top ? rec->r : rec->next + 1;
  SInt32* p = rec->nextp + 1 == rec->top ? rec->r : rec->nextp + 1;
  *n = value;
  *p = 0;
}

TEST(ExpRandom, FloatAndIntAtTheTopOfTheRange) {
  ExpRandomRec* rec = ExpNewRandom(3);
  struct Case {
    SInt32 number;
    float asFloat;
  };
  const Case cases[] = {
      {0, 0.0f},
      {2147483646 - 63, 1.0f},  // the 64 largest numbers round to 1.0
      {2147483646, 1.0f},
  };
  for (const Case& c : cases) {
    forceNext(rec, c.number);
    EXPECT_EQ(ExpRandomFloat(rec), c.asFloat) << c.number;
  }
  forceNext(rec, 2147483646 - 64);
  EXPECT_LT(ExpRandomFloat(rec), 1.0f);

  // A float of exactly 1.0 must still give an index below the maximum.
  const SInt32 maxima[] = {1, 10, 1000, 16777217, 2147483647};
  for (SInt32 m : maxima) {
    forceNext(rec, 2147483646);
    EXPECT_EQ(ExpRandomInt(rec, m), m - 1) << m;
  }
  forceNext(rec, 2147483646);
  EXPECT_EQ(ExpRandomInt(rec, 0), 0);
  forceNext(rec, 1000);
  EXPECT_EQ(ExpRandomInt(rec, 1), 0);
  Free(rec);
}

TEST(ExpRandom, IndexesStayInRangeOverALongRun) {
  ExpRandomRec* rec = ExpNewRandom(12345);
  for (int i = 0; i < 100000; i++) {
    SInt32 v = ExpRandomInt(rec, 7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
  Free(rec);
}

}  // namespace
