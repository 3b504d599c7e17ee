// Value comparators: the second value decides between numbers and texts.
#include "script/model/Comparators.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Table-driven checks of the value comparators. A Case names the operation, the two texts and the
// expected 0 or 1; Apply turns the operation into the matching call on writable copies, and the
// loop checks the result and that the second text reads as before. The digit test has a table of
// its own.
enum class Op { AtMost, AtLeast, Less, Greater, EqualOrIn };

struct Case {
  Op op;
  const char* compare;
  const char* compareTo;
  SInt16 result;
};

SInt16 Apply(Op op, std::string& a, std::string& b) {
  char type[] = "";
  switch (op) {
    case Op::AtMost: return atMost(a.data(), b.data(), type);
    case Op::AtLeast: return atLeast(a.data(), b.data(), type);
    case Op::Less: return lessThan(a.data(), b.data(), type);
    case Op::Greater: return greaterThan(a.data(), b.data(), type);
    case Op::EqualOrIn: return equalOrIn(a.data(), b.data(), type);
  }
  // Reached only for a value outside the switch; -1 equals no expected result, so such a row
  // fails.
  return -1;
}

TEST(ComparatorsTest, NumbersOrTextsByTheSecondValue) {
  const Case cases[] = {
      {Op::AtMost, "10", "9", 0},       // numbers: 10 > 9
      {Op::AtMost, "b", "a10", 0},      // texts
      {Op::AtMost, "-5", "-3", 0},      // "-3" is a text: "-5" sorts after it
      {Op::AtMost, "9", "10", 1},
      {Op::AtLeast, "10", "9", 1},
      {Op::Less, "A", "b", 1},
      {Op::Greater, "B", "a", 1},
      {Op::Less, "2.5", "3", 1},
      {Op::EqualOrIn, "5", "1..10", 1},
      {Op::EqualOrIn, "11", "1..10", 0},
      {Op::EqualOrIn, "b", "a..c", 1},
      {Op::EqualOrIn, "A", "a", 1},
      {Op::EqualOrIn, "3", "3", 1},
      {Op::EqualOrIn, "3.0", "3", 1},
      {Op::EqualOrIn, "3.0", "3.00", 0},  // "3.00" is a text
      {Op::EqualOrIn, "nan", "0", 0},
      {Op::EqualOrIn, "x", "", 1},        // against the empty text: numbers, 0 == 0
      {Op::Greater, "1", "", 1},
  };
  for (const auto& c : cases) {
    // Fresh writable copies for each row, since the table's literals must not be written to;
    // "1..10" has to read "1..10" again after the call.
    std::string a = c.compare, b = c.compareTo;
    EXPECT_EQ(Apply(c.op, a, b), c.result) << c.compare << " vs " << c.compareTo;
    EXPECT_EQ(b, c.compareTo) << "the range is put back";
  }
}

TEST(ComparatorsTest, LooksLikeNumberMeansDigitsOnly) {
  struct Number {
    const char* text;
    SInt16 result;
  };
  // The empty text counts as digits, while a sign, a point, a blank or an exponent gives 0.
  const Number cases[] = {{"", 1}, {"0123", 1}, {"-1", 0}, {"+1", 0}, {"1.5", 0}, {" 1", 0}, {"1e3", 0}};
  char type[] = "ignored";
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(looksLikeNumber(type, text.data()), c.result) << c.text;
  }
}

}  // namespace
