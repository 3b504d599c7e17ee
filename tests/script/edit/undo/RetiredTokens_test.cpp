// Tokens replaced or deleted while no change record is open: values read
// before the edit point into their texts, so the texts stay readable until
// the next full reference purge, and nothing is left behind at close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundations/memory/ExpZone.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/editing/EditFixture.h"
#include "script/read/EntryRefs.h"

namespace edit_test {
namespace {

int BlocksIn(ExpZoneRec* zone) {
  int n = 0;
  SInt32 size = 0;
  for (LogicalAddress at = GetNextZoneItem(&zone, nullptr, &size); at; at = GetNextZoneItem(&zone, at, &size)) n++;
  return n;
}

// Fills freed blocks of the zone with 'X', as later allocations would.
void Scribble(int blocks) {
  for (int i = 0; i < blocks; i++) {
    auto* p = static_cast<char*>(ExpMalloc(8));
    if (p) std::memset(p, 'X', 8);
  }
}

struct RetiredTokensTest : EditTest {};

TEST_F(RetiredTokensTest, AnEarlierOperandKeepsItsValueAfterALaterWrite) {
  struct Case {
    const char* what;
    const char* a;
    const char* expr;
    Strings values;
    Strings aAfter;
  };
  const Case cases[] = {
      {"a number read before its token is written", "5", "A.* (A.*+=1)", {"5", "6"}, {"6"}},
      {"a text read before its token is written", "ab", "A.* (A.*$+=x)", {"ab", "abx"}, {"abx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLines({std::string("A:: ") + c.a, std::string("E:: ") + c.expr});
    ASSERT_EQ(changesStackIndex, -1);
    EXPECT_EQ(Values("E"), c.values);
    EXPECT_EQ(Values("A"), c.aAfter);
    EXPECT_EQ(ConfigErr, 0);
    TearDown();
    SetUp();
  }
}

TEST_F(RetiredTokensTest, AHeldValueArrayKeepsItsTextsAcrossEditsUntilAFullPurge) {
  OpenLines({"A:: five six seven"});
  SInt16 n = 0;
  TokenValue* held = GetToksWithVersions(Ref("A"), &n, nullptr);
  ASSERT_EQ(n, 3);
  const char* first = held[0].result.string;
  const char* third = held[2].result.string;
  ASSERT_STREQ(first, "five");
  SetATok(Ref("A"), 0, const_cast<char*>("4"));
  KillATok(Ref("A"), 2, 0);
  ASSERT_EQ(Values("A"), (Strings{"4", "six"}));
  Scribble(40);
  EXPECT_EQ(std::memcmp(first, "five", 5), 0);
  EXPECT_EQ(std::memcmp(third, "seven", 6), 0);

  // A purgeable frame's purge runs while the caller outside may still hold
  // what it read: the texts stay.
  StartPurgeableRefFrame();
  SetATok(Ref("A"), 1, const_cast<char*>("6"));
  PurgeCurrentRefFrame();
  Scribble(40);
  EXPECT_EQ(std::memcmp(first, "five", 5), 0);
  EXPECT_EQ(std::memcmp(held[1].result.string, "six", 4), 0);
  FreeToks(held, n);
  EXPECT_EQ(Messages(), "");
}

TEST_F(RetiredTokensTest, AFullPurgeGivesTheRetiredTextsBackToTheZone) {
  OpenLines({"A:: one two three four"});
  ExpZoneRec* zone = opened.back()->zone;
  // Parsed, and one edit made, so that only token texts change from here.
  SetATok(Ref("A"), 3, const_cast<char*>("FOUR"));
  ASSERT_EQ(Values("A"), (Strings{"one", "two", "three", "FOUR"}));
  PurgeRefs();
  const int before = BlocksIn(zone);
  // Same-sized replacements: the zone holds one more block per retired text.
  SetATok(Ref("A"), 0, const_cast<char*>("ONE"));
  SetATok(Ref("A"), 1, const_cast<char*>("TWO"));
  const int edited = BlocksIn(zone);
  EXPECT_GE(edited, before + 2);
  PurgeRefs();
  EXPECT_EQ(BlocksIn(zone), before);
  EXPECT_EQ(Values("A"), (Strings{"ONE", "TWO", "three", "FOUR"}));
  // Deleted tokens too.
  KillATok(Ref("A"), 3, 0);
  KillATok(Ref("A"), 2, 0);
  PurgeRefs();
  EXPECT_LT(BlocksIn(zone), before);
  EXPECT_EQ(Values("A"), (Strings{"ONE", "TWO"}));
}

TEST_F(RetiredTokensTest, CloseReleasesRetiredTextsWithTheScript) {
  OpenLines({"A:: 5 6", "E:: A.* (A.*+=1)"});
  ASSERT_EQ(Values("E"), (Strings{"5", "6", "6", "7"}));
  KillATok(Ref("A"), 1, 0);
  Close(opened.back());
  // The list must not name texts of the released zone any more.
  PurgeRefs();
  OpenLines({"B:: 1"});
  SetATok(Ref("B"), 0, const_cast<char*>("2"));
  PurgeRefs();
  EXPECT_EQ(Values("B"), Strings{"2"});
}

TEST_F(RetiredTokensTest, WithARecordOpenTheRecordStillOwnsTheReplacedText) {
  OpenLines({"A:: 5"});
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  SetATok(Ref("A"), 0, const_cast<char*>("7"));
  StopRememberingChanges(changes);
  PurgeRefs();
  UndoChanges(changes);
  EXPECT_EQ(Values("A"), Strings{"5"});
}

}  // namespace
}  // namespace edit_test
