// Bit maps and pixel maps in the original layouts: 1, 2, 4 and 8 bits
// indexed with the leftmost pixel in the most significant bits, 16 bits as
// x-5-5-5 and 32 bits as xRGB, both big-endian; rows `rowBytes & 0x3FFF`
// bytes apart, the row's top two bits being flags. A pixel map whose rows
// do not fit those 14 bits (over 4,095 pixels wide at 32 bits) keeps its
// count in `rowBytesLong` instead, apart from the flags.
//
// A BitMap record passed to copies and ports may describe three things,
// told apart by its row-bytes flags (as callers set them):
//   flags 00: a one-bit bit map at baseAddr;
//   flags 10 (0x8000): the record is the start of a PixMap;
//   flags 11 (0xC000): baseAddr holds a PixMapHandle (a colour port's bits).
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

struct BitMap {
  Ptr baseAddr;
  int16_t rowBytes;
  Rect bounds;
};
using BitMapPtr = BitMap*;

// The first three fields are laid out as in BitMap, so a PixMap's address
// can be passed where a BitMap is asked for.
struct PixMap {
  Ptr baseAddr;
  int16_t rowBytes;  // with kPixMapFlag set
  Rect bounds;
  int16_t pmVersion;
  int16_t packType;
  int32_t packSize;
  Fixed hRes;
  Fixed vRes;
  int16_t pixelType;  // 0 indexed, RGBDirect 16
  int16_t pixelSize;  // 1, 2, 4, 8, 16, 32
  int16_t cmpCount;   // 1 indexed, 3 direct
  int16_t cmpSize;    // bits per component
  OSType pixelFormat;
  CTabHandle pmTable;
  void* pmExt;
  int32_t rowBytesLong;  // the row bytes when the 14-bit field cannot hold them, else 0
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

constexpr int16_t kPixMapFlag = static_cast<int16_t>(0x8000);
constexpr int16_t kPixMapHandleFlags = static_cast<int16_t>(0xC000);
constexpr int16_t kRowBytesMask = 0x3FFF;
constexpr int16_t RGBDirect = 16;
constexpr Fixed kDefaultResolution = 72 << 16;

// Bytes between rows, without the flags.
inline int32_t RowBytesOf(int16_t rowBytes) { return rowBytes & kRowBytesMask; }
// Bytes between a pixel map's rows, wherever they are kept.
inline int32_t PixMapRowBytes(const PixMap& p) { return p.rowBytesLong ? p.rowBytesLong : RowBytesOf(p.rowBytes); }
// Sets a pixel map's row bytes, any positive count, keeping its flags. A
// count beyond 14 bits leaves the 16-bit field with the flags alone.
void SetPixMapRowBytes(PixMapHandle pm, int32_t rowBytes);

// A new pixel map with no pixels (baseAddr null), depth 1 and the standard
// one-bit table; null with MemError() -108 when memory is short.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);  // disposes its colour table too
// Copies the record and its colour table; the pixels stay shared.
void CopyPixMap(PixMapHandle src, PixMapHandle dst);
Ptr GetPixBaseAddr(PixMapHandle pm);
int32_t GetPixRowBytes(PixMapHandle pm);
// Fills the fields that follow from the depth: pixel type, component count
// and size, and (indexed) a new standard colour table replacing the old one.
OSErr SetPixMapDepth(PixMapHandle pm, int16_t depth);

// Row bytes for width pixels at depth bits, rounded up to an even number
// of bytes (the smallest valid), and the same rounded to a multiple of 4.
int32_t MinRowBytes(int32_t width, int16_t depth);
int32_t LongRowBytes(int32_t width, int16_t depth);
