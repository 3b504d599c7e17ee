/*
 * Checks 64-bit unsigned arithmetic on values split into two 32-bit halves, high half first. Each
 * operation overwrites its first operand, so the loops work on a copy of the table's entry and
 * compare both halves. The cases sit where a carry, borrow or overflow crosses between the halves
 * or leaves the top.
 */
#include "foundations/system/WideMath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct Case {
  UnsignedWide a;
  UInt32 b;
  UnsignedWide expected;
};

void expectWide(const UnsignedWide& got, const UnsignedWide& want, const char* what) {
  EXPECT_EQ(got.hi, want.hi) << what;
  EXPECT_EQ(got.lo, want.lo) << what;
}

// In the second case the low halves sum to 0x100000001, which leaves 1 and carries one into 2 + 3,
// giving 6. The third overflows 64 bits and wraps.
TEST(WideMathTest, AddCarriesAndWraps) {
  const struct {
    UnsignedWide a, b, sum;
  } cases[] = {
      {{0, 0xFFFFFFFF}, {0, 1}, {1, 0}},
      {{2, 0x80000000}, {3, 0x80000001}, {6, 1}},
      {{0xFFFFFFFF, 0xFFFFFFFF}, {0, 2}, {0, 1}},
  };
  for (const auto& c : cases) {
    UnsignedWide a = c.a;
    pWideAdd(&a, &c.b);
    expectWide(a, c.sum, "add");
  }
}

TEST(WideMathTest, SubtractBorrowsAndWraps) {
  const struct {
    UnsignedWide a, b, difference;
  } cases[] = {
      {{1, 7}, {0, 8}, {0, 0xFFFFFFFF}},
      {{5, 0}, {5, 0}, {0, 0}},
      {{0, 0}, {0, 1}, {0xFFFFFFFF, 0xFFFFFFFF}},
  };
  for (const auto& c : cases) {
    UnsignedWide a = c.a;
    pWideSub(&a, &c.b);
    expectWide(a, c.difference, "subtract");
  }
}

// 0xFFFFFFFF squared is 0xFFFFFFFE00000001 and fills both halves; doubling a value with its top
// bit set drops that bit.
TEST(WideMathTest, MultiplyKeepsTheLow64Bits) {
  const Case cases[] = {
      {{1, 0}, 1000, {1000, 0}},
      {{0, 0xFFFFFFFF}, 0xFFFFFFFF, {0xFFFFFFFE, 1}},
      {{0x80000000, 1}, 2, {0, 2}},
      {{7, 9}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    UnsignedWide x = c.a;
    pWideMult(&x, c.b);
    expectWide(x, c.expected, "multiply");
  }
}

// The first case halves 3 x 2^32: the odd high half passes its remainder down as 0x80000000.
TEST(WideMathTest, DivideRoundsDownForEveryDividend) {
  const Case cases[] = {
      {{3, 0}, 2, {1, 0x80000000}},
      {{0, 999}, 1000, {0, 0}},
      {{0, 0}, 17, {0, 0}},
      {{0, 1000}, 7, {0, 142}},
      {{1, 0}, 1, {1, 0}},
      {{0xFFFFFFFF, 0xFFFFFFFF}, 3, {0x55555555, 0x55555555}},  // at and above 2^63 too
      {{0x80000000, 0}, 0x80000000, {1, 0}},
  };
  for (const Case& c : cases) {
    UnsignedWide d = c.a;
    pWideDiv(&d, c.b);
    expectWide(d, c.expected, "divide");
  }
}

TEST(WideMathTest, DivisionByZeroEndsAndIsReported) {
  for (UnsignedWide d : {UnsignedWide{0, 5}, UnsignedWide{9, 0}}) {
    // Capture has to begin before the division, which reports on stderr and answers with the
    // largest value.
    testing::internal::CaptureStderr();
    pWideDiv(&d, 0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("pWideDiv - division by zero"));
    expectWide(d, {0xFFFFFFFF, 0xFFFFFFFF}, "divide by zero");
  }
}

}  // namespace
