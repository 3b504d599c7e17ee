/*
 * Checks two small helpers that share no state: a lookup that answers a tag's index and writes its
 * value through a pointer, and a byte buffer that is set up zeroed and released again.
 */
#include <gtest/gtest.h>

#include "foundations/lists/Buffer.h"
#include "foundations/lists/TagValue.h"
#include "platform/memory/Memory.h"

namespace {

// The null tag ends the table, since the lookup is given no count. A search that ignored case
// would stop at index 0 for "speed" instead of reaching 2.
const tTagValuePair kTable[] = {{"Speed", 9600}, {"Parity", 2}, {"speed", 57600}, {nullptr, 0}};

TEST(TagValueTest, LookupIsExactAndCaseSensitive) {
  struct Case {
    const char* tag;
    int index;
    int32_t value;
  };
  const Case cases[] = {
      {"Speed", 0, 9600}, {"speed", 2, 57600}, {"Parity", 1, 2}, {"PARITY", -1, -5}, {"Spee", -1, -5},
      {"", -1, -5},
  };
  for (const Case& c : cases) {
    // No entry holds -5, so finding it afterwards shows that a miss leaves the caller's value
    // alone.
    int32_t value = -5;
    EXPECT_EQ(TagValuePair_GetValueFromTag(kTable, c.tag, &value), c.index) << c.tag;
    EXPECT_EQ(value, c.value) << c.tag;
  }
  int32_t value = 0;
  EXPECT_EQ(TagValuePair_GetValueFromTag(nullptr, "Speed", &value), -1);
  EXPECT_EQ(TagValuePair_GetValueFromTag(kTable, nullptr, &value), -1);
  EXPECT_EQ(TagValuePair_GetValueFromTag(kTable, "Speed", nullptr), -1);
}

TEST(BufferTest, InitGivesZeroedBytesAndDeinitIsRepeatable) {
  tBuffer b{};
  ASSERT_EQ(BufferInit(&b, 16), 0);
  EXPECT_EQ(b.size, 16);
  EXPECT_EQ(b.len, 0);
  EXPECT_EQ(b.ofs, 0);
  ASSERT_NE(b.data, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b.data[i], 0) << i;
  // Both are made nonzero so that the zeros after the release must come from BufferDeinit.
  b.len = 5;
  b.ofs = 2;
  BufferDeinit(&b);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.size, 0);
  EXPECT_EQ(b.len, 0);
  EXPECT_EQ(b.ofs, 0);
  BufferDeinit(&b);  // a second release must not free again
  BufferDeinit(nullptr);
}

TEST(BufferTest, InitRefusesBadArguments) {
  tBuffer b{};
  EXPECT_EQ(BufferInit(nullptr, 8), -1);
  EXPECT_EQ(BufferInit(&b, 0), -1);
  EXPECT_EQ(BufferInit(&b, -1), -1);
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(BufferInit(&b, 8), -1);
  memory_test::FailNthAllocation(0);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.size, 0);
}

}  // namespace
