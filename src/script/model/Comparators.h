// The comparisons with which the evaluator compares two values: as numbers
// when the second value looks like a number, else as texts (ASCII letters
// folded). Each answers 1 for true and 0 for false; `type` is passed on to
// `looksLikeNumber`, which does not consult it.
#pragma once

#include "platform/base/Types.h"

// Digits only; the empty text counts as a number (0).
SInt16 looksLikeNumber(char* type_ignored, char* data);
SInt16 atMost(char* compare, char* compareTo, char* type);
SInt16 atLeast(char* compare, char* compareTo, char* type);
SInt16 lessThan(char* compare, char* compareTo, char* type);
SInt16 greaterThan(char* compare, char* compareTo, char* type);
// Equality, or membership of a range lo..hi when `compareTo` holds "..";
// `compareTo` is cut at the ".." for the test and restored.
SInt16 equalOrIn(char* compare, char* compareTo, char* type);
