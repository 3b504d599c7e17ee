// Painting a coverage mask into the current port in its foreground colour,
// the primitive under text drawing.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// Paints a width x height mask whose top-left pixel lands at local (h, v)
// of the current port. Coverage 0 leaves a pixel, 255 paints it fully;
// between, the colour is mixed (one-bit and indexed targets take the
// nearer of the two colours). mode is a text mode: srcOr paints the
// foreground colour, srcBic the background colour, srcXor inverts where
// coverage is at least half, srcCopy also paints the mask's uncovered
// pixels in the background colour, the not forms swap covered and
// uncovered, grayishTextOr paints a colour halfway to the background.
// Clipped to the port's bits, port rectangle, visible and clip regions.
// Nothing is drawn while the pen is hidden.
void PaintCoverageMask(const uint8_t* coverage, int32_t rowStride, int32_t width, int32_t height,
                       int16_t h, int16_t v, int16_t mode);
// The same for a one-bit mask, leftmost pixel in the most significant bit.
void PaintBitMask(const uint8_t* bits, int32_t rowBytes, int32_t width, int32_t height, int16_t h,
                  int16_t v, int16_t mode);
