// Rotating pixels: the source and destination rectangles clipped to one
// another, pixels moved at any depth, and the bit map switched or copied
// back.
#include "toolkit/drawing/Rotation.h"

#include <algorithm>
#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "toolkit/drawing/OffscreenRedraw.h"

namespace {

// A bit map's or pixel map's pixels.
struct Pixels {
  uint8_t* base = nullptr;
  int32_t rowBytes = 0;
  Rect bounds{};
  int16_t depth = 1;
  PixMap* pixMap = nullptr;  // when the description names one
};

// Tells the three forms of a map apart by the marks in its row bytes. With all the handle marks
// set, baseAddr holds a handle to a pixel map; with the pixel-map mark, the record itself is a
// pixel map; otherwise it is a plain bit map and the depth stays 1. The result holds bare
// pointers, one perhaps read through a handle, so it must be worked out again after anything that
// can move memory.
Pixels Resolve(BitMap* bits) {
  Pixels p;
  if ((bits->rowBytes & kPixMapHandleFlags) == kPixMapHandleFlags) {
    auto pm = reinterpret_cast<PixMapHandle>(bits->baseAddr);
    // A null handle leaves pixMap null, and the plain branch below then takes the same null
    // baseAddr as the base, which RotatePixmap90 refuses.
    p.pixMap = pm ? *pm : nullptr;
  } else if (bits->rowBytes & kPixMapFlag) {
    p.pixMap = reinterpret_cast<PixMap*>(bits);
  }
  if (p.pixMap) {
    p.base = reinterpret_cast<uint8_t*>(p.pixMap->baseAddr);
    p.rowBytes = RowBytesOf(p.pixMap->rowBytes);
    p.bounds = p.pixMap->bounds;
    p.depth = p.pixMap->pixelSize;
  } else {
    p.base = reinterpret_cast<uint8_t*>(bits->baseAddr);
    p.rowBytes = RowBytesOf(bits->rowBytes);
    p.bounds = bits->bounds;
  }
  return p;
}

bool KnownDepth(int16_t d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

// Pixel (x, y) in the map's coordinates, as raw bits; 16 and 32 bits as
// their bytes.
uint32_t Get(const Pixels& p, int32_t x, int32_t y) {
  const uint8_t* row = p.base + int64_t{y - p.bounds.top} * p.rowBytes;
  const int32_t col = x - p.bounds.left;
  if (p.depth < 8) {
    const int32_t bit = col * p.depth;
    // The leftmost pixel sits in a byte's highest bits. At depth 2, column 1 starts at bit 2, so
    // the shift is 8 - 2 - 2 = 4 and the pixel is bits 5 and 4 of byte 0.
    const int shift = 8 - p.depth - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << p.depth) - 1);
  }
  uint32_t v = 0;
  // The bytes are moved in memory order, not read as a number. Set writes them back the same way,
  // so a pixel survives on either byte order, but the value is no colour to calculate with.
  std::memcpy(&v, row + int64_t{col} * (p.depth / 8), static_cast<size_t>(p.depth / 8));
  return v;
}

void Set(const Pixels& p, int32_t x, int32_t y, uint32_t v) {
  uint8_t* row = p.base + int64_t{y - p.bounds.top} * p.rowBytes;
  const int32_t col = x - p.bounds.left;
  if (p.depth < 8) {
    const int32_t bit = col * p.depth;
    const int shift = 8 - p.depth - bit % 8;
    const auto mask = static_cast<uint8_t>(((1u << p.depth) - 1) << shift);
    uint8_t& b = row[bit / 8];
    // Only the pixel's own bits change, as its neighbours share the byte. At depth 4 and column 1,
    // writing 0xC over 0xA5 uses mask 0x0F and gives 0xAC.
    b = static_cast<uint8_t>((b & ~mask) | ((v << shift) & mask));
    return;
  }
  std::memcpy(row + int64_t{col} * (p.depth / 8), &v, static_cast<size_t>(p.depth / 8));
}

// Rectangles that do not touch give an empty one, never an inverted one, so the pixel loops run
// zero times and sizes do not go negative.
Rect Meet(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// Cuts the source part to the pixels that land in the destination part,
// then works the destination part out from it, so both name one set.
void ClipToEachOther(const Rect& area, const Rect& R, bool cw, Rect* src, Rect* dst) {
  Rect lands;
  // Maps the destination part back to the source. With area (0, 0, 2, 3) as top, left, bottom,
  // right, R is (0, 0, 3, 2). Clockwise, a destination cut to its left column (0, 0, 3, 1) gives
  // (1, 0, 2, 3), the bottom row of the source.
  if (cw) {
    lands = Rect{S16(area.bottom - (dst->right - R.left)), S16(area.left + dst->top - R.top),
                 S16(area.bottom - (dst->left - R.left)), S16(area.left + dst->bottom - R.top)};
  } else {
    lands = Rect{S16(area.top + dst->left - R.left), S16(R.top + area.right - dst->bottom),
                 S16(area.top + dst->right - R.left), S16(R.top + area.right - dst->top)};
  }
  *src = Meet(*src, lands);
  // The same mapping forwards: the source row (1, 0, 2, 3) gives the column (0, 0, 3, 1) again.
  // These are edges, not pixels, so there is no -1 here as there is in the pixel loop.
  if (cw) {
    *dst = Rect{S16(R.top + src->left - area.left), S16(R.left + area.bottom - src->bottom),
                S16(R.top + src->right - area.left), S16(R.left + area.bottom - src->top)};
  } else {
    *dst = Rect{S16(R.top + area.right - src->right), S16(R.left + src->top - area.top),
                S16(R.top + area.right - src->left), S16(R.left + src->bottom - area.top)};
  }
}

// Whether rows of `rowBytes` hold the bounds' width at `depth`.
bool RowsHold(int32_t rowBytes, const Rect& bounds, int16_t depth) {
  // A 1-bit map 20 pixels wide needs 20 bits, so 2 row bytes fail and 4 pass. Without this check
  // Get and Set could step outside a row.
  return int64_t{rowBytes} * 8 >= int64_t{depth} * (bounds.right - bounds.left);
}

// The marker is not a callable address, so it must be compared before the call. A null `release`
// leaves the block alone.
void GiveBack(RotateReleaseProc release, Ptr block) {
  if (!release || !block) return;
  if (release == kRotateDisposePtr)
    DisposePtr(block);
  else
    release(block);
}

}  // namespace

// Every refusal comes before the first change to `bmap`, `bmap2` or `area`, so an answer of 0
// leaves all three as they were. The pixels are first turned into a second buffer, since source
// and destination would overlap in one.
short RotatePixmap90(BitMap* bmap, BitMap* bmap2, Rect* area, short cw, short copyBits, RotateAllocateProc Allocate,
                     RotateReleaseProc Release, RgnHandle saveRgn, RgnHandle restoreRgn) {
  if (!bmap || !area || (!Allocate && !bmap2)) return 0;
  Pixels src = Resolve(bmap);
  if (!src.base || !KnownDepth(src.depth) || !RowsHold(src.rowBytes, src.bounds, src.depth)) return 0;
  const int32_t h = area->bottom - area->top, w = area->right - area->left;
  if (h <= 0 || w <= 0) return 0;
  // Same top-left corner with the sides swapped: area (10, 20, 40, 100) has h 30 and w 80, so R is
  // (10, 20, 90, 50).
  const Rect R{area->top, area->left, S16(area->top + w), S16(area->left + h)};

  Pixels dst;
  dst.depth = src.depth;
  Ptr block = nullptr;
  if (Allocate) {
    // A rotated row is as wide as the area is high, and there are `w` such rows.
    dst.rowBytes = OffscreenRowBytes(src.depth, h);
    // The switched map keeps its row bytes in 14 bits.
    if (dst.rowBytes > kRowBytesMask) return 0;
    const int64_t size = int64_t{w} * dst.rowBytes;
    if (size > INT32_MAX) return 0;
    block = Allocate == kRotateNewPtr ? NewPtr(static_cast<Size>(size)) : Allocate(static_cast<SInt32>(size));
    if (!block) return 0;
    // Where the area reaches beyond the source's bounds no pixel is copied, and the block keeps
    // these zeros.
    std::memset(block, 0, static_cast<size_t>(size));
    dst.base = reinterpret_cast<uint8_t*>(block);
    dst.bounds = R;
  } else {
    dst.base = reinterpret_cast<uint8_t*>(bmap2->baseAddr);
    // `bmap2` is read as a plain record, and its rows are taken to hold pixels of the source's
    // depth.
    dst.rowBytes = RowBytesOf(bmap2->rowBytes);
    dst.bounds = bmap2->bounds;
    if (!dst.base || !RowsHold(dst.rowBytes, dst.bounds, dst.depth)) return 0;
  }
  // The allocation may have moved the pixel map's block.
  src = Resolve(bmap);

  Rect sPart = Meet(*area, src.bounds);
  Rect dPart = Meet(R, dst.bounds);
  ClipToEachOther(*area, R, cw != 0, &sPart, &dPart);
  if (copyBits != 0) {
    for (int32_t x = sPart.left; x < sPart.right; ++x) {
      for (int32_t y = sPart.top; y < sPart.bottom; ++y) {
        // The -1 turns an edge into the last pixel before it. Clockwise in an area 2 high and 3
        // wide at (0, 0), the bottom-left pixel x 0, y 1 lands at row 0, column 0, and the
        // top-left one at row 0, column 1.
        const int32_t row = cw ? R.top + (x - area->left) : R.top + (area->right - 1 - x);
        const int32_t col = cw ? R.left + (area->bottom - 1 - y) : R.left + (y - area->top);
        Set(dst, col, row, Get(src, x, y));
      }
    }
  }

  if (copyBits < 0) {
    // Only a square fits both the area and its rotated shape. An area 30 high and 80 wide turns
    // into one 80 high and 30 wide, so 30 by 30 pixels go back and the rest of the area keeps its
    // old pixels.
    const int16_t side = S16(std::min(dPart.right - dPart.left, dPart.bottom - dPart.top));
    const Rect from{dPart.top, dPart.left, S16(dPart.top + side), S16(dPart.left + side)};
    const Rect to{sPart.top, sPart.left, S16(sPart.top + side), S16(sPart.left + side)};
    if (src.pixMap) {
      // A copy of the record keeps the depth and colour table while the base, row bytes and bounds
      // change, so the caller's map is not altered.
      PixMap rotated = *src.pixMap;
      rotated.baseAddr = reinterpret_cast<Ptr>(dst.base);
      rotated.rowBytes = static_cast<int16_t>(dst.rowBytes | (kPixMapFlag & 0xFFFF));
      rotated.bounds = dst.bounds;
      CopyPixelsUnchanged(reinterpret_cast<const BitMap*>(&rotated), bmap, &from, &to, nullptr);
    } else {
      const BitMap rotated{reinterpret_cast<Ptr>(dst.base), static_cast<int16_t>(dst.rowBytes), dst.bounds};
      CopyPixelsUnchanged(&rotated, bmap, &from, &to, nullptr);
    }
    GiveBack(Release, block);
    return 1;
  }

  *area = R;
  // Must be read before the map is switched, as it is the only hold on the old pixels.
  const Ptr oldBase = reinterpret_cast<Ptr>(src.base);
  // Without a Release the old pixels stay alive, and `bmap2` tells the caller where they are.
  if (Allocate && !Release && bmap2)
    *bmap2 = BitMap{oldBase, static_cast<int16_t>(src.rowBytes), src.bounds};
  const Rect newBounds = Allocate ? R : bmap2->bounds;
  if (src.pixMap) {
    src.pixMap->baseAddr = reinterpret_cast<Ptr>(dst.base);
    src.pixMap->rowBytes = static_cast<int16_t>(dst.rowBytes | (kPixMapFlag & 0xFFFF));
    src.pixMap->bounds = newBounds;
    // For a map reached through a handle, `bmap` is a separate record whose baseAddr goes on
    // holding the handle. When both are one record, these writes would destroy the row bytes just
    // set.
    if (reinterpret_cast<BitMap*>(src.pixMap) != bmap) {
      bmap->rowBytes = kPixMapHandleFlags;
      bmap->bounds = newBounds;
    }
  } else {
    bmap->baseAddr = reinterpret_cast<Ptr>(dst.base);
    bmap->rowBytes = static_cast<int16_t>(dst.rowBytes);
    bmap->bounds = newBounds;
  }
  // `area` already holds the rotated rectangle here, so that is what the clip becomes.
  // `restoreRgn` is looked at only without a `saveRgn`.
  if (saveRgn) {
    GetClip(saveRgn);
    ClipRect(area);
  } else if (restoreRgn) {
    SetClip(restoreRgn);
  }
  if (copyBits == 0) EraseRect(area);
  GiveBack(Release, oldBase);
  return 1;
}

// A negative `copyBits` keeps the port on its own pixels and leaves `box` unchanged, so repeated
// calls turn the same place. In a box that is not square only the top-left square is replaced. A
// failed rotation is not reported.
void RotateBox(Rect* box, short cw) {
  GrafPtr port = qd.thePort;
  if (!port || !box) return;
  RotatePixmap90(&port->portBits, nullptr, box, cw, -1, Malloc, Free, nullptr, nullptr);
}
