// The drawn area's rectangle set: it always covers everything added, stays
// short however much is added, and keeps far-apart changes apart.
#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/pixels/DrawnArea.h"

namespace {

bool Covered(const RectSet& set, const Rect& r) {
  for (const Rect& have : set.Rects())
    if (r.left >= have.left && r.top >= have.top && r.right <= have.right && r.bottom <= have.bottom) return true;
  return false;
}

int64_t TotalArea(const RectSet& set) {
  int64_t sum = 0;
  for (const Rect& r : set.Rects()) sum += int64_t{r.right - r.left} * (r.bottom - r.top);
  return sum;
}

TEST(DrawnArea, EverythingAddedStaysCoveredAndTheListStaysShort) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, 1000), size(1, 40);
  RectSet set;
  std::vector<Rect> added;
  for (int k = 0; k < 500; ++k) {
    const int h = at(random), v = at(random);
    const Rect r{static_cast<SInt16>(v), static_cast<SInt16>(h), static_cast<SInt16>(v + size(random)),
                 static_cast<SInt16>(h + size(random))};
    set.Add(r);
    added.push_back(r);
    ASSERT_LE(set.Rects().size(), RectSet::kMaxRects);
  }
  for (const Rect& r : added) ASSERT_TRUE(Covered(set, r)) << r.left << "," << r.top;
}

TEST(DrawnArea, FarApartChangesStayApart) {
  // A caret at the top-left and a clock at the bottom-right of a large
  // screen, blinking often: two small rectangles, not the screen.
  RectSet set;
  for (int k = 0; k < 100; ++k) {
    set.Add(Rect{10, 10, 22, 11});
    set.Add(Rect{1000, 1800, 1012, 1860});
  }
  EXPECT_EQ(set.Rects().size(), 2u);
  EXPECT_EQ(TotalArea(set), 12 + 12 * 60);
  // Many more small changes in between still copy a small part of it.
  for (int k = 0; k < 40; ++k) set.Add(Rect{static_cast<SInt16>(20 * k), 900, static_cast<SInt16>(20 * k + 2), 904});
  EXPECT_LT(TotalArea(set), 1080 * 1920 / 20);
}

TEST(DrawnArea, WhatAFlushCoveredIsDroppedAndTakingEmptiesIt) {
  RectSet set;
  set.Add(Rect{0, 0, 10, 10});
  set.Add(Rect{50, 50, 60, 60});
  set.Add(Rect{2, 2, 4, 4});  // inside the first: nothing new
  EXPECT_EQ(set.Rects().size(), 2u);
  set.RemoveCovered({Rect{0, 0, 20, 20}});
  ASSERT_EQ(set.Rects().size(), 1u);
  EXPECT_EQ(set.Rects()[0].left, 50);
  set.RemoveCovered({Rect{55, 55, 70, 70}});  // only part of it: kept
  EXPECT_EQ(set.Take().size(), 1u);
  EXPECT_TRUE(set.Empty());
}

}  // namespace
