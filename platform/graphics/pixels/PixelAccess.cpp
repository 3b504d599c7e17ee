// Single-pixel reads and writes in the original layouts, and the mapping
// of colours to pixel values at each depth.
#include "platform/graphics/pixels/PixelAccess.h"

#include "platform/graphics/shapes/Geometry.h"

namespace {

// The right and bottom edges are exclusive. A target without a base has no inside, so the readers
// and writers below never dereference a null base.
bool Inside(const PixelTarget& t, int32_t h, int32_t v) {
  return t.base && h >= t.bounds.left && h < t.bounds.right && v >= t.bounds.top &&
         v < t.bounds.bottom;
}

}  // namespace

uint16_t Expand5(uint32_t c5) {
  // The mask lets callers pass a shifted pixel without isolating the component. Repeating the bits
  // fills the full range: 31 becomes 0xFFFF and 16 becomes 0x8421.
  c5 &= 0x1F;
  return static_cast<uint16_t>((c5 << 11) | (c5 << 6) | (c5 << 1) | (c5 >> 4));
}

// Multiplying by 0x0101 repeats the byte, so 0x80 becomes 0x8080 and 255 becomes 0xFFFF.
uint16_t Expand8(uint32_t c8) { return static_cast<uint16_t>((c8 & 0xFF) * 0x0101); }

PixelTarget ResolvePixMap(PixMapHandle pm) {
  PixelTarget t;
  if (!pm || !*pm) return t;
  const PixMap& p = **pm;
  t.base = reinterpret_cast<uint8_t*>(p.baseAddr);
  t.rowBytes = PixMapRowBytes(p);
  t.bounds = p.bounds;
  t.depth = p.pixelSize;
  t.table = p.pixelSize <= 8 ? p.pmTable : nullptr;
  // This points into the handle's block, so the target holds good only while that block stays
  // where it is.
  t.pixMap = &p;
  return t;
}

PixelTarget ResolveBits(const BitMap* bits) {
  PixelTarget t;
  if (!bits) return t;
  // Tested before the single flag, because 0xC000 contains 0x8000 and would pass that test too.
  if ((bits->rowBytes & kPixMapHandleFlags) == kPixMapHandleFlags) {
    t = ResolvePixMap(reinterpret_cast<PixMapHandle>(bits->baseAddr));
    // A colour port's description (no row bytes of its own) follows its
    // pixel map's bounds, as not every caller keeps the record in step. One
    // with row bytes is a copy of the screen's (a black-and-white port on a
    // deep screen): its bounds place the port's origin on the screen's
    // pixels, so they are in force.
    if (RowBytesOf(bits->rowBytes) != 0 && t.base) {
      // The size comes from the pixel map and the origin from the record. A 640 by 480 map with a
      // record at left -50, top -20 gets right 590 and bottom 460.
      const int32_t width = t.bounds.right - t.bounds.left, height = t.bounds.bottom - t.bounds.top;
      t.bounds = Rect{bits->bounds.top, bits->bounds.left, PinToPlane(bits->bounds.top + height),
                      PinToPlane(bits->bounds.left + width)};
    }
    return t;
  }
  // Here the record itself is the start of a PixMap, so the fields beyond BitMap's three can be
  // read through the cast.
  if (bits->rowBytes & kPixMapFlag) {
    const PixMap* p = reinterpret_cast<const PixMap*>(bits);
    t.base = reinterpret_cast<uint8_t*>(p->baseAddr);
    t.rowBytes = PixMapRowBytes(*p);
    t.bounds = p->bounds;
    t.depth = p->pixelSize;
    t.table = p->pixelSize <= 8 ? p->pmTable : nullptr;
    t.pixMap = p;
    return t;
  }
  t.base = reinterpret_cast<uint8_t*>(bits->baseAddr);
  t.rowBytes = RowBytesOf(bits->rowBytes);
  t.bounds = bits->bounds;
  t.depth = 1;
  return t;
}

uint32_t GetPixelValue(const PixelTarget& t, int32_t h, int32_t v) {
  if (!Inside(t, h, v)) return 0;
  // The row offset is computed in 64 bits, so a tall map with long rows does not overflow it.
  const uint8_t* row = t.base + static_cast<int64_t>(v - t.bounds.top) * t.rowBytes;
  int32_t x = h - t.bounds.left;
  switch (t.depth) {
    // The leftmost pixel sits in the highest bits. At depth 1, x = 10 is byte 1 shifted by 5; at
    // depth 4, x = 3 is byte 1 shifted by 0.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (row[x >> 1] >> (4 - 4 * (x & 1))) & 15;
    case 8: return row[x];
    case 16: return (uint32_t{row[2 * x]} << 8) | row[2 * x + 1];
    case 32: {
      const uint8_t* p = row + 4 * x;
      return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    default: return 0;
  }
}

void SetPixelValue(const PixelTarget& t, int32_t h, int32_t v, uint32_t value) {
  if (!Inside(t, h, v)) return;
  uint8_t* row = t.base + static_cast<int64_t>(v - t.bounds.top) * t.rowBytes;
  int32_t x = h - t.bounds.left;
  // Clears the pixel's own bits and then inserts the masked value, so neighbours in the same byte
  // survive. At depth 2, writing 3 at x = 1 into a zero byte gives 0x30.
  auto setBits = [](uint8_t* byte, int shift, uint32_t mask, uint32_t val) {
    *byte = static_cast<uint8_t>((*byte & ~(mask << shift)) | ((val & mask) << shift));
  };
  switch (t.depth) {
    case 1: setBits(&row[x >> 3], 7 - (x & 7), 1, value); break;
    case 2: setBits(&row[x >> 2], 6 - 2 * (x & 3), 3, value); break;
    case 4: setBits(&row[x >> 1], 4 - 4 * (x & 1), 15, value); break;
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 16:
      // Bytes are stored one at a time, high byte first, which keeps the layout big-endian on any
      // processor.
      row[2 * x] = static_cast<uint8_t>(value >> 8);
      row[2 * x + 1] = static_cast<uint8_t>(value);
      break;
    case 32: {
      uint8_t* p = row + 4 * x;
      p[0] = static_cast<uint8_t>(value >> 24);
      p[1] = static_cast<uint8_t>(value >> 16);
      p[2] = static_cast<uint8_t>(value >> 8);
      p[3] = static_cast<uint8_t>(value);
      break;
    }
    default: break;
  }
}

RGBColor PixelValueToRGB(const PixelTarget& t, uint32_t value) {
  switch (t.depth) {
    // The shifts bring each component to the low end, and Expand5 drops whatever lies above it.
    case 16: return {Expand5(value >> 10), Expand5(value >> 5), Expand5(value)};
    case 32: return {Expand8(value >> 16), Expand8(value >> 8), Expand8(value)};
    default: break;
  }
  if (!t.table) {
    // A one-bit bit map: 0 white, 1 black.
    return (value & 1) ? RGBColor{0, 0, 0} : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  }
  // A value the table has no entry for is black; an empty table is never
  // indexed.
  const auto entries = static_cast<uint32_t>(ColorTableEntries(t.table));
  if (entries == 0) return RGBColor{};
  const ColorTable& ct = **t.table;
  // In a device table the position is the pixel value. Other tables are searched by their value
  // fields, where the first match wins, and position serves only as a fallback when none matches.
  bool device = (ct.ctFlags & kDeviceColorTableFlag) != 0;
  if (device) return value < entries ? ct.ctTable[value].rgb : RGBColor{};
  for (uint32_t k = 0; k < entries; ++k)
    if (static_cast<uint32_t>(ct.ctTable[k].value) == value) return ct.ctTable[k].rgb;
  if (value < entries) return ct.ctTable[value].rgb;
  return RGBColor{};
}

uint32_t RGBToPixelValue(const PixelTarget& t, const RGBColor& c) {
  switch (t.depth) {
    // Each component keeps its top 5 bits and the top bit of the pixel stays 0. Full red and blue
    // without green give 0x7C1F.
    case 16: return (uint32_t{c.red} >> 11 << 10) | (uint32_t{c.green} >> 11 << 5) | (c.blue >> 11);
    case 32: return (uint32_t{c.red} >> 8 << 16) | (uint32_t{c.green} >> 8 << 8) | (c.blue >> 8);
    default: break;
  }
  if (!t.table) {
    // Nearer to black than to white is black.
    uint32_t sum = uint32_t{c.red} + c.green + c.blue;
    // Compares twice the sum with white's sum of 196,605, avoiding a fraction. Grey 0x7FFF gives
    // 196,602 and is black; grey 0x8000 gives 196,608 and is white.
    return 2 * sum < 3u * 0xFFFFu ? 1 : 0;
  }
  // The mask keeps the index within the depth, for example 0 to 15 at 4 bits.
  return static_cast<uint32_t>(NearestColorIndex(t.table, c)) & ((1u << t.depth) - 1);
}

RGBColor GetPixelRGB(const BitMap* bits, int16_t h, int16_t v) {
  PixelTarget t = ResolveBits(bits);
  // A point outside the bounds reads as value 0 and returns that value's colour, which is white
  // for a one-bit map. Null bits also give white, through the default target of depth 1 without a
  // table.
  return PixelValueToRGB(t, GetPixelValue(t, h, v));
}

RGBColor GetPixelRGB(PixMapHandle pm, int16_t h, int16_t v) {
  PixelTarget t = ResolvePixMap(pm);
  return PixelValueToRGB(t, GetPixelValue(t, h, v));
}

uint32_t GetPixelValue(PixMapHandle pm, int16_t h, int16_t v) {
  return GetPixelValue(ResolvePixMap(pm), h, v);
}
