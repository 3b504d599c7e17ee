// String utilities: ASCII-only case-insensitive comparison and search,
// prefix tests, bounded copies, and in-place conversion between
// NUL-terminated and length-prefixed strings.
//
// Characters compare as signed 8-bit values, so Mac Roman characters from
// 128 up sort before ASCII. Case folding maps 'a'..'z' onto 'A'..'Z' and
// nothing else. A comparison answers 0 for equal, else the difference of
// the first differing folded characters (left less right), or, when one
// string is a prefix of the other, the longer one's next folded character,
// negated when the longer one is on the right.
#pragma once

#include "platform/base/Types.h"

// Folds every character of `string` in place; answers `string`.
char* strupr(char* string);
// Blanks and signs, then digits, then only blanks: the number of digits;
// 0 when the text is not such an integer.
SInt16 isint(const char* string);
// Case-insensitive over at most `n` characters.
SInt16 strincmp_2(const char* char1, const char* char2, SInt32 n);
SInt16 stricmp_2(const char* char1, const char* char2);
// Both length-prefixed: over the shorter length, then by length.
SInt16 Pstricmp(ConstStringPtr char1, ConstStringPtr char2);
SInt16 Pstrcmp(ConstStringPtr char1, ConstStringPtr char2);
// `char1` length-prefixed, `char2` NUL-terminated; until either ends.
SInt16 PCstricmp(ConstStringPtr char1, const char* char2);
// The first case-insensitive match of `contained` inside `contains`, or
// null; an empty `contained` is never found.
const char* stristr(const char* contains, const char* contained);
char* stristr(char* contains, const char* contained);
// 1 when `what` begins with `withWhat` (case-insensitive), else 0.
SInt16 startsWith(const char* what, const char* withWhat);
// Copies at most `maxlen` - 1 characters and always terminates `to`:
// the number copied, or `maxlen` when `from` was cut.
SInt32 nstrcpy(char* to, const char* from, SInt32 maxlen);
// Copies `count` bytes from `two_in` to `one_in`; the regions do not overlap.
void QuickCopy(void* one_in, const void* two_in, SInt32 count);
void Pstrcpy(StringPtr dest, ConstStringPtr src);
// In place; a buffer that may hold 255 characters must have 256 bytes.
StringPtr PtoCstr(StringPtr io_Str);
char* PtoCstr(char* io_Str);
// In place, keeping at most the first 255 characters.
StringPtr CtoPstr(StringPtr io_Str);
char* CtoPstr(char* io_Str);
// At most `in_CharacterCount` characters; the destination's length is the
// smaller of the source's and the count.
void CopyPStr(ConstStringPtr in_pSourceString, StringPtr in_pDestString, SInt16 in_CharacterCount);
