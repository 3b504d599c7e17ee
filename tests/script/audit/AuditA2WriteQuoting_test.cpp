// A literal holding both a blank and a double quote is written between
// braces, and the written text reads back as the same literal.
#include <gtest/gtest.h>

#include <string>

#include "script/edit/ScriptWrite.h"
#include "script/edit/write/WriteTestSupport.h"
#include "script/values/tokenread/ReadTestSupport.h"

using namespace write_test;

namespace {

struct QuotingTest : ReadTest {};

TEST_F(QuotingTest, ABlankAndAQuoteTogetherAreWrittenInBracesAndReadBack) {
  struct Case {
    const char* token;
    const char* written;
  };
  const Case cases[] = {
      {"a \"b", "{a \"b}"},
      {"say \"hi\" now", "{say \"hi\" now}"},
  };
  for (const auto& c : cases) {
    Load({"E:: old\r"});
    EntryRef* e = Locate("E");
    ASSERT_NE(e, nullptr);
    std::string copy(c.token);
    EXPECT_EQ(NeedQuotes(copy.data(), nullptr, nullptr), 1) << c.token;
    SetLiteral(e, 0, c.token);
    CorrectEntry(e->entry, 0);
    EXPECT_EQ(std::string(ConfigStrings[0]), std::string("E:: ") + c.written + "\r") << c.token;
    ConfigUpdates[1] = 1;
    EntryRef* again = Locate("E");
    ASSERT_NE(again, nullptr) << c.token;
    ASSERT_NE(again->entry->tokens[0], nullptr) << c.token;
    EXPECT_STREQ(again->entry->tokens[0], c.token);
  }
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
