// The expression lexer.
#include "runtime/expressions/ExprLexer.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "runtime/variables/VarMessages.h"

const char* current_expr = nullptr;

// Longer operators stand before the shorter ones that are their prefix:
// matching goes by table order, not by length.
const ExprTokRow ExprTokTable[kExprTokRows] = {
    {LEFT_PAREN, "(", 1},     {RIGHT_PAREN, ")", 1},    {ARROW, "->", 2},
    {DOT, ".", 1},            {ASTERISK, "*", 1},       {SLASH, "/", 1},
    {PERCENT, "%", 1},        {PLUS, "+", 1},           {MINUS, "-", 1},
    {DOUBLE_EQUAL, "==", 2},  {GREATER_EQUAL, ">=", 2}, {LESS_EQUAL, "<=", 2},
    {NOT_EQUAL, "!=", 2},     {GREATER, ">", 1},        {LESS, "<", 1},
    {EQUAL, "=", 1},          {BANG, "!", 1},           {USBBBOXCOMM, "USBBBOXCOMM", 11},
    {AMPERSANDS, "&&", 2},    {PIPES, "||", 2},         {STRING_TOK, nullptr, 0},
    {OTHER, nullptr, 0},
};

namespace {

struct Lexer {
  ZYMList list;
  char* texts;  // where the next token's terminated text goes

  bool failed = false;

  void Add(SInt16 kind, const char* start, size_t length) {
    ExprToken t{kind, nullptr, static_cast<SInt16>(length)};
    if (start) {
      t.ptr = texts;
      std::memcpy(texts, start, length);
      texts[length] = 0;
      texts += length + 1;
    }
    if (AddToZYMList(list, &t, 0) < 0) failed = true;
  }
};

// Whether an operator of the table can begin with byte `c`, by the same
// comparison the match uses: most bytes of an expression begin none, and
// trying every row at each of them was most of a parse.
bool MayBeginOperator(char c) {
  static const auto table = [] {
    std::array<bool, 256> may{};
    for (int byte = 0; byte < 256; ++byte) {
      const char one[2] = {static_cast<char>(byte), 0};
      for (const ExprTokRow& row : ExprTokTable) {
        if (!row.text) break;
        if (strincmp_2(one, row.text, 1) == 0) may[static_cast<size_t>(byte)] = true;
      }
    }
    return may;
  }();
  return table[static_cast<unsigned char>(c)];
}

}  // namespace

SInt16 lex_expr(char* expr, ZYMList list) {
  const size_t length = std::strlen(expr);
  Lexer lx{list, expr + length + 1};
  size_t cursor = 0;
  size_t pending = 0;
  bool quoted = false;
  while (expr[cursor]) {
    if (quoted) {
      if (expr[cursor] == '\'') {
        lx.Add(STRING_TOK, expr + pending, cursor + 1 - pending);
        pending = cursor + 1;
        quoted = false;
      }
      cursor++;
      continue;
    }
    if (expr[cursor] == '\'') {
      quoted = true;
      cursor++;
      continue;
    }
    // One pass over the table; after a match the later rows are tried at
    // the new position, and the cursor only steps on when nothing matched.
    bool matched = false;
    for (const ExprTokRow& row : ExprTokTable) {
      if (!MayBeginOperator(expr[cursor])) break;
      if (!row.text) break;
      if (strincmp_2(expr + cursor, row.text, row.length) != 0) continue;
      if (cursor > pending) lx.Add(OTHER, expr + pending, cursor - pending);
      lx.Add(row.token, nullptr, static_cast<size_t>(row.length));
      cursor += static_cast<size_t>(row.length);
      pending = cursor;
      matched = true;
    }
    if (!matched) cursor++;
  }
  if (quoted) {
    char text[256];
    std::snprintf(text, sizeof text, "Unbalanced quotation mark in expression:\r%.200s", current_expr);
    VarDataError(text);
    return 0;
  }
  if (cursor > pending) lx.Add(OTHER, expr + pending, cursor - pending);
  lx.Add(NULLTOK, nullptr, 0);
  // A token lost to a failed allocation would change the expression.
  return lx.failed ? 0 : 1;
}
