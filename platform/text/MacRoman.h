// Mac Roman, the program's own character set, and its conversion to and
// from UTF-8.
//
// Text inside the program (scripts, data files, resources, file names) is
// Mac Roman bytes. UTF-8 is used only where the desktop wants it: file names
// on disk, drawing with Unicode fonts, the desktop clipboard. Line ends are
// left alone here; text files stay bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character of a Mac Roman byte (bytes below 0x80 are ASCII).
uint32_t MacRomanToUnicode(uint8_t ch);

// The Mac Roman byte of a Unicode character, or -1 when it has none.
int UnicodeToMacRoman(uint32_t codePoint);

// Converts Mac Roman bytes to UTF-8; every byte has a character, so the
// conversion never fails and round-trips through UTF8ToMacRoman.
std::string MacRomanToUTF8(std::string_view macRoman);

// Converts UTF-8 to Mac Roman. A character without a Mac Roman byte, and
// every malformed UTF-8 sequence, becomes '?'. A letter followed by a
// combining accent (as some file systems store names) becomes the
// precomposed Mac Roman letter when there is one.
std::string UTF8ToMacRoman(std::string_view utf8);

// Case mapping over ASCII and the accented Mac Roman letters; bytes without
// a counterpart (ß, ı, symbols) are returned unchanged.
uint8_t MacRomanToUpper(uint8_t ch);
uint8_t MacRomanToLower(uint8_t ch);

// The letter without its accent (é -> e, Ñ -> N); other bytes unchanged.
uint8_t MacRomanStripDiacritic(uint8_t ch);

// Whether two Mac Roman texts are equal when case is ignored.
bool MacRomanEqualIgnoringCase(std::string_view a, std::string_view b);
