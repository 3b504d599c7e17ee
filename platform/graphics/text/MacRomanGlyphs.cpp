// Mac Roman to Unicode for glyph lookup: the encoding's own table, plus the
// symbols the system font drew for a few control bytes.
#include "platform/graphics/text/MacRomanGlyphs.h"

#include "platform/text/MacRoman.h"

uint32_t MacRomanGlyphCode(uint8_t ch) {
  if (ch >= 0x80) return MacRomanToUnicode(ch);
  switch (ch) {
    case 0x11: return 0x2318;  // command key
    case 0x12: return 0x2713;  // check mark
    case 0x13: return 0x25C6;  // diamond
    case 0x14: return 0xF8FF;  // maker's logo
    default: break;
  }
  if (ch < 0x20 || ch == 0x7F) return 0;
  return ch;
}
