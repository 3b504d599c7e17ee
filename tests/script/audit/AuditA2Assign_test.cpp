// Assignment gives its right side and writes it into every token that gave
// a value of its left side, leaving the entries it did not read alone.
#include <string>
#include <vector>

#include "script/functions/operators/OperatorsTestSupport.h"

namespace {

struct AssignTest : OperatorsTest {};

TEST_F(AssignTest, EachValueOfTheLeftSideHasItsTokenWritten) {
  Entry("T", "old other");
  Entry("U", "keep");
  EXPECT_EQ(Joined("T.* = new"), "new new");
  EXPECT_EQ(Joined("T.*"), "new new");
  EXPECT_EQ(Joined("U.*"), "keep");
  // A number on the right is written as its text.
  Entry("N", "0");
  EXPECT_EQ(Joined("N.* = 2+3"), "5");
  EXPECT_EQ(Joined("N.*"), "5");
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace
