// Colour cursors: the record built from a 'crsr' resource. The stored form
// is a 96-byte header (type, offsets of the pixel map and of the pixel
// data, the one-bit image, mask and hot spot) followed by the pixel map, the
// pixels and the colour table at the offsets it gives; every offset and
// size is checked against the block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/icons/Cursor.h"

struct CCrsr {
  int16_t crsrType;       // 0x8001 for a colour cursor
  PixMapHandle crsrMap;   // its colour table in pmTable
  Handle crsrData;        // pixel rows
  Handle crsrXData;       // expanded pixels, none kept here
  int16_t crsrXValid;     // depth of crsrXData, 0 when not valid
  Handle crsrXHandle;
  Bits16 crsr1Data;       // the one-bit image, stored byte order
  Bits16 crsrMask;
  Point crsrHotSpot;      // host order
  int32_t crsrXTable;
  int32_t crsrID;
};

enum : int16_t { kColorCursorType = static_cast<int16_t>(0x8001) };
enum : size_t { kCCrsrHeaderSize = 96 };

// A colour cursor from the stored bytes of a 'crsr'; null when the bytes
// are damaged (MemError() paramErr) or memory is short (-108).
CCrsrHandle NewCCursorFromBytes(const uint8_t* bytes, size_t size);
// Releases the record, its pixel map, colour table and pixels. A cursor
// that is current is replaced by the arrow first.
void DisposeCCursor(CCrsrHandle cCrsr);
