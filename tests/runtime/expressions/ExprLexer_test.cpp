// The expression lexer: the operator table, how texts are cut into
// tokens, and the unbalanced quote.
#include <memory>
#include <string>
#include <vector>

#include "runtime/expressions/ExprLexer.h"
#include "runtime/variables/RunTimeTestSupport.h"

namespace {

using ExprLexer = RunTimeTest;

// The tokens as "kind:text" (operators without text), NULLTOK left out.
std::vector<std::string> Lex(const char* text, bool* ok = nullptr) {
  const std::string copy = text;
  std::vector<char> work(3 * copy.size() + 2);
  std::memcpy(work.data(), copy.c_str(), copy.size() + 1);
  // Killed also when a message cancels the lexing.
  std::unique_ptr<ZYMListStruct, void (*)(ZYMList)> held(InitZYMList(sizeof(ExprToken), structure, 8), KillList);
  ZYMList list = held.get();
  current_expr = text;
  const SInt16 result = lex_expr(work.data(), list);
  if (ok) *ok = result != 0;
  std::vector<std::string> out;
  for (SInt16 i = 0; i < list->count; ++i) {
    const auto* t = static_cast<ExprToken*>(GetFromList(list, i));
    if (t->token == NULLTOK) {
      EXPECT_EQ(i, list->count - 1) << "NULLTOK ends the list";
      continue;
    }
    std::string s = std::to_string(t->token);
    if (t->ptr) {
      s += ":" + std::string(t->ptr);
      EXPECT_EQ(static_cast<size_t>(t->length), std::strlen(t->ptr));
    }
    out.push_back(s);
  }
  return out;
}

TEST_F(ExprLexer, TheOperatorTableInItsOrder) {
  const char* texts[] = {"(", ")",  "->", ".",  "*",  "/", "%", "+", "-",           "==", ">=",
                         "<=", "!=", ">",  "<",  "=",  "!", "USBBBOXCOMM", "&&", "||"};
  for (int row = 0; row < kExprTokRows; ++row) {
    EXPECT_EQ(ExprTokTable[row].token, row + 1);
    if (row < 20) {
      EXPECT_STREQ(ExprTokTable[row].text, texts[row]);
      EXPECT_EQ(ExprTokTable[row].length, static_cast<SInt16>(std::strlen(texts[row])));
    } else {
      EXPECT_EQ(ExprTokTable[row].text, nullptr);
    }
  }
  EXPECT_EQ(ExprTokTable[20].token, STRING_TOK);
  EXPECT_EQ(ExprTokTable[21].token, OTHER);
}

TEST_F(ExprLexer, TextsCutIntoTokens) {
  const auto name = [](const char* s) { return std::to_string(OTHER) + ":" + s; };
  const auto op = [](SInt16 k) { return std::to_string(k); };
  const auto str = [](const char* s) { return std::to_string(STRING_TOK) + ":" + s; };
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases = {
      {"a->b.c", {name("a"), op(ARROW), name("b"), op(DOT), name("c")}},
      // Longer operators win by standing first in the table.
      {"a>=b!=c==d", {name("a"), op(GREATER_EQUAL), name("b"), op(NOT_EQUAL), name("c"), op(DOUBLE_EQUAL), name("d")}},
      {"((x))", {op(LEFT_PAREN), op(LEFT_PAREN), name("x"), op(RIGHT_PAREN), op(RIGHT_PAREN)}},
      {"usbbboxcommGetKey", {op(USBBBOXCOMM), name("GetKey")}},
      // An operator inside a name cuts it.
      {"my-name", {name("my"), op(MINUS), name("name")}},
      {"x=='a b'", {name("x"), op(DOUBLE_EQUAL), str("'a b'")}},
      {"''", {str("''")}},
      // A name directly before a quote joins the literal.
      {"x'y'", {str("x'y'")}},
      // A name directly after a literal stays whole.
      {"'ab'cd+e", {str("'ab'"), name("cd"), op(PLUS), name("e")}},
      {"a&&b||!c", {name("a"), op(AMPERSANDS), name("b"), op(PIPES), op(BANG), name("c")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lex(c.text), c.tokens) << c.text;
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprLexer, AnOpenQuoteIsReportedWithTheExpression) {
  bool ok = true;
  EXPECT_FALSE(Completes([&] { Lex("x=='abc", &ok); }));
  EXPECT_EQ(LastText(), "Unbalanced quotation mark in expression:\rx=='abc");
  EXPECT_EQ(messages.last().header, "Experiment Error");
  messages.clear();
  Lex("'", &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
