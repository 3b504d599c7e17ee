// Lays out a run of Mac Roman bytes in one font, size and face: the widths
// that measuring answers and the one-bit image that drawing paints. Faces
// are drawn from the plain glyphs as the original machine did for bitmap
// fonts:
//   bold       the glyph again one pixel right; one pixel wider
//   italic     rows sheared right, one pixel every two rows above the baseline
//   underline  a line two rows under the baseline, broken one pixel around descenders
//   outline    a one-pixel ring around the shape, inside left clear; one pixel wider
//   shadow     the ring and its copy one pixel down and right; two pixels wider
//   condense   one pixel narrower; extend one pixel wider
// Bytes that draw nothing (control bytes) have no width and no extras.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

// Face bits as the port keeps them.
enum : uint8_t {
  kFaceBold = 1,
  kFaceItalic = 2,
  kFaceUnderline = 4,
  kFaceOutline = 8,
  kFaceShadow = 0x10,
  kFaceCondense = 0x20,
  kFaceExtend = 0x40,
};

struct TextStyle {
  int16_t font = 0;
  int16_t size = 0;
  uint8_t face = 0;
  Fixed spaceExtra = 0;  // added to the width of every space (0x20)
};

// Ascent, descent, widest advance and leading of a style; bold, outline and
// shadow widen the widest advance, italic and the other faces leave it.
struct TextMetrics {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t widMax = 0;
  int16_t leading = 0;
};
TextMetrics MeasureStyleMetrics(const TextStyle& style);

// Width in whole pixels of `count` bytes; fractions of the space extra add
// up before the sum is rounded.
int32_t MeasureRunWidth(const TextStyle& style, const uint8_t* text, int32_t count);

// Pen offsets: `offsets[i]` is where byte i starts and `offsets[count]`
// where the run ends, each rounded like the total width.
void MeasureRunOffsets(const TextStyle& style, const uint8_t* text, int32_t count,
                       std::vector<int32_t>& offsets);

// The painted pixels of a run drawn with the pen at (0, 0) on the baseline:
// `bits` holds one byte per pixel, row by row; pixel (x, y) of the image
// lies at (left + x, y - top) from the pen.
struct TextImage {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;  // what the pen moves by
  std::vector<uint8_t> bits;
  bool Pixel(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x] != 0;
  }
};
TextImage LayoutRun(const TextStyle& style, const uint8_t* text, int32_t count);
