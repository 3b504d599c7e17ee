// Random entry texts: parsing never reads or writes outside its text, and
// whatever parses is a well-formed tree that references can follow and
// that parses again in place of itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"

namespace {

using EntryParseFuzzTest = TableTest;

// Every record's attributes end with null and name it as their owner.
int CheckTree(EntryType* entry, int depth) {
  EXPECT_NE(entry->attribs, nullptr);
  EXPECT_NE(entry->types, nullptr);
  if (!entry->attribs || depth > 1000) return 0;
  int n = 1;
  for (EntryType** a = entry->attribs; *a; a++) {
    EXPECT_EQ((*a)->owner, entry);
    EXPECT_NE((*a)->name, nullptr);
    n += CheckTree(*a, depth + 1);
  }
  return n;
}

TEST_F(EntryParseFuzzTest, RandomTextsParseSafely) {
  static const char* const pieces[] = {"A", "Bee", ":", ":>", ":>>", "::", " ", "\r", "\n", ",", "\"", "\"q r\"",
                                       "#inherit\r", "#noinherit\r", "# note\r", "(", ")", "[", "]", "{", "}",
                                       "1", "x+y", "@", "Result", ">", "\t", "'"};
  constexpr int kPieces = sizeof pieces / sizeof pieces[0];
  Load({"h\r", "E::\r"});
  UInt32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int parsed = 0;
  for (int round = 0; round < 20000; round++) {
    std::string text = "E::";
    int length = static_cast<int>(next() % 40);
    for (int i = 0; i < length; i++) text += pieces[next() % kPieces];
    ExpFree(ConfigStrings[1]);
    ReplaceText(1, text.c_str());
    messages.clear();
    EntryRef* ref = Locate("E");
    if (ref) {
      parsed++;
      CheckTree(ref->entry, 0);
      EXPECT_TRUE(ValidRef(ref)) << text;
    }
    PurgeRefs();
  }
  EXPECT_GT(parsed, 1000);
}

}  // namespace
