// Off-screen buffers that stimuli are prepared in: graphics worlds, and
// bitmap records that hold one-bit rows or a pixel map of any depth.
//
// A bitmap record keeps its kind apart from its row bytes: at 32 bits a
// buffer over 4,095 pixels wide has 16,384 row bytes or more, which the
// old marks in the top two bits of a 16-bit count would misread.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixMap.h"

enum class OffscrKind : UInt8 {
  kBitMap,  // baseAddr points at one-bit rows
  kPixMap,  // baseAddr holds a PixMapHandle whose storage holds the rows
};

struct OffscrBitMap {
  Ptr baseAddr = nullptr;  // empty when there is no buffer
  SInt32 rowBytes = 0;     // bytes between rows, no marks
  Rect bounds{};
  OffscrKind kind = OffscrKind::kBitMap;
};

// Whether drawing into the buffer needs a colour work port.
inline bool IsPixMapBuffer(const OffscrBitMap& bm) { return bm.kind == OffscrKind::kPixMap; }
inline PixMapHandle BufferPixMap(const OffscrBitMap& bm) {
  return IsPixMapBuffer(bm) ? reinterpret_cast<PixMapHandle>(bm.baseAddr) : nullptr;
}
// The platform's description of the buffer, for copies and ports.
BitMap BufferAsBitMap(const OffscrBitMap& bm);

// Bytes between the rows of a buffer `width` pixels wide: always at least
// one byte beyond the pixels, and even.
SInt32 OffscrRowBytes(SInt16 depth, SInt32 width);

// When `*gWorld` is empty, makes a world of `depth` bits over the port's
// rectangle (window coordinates) with `cTab` when given, erased with the
// background colour when `fill_bg_color` (else white). A failure is
// reported with `error_message` (or the standard text) and leaves it empty.
void AllocOffscrGWorld(SInt16 stim_port, GWorldPtr* gWorld, CTabHandle cTab, SInt16 depth, SInt16 fill_bg_color,
                       const char* error_message);
// When `bit_map->baseAddr` is empty, makes a buffer over the port's
// rectangle; a failure is reported and leaves it empty.
void AllocOffscrBuf(SInt16 stim_port, OffscrBitMap* bit_map, SInt16 depth, SInt16 fill_bg_color,
                    const char* error_message);
// Frees a buffer made by AllocOffscrBuf and empties it; nothing when empty.
void FreeOffscrBuf(OffscrBitMap* bit_map);
