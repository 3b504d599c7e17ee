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

// The rows of the table whose operator can begin with byte `c`, one bit a
// row, by the same comparison the match uses: most bytes of an expression
// begin none, and trying every row at each of them was most of a parse.
// Each byte's rows are found the first time it is seen.
UInt32 RowsBeginningWith(char c) {
  static_assert(kExprTokRows <= 32);
  static std::array<UInt32, 256> rows{};
  static std::array<bool, 256> known{};
  const auto byte = static_cast<unsigned char>(c);
  if (!known[byte]) {
    const char one[2] = {c, 0};
    for (int row = 0; row < kExprTokRows && ExprTokTable[row].text; ++row)
      if (strincmp_2(one, ExprTokTable[row].text, 1) == 0) rows[byte] |= UInt32{1} << row;
    known[byte] = true;
  }
  return rows[byte];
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
    for (int index = 0; index < kExprTokRows; ++index) {
      const ExprTokRow& row = ExprTokTable[index];
      if (!row.text) break;
      if (!(RowsBeginningWith(expr[cursor]) & (UInt32{1} << index))) continue;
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
