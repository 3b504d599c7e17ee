// String resources: items by number, and damaged lists read no further
// than their block.
#include "ResourceTestSupport.h"
#include "platform/resources/StringResources.h"

namespace {

using StringResources = ResourceFolder;

TEST_F(StringResources, ItemsOfAList) {
  MakeFile("strings.rsrc", {{'STR#', 10, Bytes({0, 3, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e'}), nullptr},
                            // says 3 items, holds 1 and the start of a second
                            {'STR#', 11, Bytes({0, 3, 1, 'a', 9, 'b'}), nullptr},
                            {'STR ', 20, Bytes({5, 'H', 'e', 'l', 'l', 'o'}), nullptr},
                            {'STR ', 21, Bytes({40, 'x'}), nullptr}});
  ASSERT_GT(Open("strings.rsrc", fsRdPerm), 0);
  const struct {
    SInt16 list, index;
    const char* text;
  } cases[] = {
      {10, 1, "one"}, {10, 2, ""}, {10, 3, "three"}, {10, 0, ""}, {10, 4, ""}, {10, -1, ""},
      {11, 1, "a"},   {11, 2, ""}, {11, 3, ""},      {99, 1, ""},
  };
  for (const auto& c : cases) {
    Str255 s;
    s[0] = 77;  // must be overwritten
    GetIndString(s, c.list, c.index);
    EXPECT_EQ(PStringToString(s), c.text) << c.list << " " << c.index;
  }

  StringHandle h = GetString(20);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PStringToString(*h), "Hello");
  EXPECT_EQ(GetString(21), nullptr);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_EQ(GetString(22), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

}  // namespace
