// The header line: the keyword, the version comparison and its messages,
// and the in-place update of the version.
#include <cstring>

#include "ScriptFileFixture.h"

namespace {

// Digit runs compare as numbers, so 10.0 is newer than 9.5. A blank and a CR both end a version,
// which makes "41.0 " and "41.0\r" equal. The result is 1 only when the first is strictly newer,
// so equal versions give 0.
TEST(NewerVersion, RanksDigitRunsAndSeparators) {
  struct Case {
    const char* a;
    const char* b;
    SInt16 newer;
  };
  const Case cases[] = {
      {"41.0a1", "41.0d2", 1}, {"41.0b1", "41.0a1", 1}, {"41.0f1", "41.0b1", 1}, {"41.0", "41.0f1", 1},
      {"41.0.1", "41.0", 1},   {"10.0", "9.5", 1},      {"9.5", "10.0", 0},      {"41.0", "41.0", 0},
      {"41.0 ", "41.0\r", 0},  {"41.0b2", "41.0", 0},   {"41.1", "41.0", 1},     {"41.0", "41.1", 0},
      {"2", "1.9", 1},         {"", "1.0", 0},          {"1.0", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(NewerVersion(c.a, c.b), c.newer);
  }
}

// This order makes 41.0f1 older than 41.0, where the version ends, and 41.0 older than 41.0.1,
// where a dot goes on. A character that is no separator gives -1.
TEST(GetLetterValue, OrdersTheSeparators) {
  EXPECT_LT(GetLetterValue('d'), GetLetterValue('a'));
  EXPECT_LT(GetLetterValue('a'), GetLetterValue('b'));
  EXPECT_LT(GetLetterValue('b'), GetLetterValue('f'));
  EXPECT_LT(GetLetterValue('f'), GetLetterValue(0));
  EXPECT_LT(GetLetterValue('\r'), GetLetterValue('.'));
  EXPECT_EQ(GetLetterValue('x'), -1);
}

// `sc_Version` set to a chosen text for one test.
class VersionTest : public ScriptFileTest {
 protected:
  void SetUp() override {
    ScriptFileTest::SetUp();
    // The table's pointer is exchanged, not the text it points to, so putting the old pointer back
    // restores everything.
    slot = &constantStrings[GLOBAL_STRINGS][sc_Version];
    saved = *slot;
  }
  void TearDown() override {
    *slot = saved;
    ScriptFileTest::TearDown();
  }
  // The text is copied into the fixture, which lives until after TearDown has put the table's
  // pointer back. It may have at most 31 characters.
  void SetVersion(const char* v) {
    std::strcpy(text, v);
    *slot = text;
  }
  char** slot = nullptr;
  char* saved = nullptr;
  char text[32] = "";
};

TEST_F(VersionTest, AnEqualVersionReadsSilently) {
  SetVersion("41.0");
  Write("main.txt", "#Mentova Script 41.0\rA:: 1\r");
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_TRUE(seen().empty());
  // Also when the header line is all the file holds, without a line end.
  Write("bare.txt", "#mentova script,\t41.0");
  ASSERT_NE(Open("bare.txt"), nullptr);
  EXPECT_TRUE(seen().empty());
}

TEST_F(VersionTest, ANewerVersionGetsTheLaterVersionMessageWithoutUpdate) {
  SetVersion("41.0");
  // The blanks would leave room for an update, so it is the newer version and not a lack of room
  // that keeps it from being offered.
  Write("main.txt", "#Mentova Script 41.0.1    \rA:: 1\r");
  ASSERT_NE(Open("main.txt"), nullptr);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text,
            "\"main.txt\" appears to be configured for a later version of Mentova (this is version 41.0). "
            "This version difference may  cause problems.");
  EXPECT_EQ(seen()[0].icon, 2);
  EXPECT_EQ(seen()[0].header, ScriptMessage(__cfs_SE));
}

TEST_F(VersionTest, AnOlderVersionIsOfferedAnUpdateOnlyWhenItHasRoom) {
  SetVersion("41.0.2");
  // The version 41.0.2 needs six places. The short header has four before its CR; the roomy one
  // has seven with its three blanks.
  Write("short.txt", "#Mentova Script 41.0\rA:: 1\r");
  Write("roomy.txt", "#Mentova Script 41.0   \rA:: 1\r");
  // The update button answers; without room it is not offered, and the
  // answer is then taken as the first button.
  answer() = MSG_EXTRA;
  ScriptRec* s = Open("short.txt");
  ASSERT_EQ(seen().size(), 1u);
  char expected[256];
  std::snprintf(expected, sizeof expected, ScriptMessage(__cfs_BV), "short.txt", "41.0.2");
  EXPECT_EQ(seen()[0].text, expected);
  Close(s);
  EXPECT_EQ(Read("short.txt"), "#Mentova Script 41.0\rA:: 1\r");
  ASSERT_NE(Open("roomy.txt"), nullptr);
  // Six places take the new version and the seventh stays blank, so the file keeps its length and
  // the entry after the header does not move.
  EXPECT_EQ(Read("roomy.txt"), "#Mentova Script 41.0.2 \rA:: 1\r");
}

// The shorter version is filled up with blanks to the six places of 41.0b2; otherwise "b2" would
// stay behind it.
TEST_F(VersionTest, TheUpdateWritesTheVersionIntoTheOldOnesRoom) {
  SetVersion("41.0");
  Write("main.txt", "#Mentova Script 41.0b2\rA:: 1\r");
  answer() = MSG_EXTRA;
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Read("main.txt"), "#Mentova Script 41.0  \rA:: 1\r");
  // The string in memory must carry the new version as well, and the reading must go on at the
  // right place after the write, which the next slot shows.
  EXPECT_EQ(SlotText(ConfigStrings[0]), "#Mentova Script 41.0  \r");
  EXPECT_EQ(SlotText(ConfigStrings[1]), "A:: 1\r");
}

// Cancel gives up the whole script, leaving neither a current script nor a string array.
TEST_F(VersionTest, ACancelledVersionMessageLeavesTheFileUnread) {
  SetVersion("41.0");
  Write("main.txt", "#Mentova Script 40.0\rA:: 1\r");
  answer() = MSG_CANCEL;
  EXPECT_EQ(Open("main.txt"), nullptr);
  EXPECT_EQ(currentScript, nullptr);
  EXPECT_EQ(ConfigStrings, nullptr);
}

TEST_F(VersionTest, AFileWithoutTheHeaderKeywordIsNotRead) {
  SetVersion("41.0");
  Write("main.txt", "A:: 1\rB:: 2\r");
  // Cleared first, so that the zero expected below shows that a main script without a header sets
  // no error number.
  ConfigErr = 0;
  EXPECT_EQ(Open("main.txt"), nullptr);
  ASSERT_EQ(seen().size(), 1u);
  char expected[256];
  std::snprintf(expected, sizeof expected, ScriptMessage(__cfs_SIC), "main.txt");
  EXPECT_EQ(seen()[0].text, expected);
  EXPECT_EQ(seen()[0].icon, 0);
  EXPECT_EQ(ConfigErr, 0);
  // An include without the header is a failed include.
  Write("top.txt", "#Mentova Script 41.0\r#include main.txt\rB:: 2\r");
  ASSERT_NE(Open("top.txt"), nullptr);
  // Slot 0 is the header and slot 1 the include line, so slot 2 holds the mark.
  EXPECT_EQ(SlotText(ConfigStrings[2]), kFailed);
  EXPECT_EQ(ConfigErr, IncludeNotFound);
}

}  // namespace
