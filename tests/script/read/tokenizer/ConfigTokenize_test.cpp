// The tokenizer: joining and spacing rules, the skipping routines, the
// split of tokens from attribute lines, and the word splitter.
#include "script/read/ConfigTokenize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// All tokens of `text`, each cut into a buffer of exactly the promised
// size, so that a write past it shows under the address sanitizer.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<char> source(text.begin(), text.end());
  // The vector copies only the characters of the text, so the terminator is added by hand.
  source.push_back(0);
  std::vector<std::string> out;
  char* at = source.data();
  for (;;) {
    // The room shrinks with the rest of the text. The 4 spare bytes cover the terminator and a
    // closing quote that the tokenizer adds: \"abc has 4 characters, its token needs 6 bytes, and
    // the buffer has 8.
    size_t room = std::strlen(at) + 4;
    std::unique_ptr<char[]> result(new char[room]);
    at = GetConfigTok(at, result.get());
    if (!at) break;
    out.push_back(result.get());
    // A token uses up at least one character, so more tokens than characters means the returned
    // position no longer moves on; without this check the loop would not end.
    if (out.size() > text.size() + 1) {
      ADD_FAILURE() << "no progress on " << text;
      break;
    }
  }
  return out;
}

struct TokenCase {
  const char* text;
  std::vector<std::string> tokens;
};

// Blanks on both sides of an operator join it to its neighbours, so \"x - 1\" is one token. A
// blank in front only makes a sign, a dot or a backquote start a new token, so \"x -1\" is two,
// while \"a <b\" still joins.
TEST(GetConfigTokTest, JoinsAndSplitsByTheSpacingRules) {
  const TokenCase cases[] = {
      {"a == b", {"a==b"}},
      {"a==b", {"a==b"}},
      {"a <b", {"a<b"}},
      {"a < b", {"a<b"}},
      {"x -1", {"x", "-1"}},
      {"x - 1", {"x-1"}},
      {"x-1", {"x-1"}},
      {"x -= 1", {"x-=1"}},
      {"x +1", {"x", "+1"}},
      {"x += 1", {"x+=1"}},
      {"50% more", {"50%", "more"}},
      {"a % b", {"a%b"}},
      {"a .b", {"a", ".b"}},
      {"a . b", {"a.b"}},
      {"a`b", {"a`b"}},
      {"a `b", {"a", "`b"}},
      {"List .*", {"List.*"}},
      {"List.* x", {"List.*", "x"}},
      {"a*b c", {"a*b", "c"}},
      {"a ** b", {"a**b"}},
      {"a ;b", {"a", ";", "b"}},
      {"x=>y", {"x", "=>", "y"}},
      {"x @> y", {"x", "@>", "y"}},
      // Prefix operators behind an infix one join; a blank behind them ends the token.
      {"a = !b", {"a=!b"}},
      {"a == @^x", {"a==@^x"}},
      {"a = ! b", {"a=!", "b"}},
      {"f(1, 2 3) g", {"f(1, 2 3)", "g"}},
      {"f (1 2)", {"f", "(1 2)"}},
      {"\"a b\" c", {"\"a b\"", "c"}},
      {"{a b} c", {"{a b}", "c"}},
      {"d: 3", {"d:", "3"}},
      {"1, 2,3", {"1", "2", "3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// What follows the comment decides: an operator behind it continues the expression and the comment
// is dropped, whereas a plain word leaves three tokens. The line end that closes a comment is not
// part of its token.
TEST(GetConfigTokTest, CommentsAreTokensOrDroppedInsideAnExpression) {
  const TokenCase cases[] = {
      {"a #c\r+ b", {"a+b"}},
      {"a #c\r b", {"a", "#c", "b"}},
      {"#note here\rnext", {"#note here", "next"}},
      // A comment ends at an LF as well as at a CR.
      {"#note\nnext", {"#note", "next"}},
      {"a #c\n- b", {"a-b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// An unclosed quote gets its closing quote added, but an unclosed bracket is returned as it
// stands. A text of separators alone gives no token.
TEST(GetConfigTokTest, EmptyAndUnclosedTextsStayInside) {
  const TokenCase cases[] = {
      {"", {}},
      {" ,:\r\t\n", {}},
      {"\"abc", {"\"abc\""}},
      {"(a b", {"(a b"}},
      {"x{a", {"x{a"}},
      {"a ==", {"a=="}},
      {"==b", {"==b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(GetConfigTokTest, CountsTheSameTokens) {
  // The five are a==b, c, -1, the semicolon and the quoted \"q r\".
  char text[] = "a == b c -1 ; \"q r\"";
  EXPECT_EQ(CountStringTokens(text), 5);
  char none[] = " , ";
  EXPECT_EQ(CountStringTokens(none), 0);
}

// The wanted character is tested before a group or quote is entered, so a quote can itself be the
// target. If it never turns up, the result is the terminator: \"(((\" gives 3.
TEST(SkipTest, SkipToHonoursGroupsQuotesAndComments) {
  struct Case {
    const char* text;
    char what;
    size_t at;  // position of the stop
  };
  const Case cases[] = {
      {"a(b)c)", ')', 5},
      {"a[)]x)", ')', 5},
      {"\")\")", ')', 3},
      {"#)\r)", ')', 3},
      {"#)\n)", ')', 3},
      {"{)}x)", ')', 4},
      {"{{)}})", ')', 5},
      {"a\"b", '"', 1},
      {"(((", ')', 3},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(static_cast<size_t>(SkipTo(text.data(), c.what) - text.data()), c.at) << c.text;
  }
}

// The text starts just inside a brace, at depth one, where quote, bracket and hash are plain
// characters. In the nested text the inner brace makes depth two, where quotes count again, so the
// brace at 3 is passed over, the one at 5 closes the inner level and the one at 7 the outer.
TEST(SkipTest, BracesHoldLiteralTextAtOddDepth) {
  std::string literal = "a\"(#}rest";
  EXPECT_EQ(SkipCurlies(literal.data()) - literal.data(), 4);
  std::string nested = "a{\"}\"}b}c";
  EXPECT_EQ(SkipCurlies(nested.data()) - nested.data(), 7);
}

// A closed quote is left behind, so \"ab\" followed by c gives 4, but a bracket group stops on its
// closer: (a(b))c gives 5, not 6.
TEST(SkipTest, StandardSkipStopsAtTheCloserAndNeverPassesTheEnd) {
  struct Case {
    const char* text;
    size_t at;
  };
  const Case cases[] = {
      {"\"ab\"c", 4}, {"\"ab", 3}, {"#ab\rc", 3}, {"(a(b))c", 5}, {"[a]c", 2}, {"{a}c", 2}, {"xy", 1}, {"", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(static_cast<size_t>(StandardSkip(text.data()) - text.data()), c.at) << c.text;
  }
}

TEST(SkipTest, DeepNestingNeedsNoDeepStack) {
  std::string text(200000, '(');
  text += std::string(200000, '{');
  EXPECT_EQ(*SkipTo(text.data(), ')'), 0);
  // All 400000 unclosed brackets come out as one token, so the buffer must hold the whole text.
  std::vector<char> buffer(text.size() + 4);
  EXPECT_EQ(GetConfigTok(text.data(), buffer.data()), text.data() + text.size());
}

TEST(BreakOffInterfaceTest, SplitsTokensFromAttributes) {
  struct Case {
    const char* text;
    SInt16 result;
    const char* tokens;
    const char* attributes;
    SInt32 offset;
  };
  // The offset counts from the start of the text to the first attribute's name. In \"1 2 Sub:> 3\"
  // that is 4, while the tokens lose the blank in front of it. Colons inside brackets, quotes or
  // comments start no attribute.
  const Case cases[] = {
      {"1 2 Sub:> 3", 1, "1 2", "Sub:> 3", 4},
      {"Sub: 3", 1, "", "Sub: 3", 0},
      {"1 2", 0, "1 2", "", 0},
      {"f(a:b) \"x:y\" X: 1", 1, "f(a:b) \"x:y\"", "X: 1", 13},
      {"1 \"My Attr\": 2", 1, "1", "\"My Attr\": 2", 2},
      {"a #c:\r B: 1", 1, "a #c:\r", "B: 1", 7},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    char* tokens = text.data();
    char* attributes = nullptr;
    // A value no split can give, so an offset that was not written shows up. It is compared only
    // where attributes were found.
    SInt32 offset = -7;
    EXPECT_EQ(BreakOffInterface(&tokens, &attributes, &offset), c.result) << c.text;
    EXPECT_STREQ(tokens, c.tokens) << c.text;
    EXPECT_STREQ(attributes, c.attributes) << c.text;
    if (c.result) {
      EXPECT_EQ(offset, c.offset) << c.text;
    }
  }
}

TEST(GetNthTokTest, CountsWordsWithCaretsAndQuotes) {
  struct Case {
    SInt16 n;
    const char* word;  // null: none
  };
  // Words count from zero. Quotes are removed but the caret stays, and the blank inside the quotes
  // does not split the word.
  const char text[] = "a ^\"b c\" d:";
  const Case cases[] = {{0, "a"}, {1, "^b c"}, {2, "d:"}, {3, nullptr}};
  for (const auto& c : cases) {
    std::string s = text;
    // The fill of x makes a missing terminator show in the string comparison.
    std::vector<char> result(s.size() + 4, 'x');
    char* got = GetNthTok(s.data(), c.n, result.data());
    if (c.word) {
      ASSERT_NE(got, nullptr) << c.n;
      EXPECT_STREQ(got, c.word) << c.n;
    } else {
      EXPECT_EQ(got, nullptr) << c.n;
    }
  }
  std::string unclosed = "\"abc";
  std::vector<char> result(16);
  EXPECT_EQ(GetNthTok(unclosed.data(), 1, result.data()), nullptr);
  EXPECT_STREQ(GetNthTok(unclosed.data(), 0, result.data()), "abc");
}

}  // namespace
