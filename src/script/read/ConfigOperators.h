// The script language's two fixed vocabularies: the operator table (42
// rows) and the table of built-in function names (59 rows), with the kind
// of every code (`opToType`) and the symbol characters that can start an
// operator (`symbolChar`).
//
// Matching always takes the first fitting row, so the row order is part of
// the language: the tokenizer, the compiler and the release of compiled
// tokens all walk these rows in order.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

constexpr SInt16 kOperatorCount = 42;
constexpr SInt16 kFunctionCount = 59;

// Rows with a fixed meaning elsewhere.
enum : SInt16 {
  kRowParen = 0,
  kRowBracket = 1,
  kRowRefBehind = 2,   // ".*"
  kRowLitArrowAt = 3,  // "@>"
  kRowDirectRef = 4,   // "@+"
  kRowListGet = 7,     // "?"
  kRowItem = 11,       // "."
  kRowLabelRef = 13,   // backquote
  kRowBrace = 22,
  kRowMod = 29,        // "%"
  kRowAdd = 30,        // "+"
  kRowSub = 32,        // "-"
  kRowFileRef = 40,    // "f^"
};

extern const char ops1[kOperatorCount + 1];  // first characters
extern const char ops2[kOperatorCount];      // second characters, 0 for none
extern const char mods[kOperatorCount];      // '=' for a compound-assignment form
extern const SInt16 opOrd[kOperatorCount];   // precedence; lower becomes the root
extern const SInt16 opCodes[kOperatorCount];
extern const char opType[kOperatorCount];

extern const char* const funcs[kFunctionCount + 1];  // ended by null
extern const SInt16 funcCodes[kFunctionCount];
extern const char funcType[kFunctionCount];

// The kind of every code of the two tables, the function table winning.
extern char opToType[kOpTypesCount];
// Nonzero for every character that begins an operator row.
extern char symbolChar[128];

// The rows of each first character in table order, so that a match tries
// only the rows of the character at hand: its first row (-1 for none) and
// after each row the next of the same character (-1 after the last).
extern SInt8 firstRowOf[128];
extern SInt8 nextRowOf[kOperatorCount];
// The prefix rows (one operand) in table order, and how many there are.
extern SInt8 prefixRows[kOperatorCount];
extern SInt16 prefixRowCount;

// Fills `opToType`, `symbolChar` and the row orders from the tables. They
// start filled, so the tokenizer is right before any entry table exists;
// calling this again changes nothing.
void FillOperatorTables();

inline bool IsSymbolChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 128 && symbolChar[u] != 0;
}

// Whether a token of this type word may stand for several values, so that
// an operation applied to it is compiled in its distributed form.
bool IsMultiValued(SInt16 type);

// The function-table row of `name` (case-insensitive on ASCII letters), or
// -1. Relies on the rows being grouped by first letter in ascending order.
SInt16 FindFunctionRow(const char* name);
