// Format checks of typed values: integers, numbers, rationals and truth
// values. Each answers 0 for a valid text, 1 for a text not of the format
// and -1 for a value outside the range. The bounds are texts and are used
// only when `lower` is given; without `upper` only the lower bound holds.
#pragma once

#include "platform/base/Types.h"

// An optional sign and then only digits; the empty text passes. Text and
// bounds are read as wide integers, so a value beyond 16 bits is outside
// any range.
SInt16 CheckInteger(const char* text, const char* lower, const char* upper);
// An optional sign and then only digits and points (any number of them);
// the range compares single-precision values.
SInt16 CheckFloat(const char* text, const char* lower, const char* upper);
// A whole number, a fraction or both ("3", "3/4", "1 3/4"): at most one
// "/", at most one space, a space only before the "/" of a fraction; other
// characters are not examined. No range.
SInt16 CheckRational(const char* text, const char* lower, const char* upper);
// Begins with one of t, y, f, n (either case), 0 or 1; the empty text
// fails. No range.
SInt16 CheckBoolean(const char* text, const char* lower, const char* upper);
