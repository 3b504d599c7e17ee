// The evaluator: `FromTokenTypes` computes the values of one compiled token
// in the context of the reference being read and hands them over through
// the grab protocol (`GrabRec`, the request flags `ssf`, the direct-reference
// slot of `gf`). A token may give no value, one, or many; the caller asks
// for value `*which` (counted from 0), or for all of them in collect-all
// mode. Also the text form of numbers used wherever the engine prints one.
//
// Files: Evaluator.cpp (the evaluation model: start, skipping, literals,
// operand fetch, the combination loop, delivery), EvaluatorOps.cpp (numbers,
// texts and truth values); the reference codes are in ReferenceOperators.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"

// The datum of a `tTokenList` token: a count and the values, laid out as
// the `count` and `tokens` fields of an inline entry record.
struct TokenListDatum {
  SInt16 count;
  TokenValue* tokens;
};

// Evaluations nested deeper than this are stopped and reported, so that a
// script that reads itself without end cannot exhaust the call stack.
constexpr SInt16 kMaxEvalDepth = 1000;

// Nonzero while inline tokens are not to be expanded (the editing layer
// looks for the token that holds a value).
extern SInt16 realSHALLOW;
// Nonzero while inline entries are evaluated by value.
extern SInt16 callByValueInline;

// 1 when the wanted value was delivered into `theRec` (single-value mode),
// else 0; in collect-all mode every value is pushed into `theRec->value`
// and the result is 0. `index` is the token's position in the entry of
// `theRec->from`, or -1.
SInt16 FromTokenTypes(char* token, SInt16 in_type, SInt16* which, GrabRec* theRec, SInt16 index);
// A reference the caller validated just before its next `FromTokenTypes`
// call, nothing run between: that call takes it as checked (and clears
// it), so a value's context is not validated again at every level.
extern EntryRef* evalFromChecked;

// The text of a number: fixed notation with trailing zeros removed below
// 10,000,000,000, exponent notation from there.
void ConfigNumberToString(double numberValue, infstr infbuf);
// Removes trailing zeros after a decimal point, then a final point.
void PrettyNumber(char* number);

// A text read as a number the way "%f" reads it: the number it begins
// with, 0 when it begins with none.
float ReadFloat(const char* text);

// Whether a script value counts as false: exactly "0", or the false word
// in any case.
bool IsFalseValue(const char* value);

// The current nesting of evaluations.
SInt16 EvalDepth();
