// Which Unicode character a Mac Roman byte shows, for finding its glyph in
// fonts that are indexed by Unicode.
#pragma once

#include <cstdint>

// The character drawn for `ch`; 0 for the control bytes that draw nothing.
// Bytes 0x11 to 0x14 are the symbols the system font kept there (command
// key, check mark, diamond, maker's logo).
uint32_t MacRomanGlyphCode(uint8_t ch);
