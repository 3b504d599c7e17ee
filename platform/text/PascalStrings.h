// Length-prefixed strings at the boundary of platform calls: conversion to
// and from C strings, in place and by copy, and comparison.
//
// A length-prefixed string holds its length (0 to 255) in its first byte and
// no terminator. Conversions truncate to 255 characters; nothing here reads
// or writes beyond the stated lengths.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Types.h"

// Copies a C string into a length-prefixed one (truncated to 255; a null
// string gives the empty one); the two may be the same buffer.
void CopyCStringToPascal(const char* src, Str255 dst);
// Copies a length-prefixed string into a C string; `dst` needs 256 bytes;
// the two may be the same buffer.
void CopyPascalStringToC(ConstStr255Param src, char* dst);

// The same, under their older names.
void c2pstrcpy(Str255 dst, const char* src);
void p2cstrcpy(char* dst, ConstStr255Param src);

// In-place conversions; both return their argument. A C string longer than
// 255 characters is cut at 255.
StringPtr c2pstr(char* aStr);
char* p2cstr(StringPtr aStr);

// Between length-prefixed strings and standard strings (truncating).
std::string PStringToString(ConstStr255Param src);
void StringToPString(std::string_view src, Str255 dst);

// Whether two length-prefixed Mac Roman strings are equal; case and accents
// are ignored unless asked to count.
Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                    Boolean diacSensitive);

// Orders two length-prefixed Mac Roman strings: -1, 0 or 1. Characters are
// compared by byte value after the same folding as EqualString; a string
// that is a prefix of the other sorts first.
SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                 Boolean diacSensitive);
