// The early entry table: hash and table sizes without 16-bit overflow,
// lookups by name, records that parse an entry's own tokens.
#include "script/read/EntryTable.h"

#include <gtest/gtest.h>

#include <string>

#include "script/ScriptTestSupport.h"

namespace {

using EntryTableTest = ScriptTest;

TEST(TableSizeTest, OneAndAHalfChainsPerStringWithinBounds) {
  struct Case {
    SInt32 strings;
    SInt16 chains;
  };
  // The bounds are worked through on both sides: 10 strings would give 15 chains and are raised to
  // 50, 34 give exactly 51, and 21845 give 32767.5, cut to 32767, the largest SInt16.
  const Case cases[] = {{0, 50}, {10, 50}, {34, 51}, {100, 150}, {21845, 32767}, {30000, 32767}, {2000000, 32767}};
  for (const auto& c : cases) EXPECT_EQ(TableHashSizeFor(c.strings), c.chains) << c.strings;
}

TEST_F(EntryTableTest, HashFoldsCaseAndStaysInRangeForLongNames) {
  MakeEntryTable(30000);
  EXPECT_EQ(tableHashSize, 32767);
  EXPECT_EQ(Hash("Trial"), Hash("tRIAL"));
  // Both byte ranges matter here, since '\x80' is negative where char is signed, and a remainder
  // taken from a negative sum could index before the table.
  std::string longName(100000, '\x7F');
  longName += std::string(1000, '\x80');
  SInt16 h = Hash(longName.c_str());
  EXPECT_GE(h, 0);
  EXPECT_LT(h, tableHashSize);
  // The sum of 100,000 bytes of 180 each, kept wide: 18,000,000 mod 32767.
  EXPECT_EQ(Hash(std::string(100000, '\x7F').c_str()), static_cast<SInt16>(18000000 % 32767));
}

TEST_F(EntryTableTest, LookupsFindFindableRecordsByNameCaseInsensitively) {
  EntryType* trial = EntryAlloc("Trial");
  char text[] = "1 2";
  ASSERT_EQ(MakeEntry(trial, text, 1, 0), trial);
  EntryTableRec* rec = GetNewTablePos("Trial", 1);
  ASSERT_NE(rec, nullptr);
  // GetNewTablePos hands back a record without its entry; the name counts as taken for the
  // findable request below only once the entry is filed here.
  rec->entry = trial;
  EXPECT_EQ(GetNewTablePos("TRIAL", 1), nullptr);
  EXPECT_NE(GetNewTablePos("TRIAL", 0), nullptr) << "hidden records may share a name";

  char lower[] = "trial";
  EntryRef* ref = LocateEntry(lower);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->entry, trial);
  EXPECT_EQ(ref->This, ref);
  EXPECT_EQ(LocateEntry(lower), ref) << "the cached reference is reused";
  char other[] = "Block";
  EXPECT_EQ(LocateEntry(other), nullptr);
  EXPECT_EQ(contentlen(trial->types), 2);
  // An entry without attributes still gets an array, holding just the terminating null, so walks
  // need no separate null check.
  ASSERT_NE(trial->attribs, nullptr);
  EXPECT_EQ(trial->attribs[0], nullptr);
}

TEST_F(EntryTableTest, MakeEntryKeepsTheTokensInFrontOfTheAttributes) {
  EntryType* entry = EntryAlloc("E");
  char text[] = "a+b Sub: 3";
  ASSERT_EQ(MakeEntry(entry, text, 4, 7), entry);
  EXPECT_EQ(entry->line, 4);
  EXPECT_EQ(entry->offset, 7);
  ASSERT_EQ(contentlen(entry->types), 1);
  // The whole expression a+b counts as one type, headed by its operator, and Sub: 3 adds nothing
  // to the types.
  EXPECT_EQ(entry->types[0], tAdd);
  char bad[] = "(a";
  EntryType* broken = EntryAlloc("Broken");
  EXPECT_EQ(MakeEntry(broken, bad, 5, 0), nullptr);
  EXPECT_EQ(messages.count(), 1u);
  // A failed parse returns null but leaves the entry allocated, so the caller still frees it.
  FreeEntry(broken, 1);
  FreeEntry(entry, 1);
}

}  // namespace
