// The fonts of printed pages: the outline file of each row of the screen's
// font map, as cairo font faces, bold thickened from the plain face
// (italic is a slant of the text, see PageText.cpp). Glyphs are placed at
// the screen's advances, so a printed line breaks and measures exactly as
// on screen.
#pragma once

#include <cstdint>

typedef struct _cairo_font_face cairo_font_face_t;

struct PdfFont {
  cairo_font_face_t* face = nullptr;  // null when no font file can be read
  bool byteEncoded = false;           // glyphs found by the byte itself (symbol fonts)
};

// The face for font `fontNum` with the bold bit of `face`;
// unknown numbers and unreadable files fall back as on screen. Faces live
// as long as the process.
PdfFont GetPdfFont(int16_t fontNum, uint8_t face);

// The glyph drawn for the Mac Roman byte `ch` in `font`, as the screen
// finds it; false when the byte draws nothing.
bool PdfGlyphIndex(const PdfFont& font, uint8_t ch, unsigned long* index);
