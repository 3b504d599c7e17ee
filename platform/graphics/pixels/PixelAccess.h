// Reading and writing single pixels of any bit map or pixel map, and the
// resolved description of a BitMap record that the drawing code works on.
// Tests use the readers to check exact pixels at any depth.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/PixMap.h"

// What a BitMap record stands for, with the flags resolved.
struct PixelTarget {
  uint8_t* base = nullptr;
  int32_t rowBytes = 0;
  Rect bounds{};
  int16_t depth = 1;
  CTabHandle table = nullptr;  // null for one-bit bit maps and direct pixels
  const PixMap* pixMap = nullptr;  // the pixel map, when there is one
};
PixelTarget ResolveBits(const BitMap* bits);
PixelTarget ResolvePixMap(PixMapHandle pm);

// The raw pixel value at local (h, v); 0 outside bounds.
uint32_t GetPixelValue(const PixelTarget& t, int32_t h, int32_t v);
void SetPixelValue(const PixelTarget& t, int32_t h, int32_t v, uint32_t value);

// Colour of a pixel value at the target's depth (one-bit maps: 0 white, 1 black).
RGBColor PixelValueToRGB(const PixelTarget& t, uint32_t value);
// Pixel value nearest to a colour at the target's depth.
uint32_t RGBToPixelValue(const PixelTarget& t, const RGBColor& c);

// Convenience readers for tests.
RGBColor GetPixelRGB(const BitMap* bits, int16_t h, int16_t v);
RGBColor GetPixelRGB(PixMapHandle pm, int16_t h, int16_t v);
uint32_t GetPixelValue(PixMapHandle pm, int16_t h, int16_t v);

// 16-bit components to and from 5 and 8 bits, replicating the high bits.
uint16_t Expand5(uint32_t c5);
uint16_t Expand8(uint32_t c8);
