// Fonts at one size: FreeType faces from the font map rendered to one-bit
// glyph images, cached per font number and size for the life of the
// process. Screen text of the original machine was one-bit, so no glyph is
// anti-aliased. Main thread only, like the rest of the drawing layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One glyph in the plain face: a byte per pixel (0 or 1), `width` by
// `height`, its top-left `left` pixels right of the pen and `top` pixels
// above the baseline.
struct FontGlyph {
  int16_t advance = 0;
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint8_t> bits;
  bool Pixel(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x] != 0;
  }
};

class FontStrike {
 public:
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t leading = 0;
  int16_t widMax = 0;
  // The glyph drawn for the Mac Roman byte `ch`.
  virtual const FontGlyph& Glyph(uint8_t ch) = 0;
  virtual ~FontStrike() = default;
};

// The strike of `fontNum` at `size` points (0 = the default size). Sizes
// are clamped to 1..512. Never null: a font whose files are missing falls
// back to the application font, and without any font file to blank glyphs
// of half the size's width.
FontStrike& GetFontStrike(int16_t fontNum, int16_t size);
