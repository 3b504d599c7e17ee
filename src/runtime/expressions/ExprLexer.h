// The lexer of run-time expressions: cuts a text into operator tokens,
// names and quoted literals by the operator table `ExprTokTable`.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// Token kinds; also the rows of ExprTokTable, in table order from 1.
enum : SInt16 {
  NULLTOK = 0,
  LEFT_PAREN = 1,
  RIGHT_PAREN = 2,
  ARROW = 3,
  DOT = 4,
  ASTERISK = 5,
  SLASH = 6,
  PERCENT = 7,
  PLUS = 8,
  MINUS = 9,
  DOUBLE_EQUAL = 10,
  GREATER_EQUAL = 11,
  LESS_EQUAL = 12,
  NOT_EQUAL = 13,
  GREATER = 14,
  LESS = 15,
  EQUAL = 16,
  BANG = 17,
  USBBBOXCOMM = 18,
  AMPERSANDS = 19,
  PIPES = 20,
  STRING_TOK = 21,
  OTHER = 22,
  NUM_TOK_TYPES = 23,
};

struct ExprToken {
  SInt16 token;   // kind
  char* ptr;      // text of OTHER and STRING_TOK, terminated; null for operators
  SInt16 length;  // characters of the token
};

struct ExprTokRow {
  SInt16 token;
  const char* text;  // null for the rows that match no text
  SInt16 length;
};
constexpr int kExprTokRows = 22;
extern const ExprTokRow ExprTokTable[kExprTokRows];

// Appends the tokens of `expr` to `list` (of ExprToken), then a NULLTOK.
// `expr` is the working copy: it must have room for three times its
// length plus 2 bytes, since the texts of tokens are copied, terminated,
// behind it (terminating them in place would cut a name that follows a
// literal directly). An open quote at the end is reported (a cancelling
// message) and answers 0, as does a token the list could not take;
// otherwise 1.
SInt16 lex_expr(char* expr, ZYMList list);

// The text the caller compiled, quoted by every compile message.
extern const char* current_expr;
