// Reading the stored form of a colour icon ('cicn'): an 82-byte header
// (pixel map, mask bit map, one-bit bit map, data handle), the mask rows,
// the one-bit rows, the colour table and the pixel rows, all big-endian.
// Every count and size is checked against the block before it is used, so
// a damaged resource is refused instead of being read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

struct CIconColor {
  uint16_t value = 0;
  uint16_t red = 0, green = 0, blue = 0;
};

struct CIconParts {
  Rect bounds;                  // of the pixel map; the mask and bit map share its size
  int16_t pixRowBytes = 0;      // flag bits removed
  int16_t pixelSize = 0;        // 1, 2, 4 or 8
  int16_t maskRowBytes = 0;
  Rect maskBounds;
  int16_t bmapRowBytes = 0;     // 0: no one-bit image
  Rect bmapBounds;
  uint32_t ctSeed = 0;
  int16_t ctFlags = 0;
  std::vector<CIconColor> colors;
  std::vector<uint8_t> mask;    // maskRowBytes x height
  std::vector<uint8_t> bmap;    // bmapRowBytes x height
  std::vector<uint8_t> pixels;  // pixRowBytes x height
};

enum : size_t { kCIconHeaderSize = 82 };

// Parses a 'cicn' block; false (and `out` untouched) when it is damaged:
// too short for what its header announces, an empty or negative or
// oversized rectangle, row bytes too small for the width, a depth other
// than 1, 2, 4 or 8, or a colour table that runs past the end. An empty
// colour table (a count of -1) is kept: pixel values without an entry
// draw black.
bool ParseCIcon(const uint8_t* bytes, size_t size, CIconParts* out);
