// Keywords that one part of the program writes into a script and another
// reads back, as built into the application's resource file: every word
// the builder or a device writes must be found by the reader's keyword,
// compared the way that reader compares it.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"

namespace {

struct SharedKeywords : ::testing::Test {
  static inline SInt16 ref = -1;
  static void SetUpTestSuite() { ref = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }
  void SetUp() override { ASSERT_GT(ref, 0) << "the application's resource file was not built"; }
  static std::string Text(short list, short slot) { return constantStrings[list][slot]; }
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool Same(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }
bool Holds(const std::string& text, const std::string& keyword) {
  return !keyword.empty() && Upper(text).find(Upper(keyword)) != std::string::npos;
}

// The duration keyword that the run-time's duration reader takes for a
// text: the first one the text holds, in the order the reader tries them.
short DurationKeyword(const std::string& text) {
  for (short slot : {EMTDK, EMTEK, EMSTK, EMTAK})
    if (Holds(text, constantStrings[EM_KEYWORDS][slot])) return slot;
  return -1;
}

TEST_F(SharedKeywords, WrittenDurationsReachTheirKeyword) {
  struct Case {
    std::string text;  // as it reaches the duration reader
    short slot;
    const char* writer;
  };
  const std::vector<Case> cases = {
      {"Trial_End", EMTEK, "the builder, lasting to the trial's end"},
      {"Self_Terminate", EMSTK, "the builder, ended by its device"},
      {"SELF_TERMINATE", EMSTK, "a device's default duration"},
      // The time-out condition entry's name, a colon and its first token.
      {"Time:2000", EMTDK, "the builder's time-out condition"},
      {Text(EM_KEYWORDS, EMTEK), EMTEK, "a condition duration without a time-out"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationKeyword(c.text), c.slot) << c.text << ", written by " << c.writer;
}

TEST_F(SharedKeywords, TheTimeOutConditionIsNamedByItsKeyword) {
  // The builder names the condition entry "Time" and knows it again in any
  // case; the run-time finds it by an entry name equal to the keyword.
  EXPECT_EQ(Text(EM_KEYWORDS, EMTDK), "TIME");
  for (const char* name : {"Time", "TIME", "time"}) EXPECT_TRUE(Same(name, Text(EM_KEYWORDS, EMTDK))) << name;
  EXPECT_EQ(DurationKeyword(Text(EM_KEYWORDS, EMTDK)), EMTDK);
}

TEST_F(SharedKeywords, EventReferenceWordsAreTheRunTimesKeywords) {
  // Words the builder writes where the run-time looks up an event: the
  // "ActiveUntil" choices and the names an onset counts from.
  struct Case {
    const char* word;
    short slot;
  };
  const Case cases[] = {{"NONE", EMNK},       {"TRIAL_END", EMTEK}, {"FORCE_ONE", EMFOOK},
                        {"FORCE_ALL", EMFOAK}, {"START", EMSK},      {"LAST", EMLK}};
  for (const auto& c : cases) EXPECT_TRUE(Same(c.word, Text(EM_KEYWORDS, c.slot))) << c.word;

  // A lookup meets each of them once.
  const short slots[] = {EMNK, EMTEK, EMFOOK, EMFOAK, EMLK, EMUEK, EMSK};
  for (size_t a = 0; a < std::size(slots); a++)
    for (size_t b = a + 1; b < std::size(slots); b++)
      EXPECT_FALSE(Same(Text(EM_KEYWORDS, slots[a]), Text(EM_KEYWORDS, slots[b]))) << slots[a] << " and " << slots[b];
}

TEST_F(SharedKeywords, TheListAccessAttributesAreTheBuildersNames) {
  // The builder writes the crossing modifier under this exact name, and the
  // access value of a list under the script engine's access attribute.
  EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, __CROSSING), "Crossing");
  EXPECT_EQ(Text(ZYM_SCRIPT_KEYWORDS, __ACCESS), "Access");
}

}  // namespace
