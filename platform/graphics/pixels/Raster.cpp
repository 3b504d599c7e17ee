// The painting core: patterns and pen modes applied to the pixels of a
// shape, in the original pixel layouts.
#include "platform/graphics/pixels/Raster.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/pixels/ScreenTargets.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/shapes/Geometry.h"

PixelTarget PortTarget(const GrafPort* port) {
  if (!port) return {};
  if (DrawsIntoPixMap(port)) return ResolvePixMap(port->portPixMap);
  return ResolveBits(&port->portBits);
}

RegionShape PortDrawClip(const GrafPort* port) {
  const PixelTarget t = PortTarget(port);
  const DrawTargetSet targets = DrawTargets(t);
  if (targets.size() == 1) return PortDrawClip(port, t);
  RegionShape all;
  for (const PixelTarget& on : targets)
    all = RegionShape::Combine(all, PortDrawClip(port, on), RegionShape::Op::kUnion);
  return all;
}

RegionShape PortDrawClip(const GrafPort* port, const PixelTarget& t) {
  Rect area;
  if (!SectRect(&t.bounds, &port->portRect, &area)) return {};
  RegionShape clip = RegionShape::FromRect(area);
  if (port->visRgn)
    clip = RegionShape::Combine(clip, RegionShape::FromHandle(port->visRgn), RegionShape::Op::kSect);
  if (port->clipRgn)
    clip = RegionShape::Combine(clip, RegionShape::FromHandle(port->clipRgn), RegionShape::Op::kSect);
  return clip;
}

uint32_t PortForeValue(const GrafPort* port, const PixelTarget& t) {
  RGBColor c = PortForeRGB(port);
  if (t.depth == 1) return (c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) ? 0 : 1;
  return RGBToPixelValue(t, c);
}

uint32_t PortBackValue(const GrafPort* port, const PixelTarget& t) {
  RGBColor c = PortBackRGB(port);
  if (t.depth == 1) return (c.red == 0 && c.green == 0 && c.blue == 0) ? 1 : 0;
  return RGBToPixelValue(t, c);
}

uint32_t InvertMask(const PixelTarget& t) {
  switch (t.depth) {
    case 16: return 0x7FFF;
    case 32: return 0x00FFFFFF;
    default: return (1u << t.depth) - 1;
  }
}

namespace {

// The bytes of one pixel value, most significant first.
void PutPixel(uint8_t* p, int32_t bytes, uint32_t v) {
  for (int32_t b = bytes - 1; b >= 0; --b) {
    p[b] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

uint32_t GetPixel(const uint8_t* p, int32_t bytes) {
  uint32_t v = 0;
  for (int32_t b = 0; b < bytes; ++b) v = (v << 8) | p[b];
  return v;
}

// Pixels `from` to `to` (from the bits' left edge) of one row of whole-byte
// pixels, in a plain pattern mode. Copy and a solid pattern's or and bic
// write 8 pixels and then copy them along the span, doubling; a solid xor
// runs over the span's bytes; patterned or, bic and xor touch only the
// pattern's set pixels.
void PaintSpan(uint8_t* row, int32_t from, int32_t to, int32_t bytes, uint8_t patRow, int16_t op, uint32_t fg,
               uint32_t bk, uint32_t inv) {
  if (from >= to) return;
  const bool solid = patRow == 0xFF;
  if (op == patCopy || (solid && (op == patOr || op == patBic))) {
    const uint32_t on = op == patBic ? bk : fg;
    const uint32_t off = op == patCopy ? bk : on;
    uint8_t* start = row + static_cast<int64_t>(from) * bytes;
    const int32_t first = std::min<int32_t>(8, to - from);
    for (int32_t x = from; x < from + first; ++x) {
      const bool bit = (patRow >> (7 - (x & 7))) & 1;
      PutPixel(row + static_cast<int64_t>(x) * bytes, bytes, bit ? on : off);
    }
    const int64_t total = static_cast<int64_t>(to - from) * bytes;
    int64_t done = static_cast<int64_t>(first) * bytes;
    while (done < total) {
      const int64_t n = std::min(done, total - done);
      std::memcpy(start + done, start, static_cast<size_t>(n));
      done += n;
    }
    return;
  }
  if (patRow == 0) return;
  if (solid && op == patXor) {
    // Inverting a selection: every byte of the span against the mask's
    // bytes, a word at a time for 32-bit pixels.
    uint8_t mask[4] = {};
    PutPixel(mask, bytes, inv);
    uint8_t* p = row + static_cast<int64_t>(from) * bytes;
    const int32_t count = to - from;
    if (bytes == 4) {
      uint32_t word;
      std::memcpy(&word, mask, 4);
      for (int32_t i = 0; i < count; ++i, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        v ^= word;
        std::memcpy(p, &v, 4);
      }
      return;
    }
    for (int64_t i = 0; i < static_cast<int64_t>(count) * bytes; ++i) p[i] ^= mask[i % bytes];
    return;
  }
  for (int32_t x = from; x < to; ++x) {
    if (!((patRow >> (7 - (x & 7))) & 1)) continue;
    uint8_t* p = row + static_cast<int64_t>(x) * bytes;
    switch (op) {
      case patOr: PutPixel(p, bytes, fg); break;
      case patXor: PutPixel(p, bytes, GetPixel(p, bytes) ^ inv); break;
      case patBic: PutPixel(p, bytes, bk); break;
      default: break;
    }
  }
}

void PaintShapeOn(GrafPort* port, const PixelTarget& t, const RegionShape& shape, const Pattern& pat, int16_t mode) {
  RegionShape area = RegionShape::Combine(shape, PortDrawClip(port, t), RegionShape::Op::kSect);
  if (area.Empty()) return;
  NoteDrawn(t, area.Bounds());
  int16_t m = mode;
  if (m >= srcCopy && m <= notSrcBic) m = static_cast<int16_t>(m + patCopy);
  bool notPat = m >= notPatCopy && m <= notPatBic;
  int16_t op = m == hilite ? static_cast<int16_t>(hilite) : static_cast<int16_t>(notPat ? m - 4 : m);
  uint32_t fg = PortForeValue(port, t), bk = PortBackValue(port, t);
  uint32_t inv = InvertMask(t);
  uint32_t hv = t.depth == 1 ? 1 : RGBToPixelValue(t, port->rgbHiliteColor);
  // Patterns line up with the pixels of the bits, not with the port's origin.
  int32_t ox = t.bounds.left, oy = t.bounds.top;
  // Whole-byte pixels with a plain pattern mode are written in place, a
  // span at a time: the pattern repeats every 8 pixels, so a span's first 8
  // pixels are set one by one and the rest copied from them.
  if (t.depth >= 8 && op >= patCopy && op <= patBic) {
    const int32_t bytes = t.depth / 8;
    for (const RegionShape::Band& band : area.bands) {
      for (int32_t y = band.top; y < band.bottom; ++y) {
        uint8_t* row = t.base + static_cast<int64_t>(y - oy) * t.rowBytes;
        uint8_t patRow = pat.pat[(y - oy) & 7];
        if (notPat) patRow = static_cast<uint8_t>(~patRow);
        for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
          PaintSpan(row, band.xs[k] - ox, band.xs[k + 1] - ox, bytes, patRow, op, fg, bk, inv);
        }
      }
    }
    return;
  }
  for (const RegionShape::Band& band : area.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x) {
          bool bit = PatternBit(pat, x - ox, y - oy) != notPat;
          switch (op) {
            case patCopy: SetPixelValue(t, x, y, bit ? fg : bk); break;
            case patOr:
              if (bit) SetPixelValue(t, x, y, fg);
              break;
            case patXor:
              if (bit) SetPixelValue(t, x, y, GetPixelValue(t, x, y) ^ inv);
              break;
            case patBic:
              if (bit) SetPixelValue(t, x, y, bk);
              break;
            case hilite:
              if (bit) {
                uint32_t d = GetPixelValue(t, x, y);
                if (t.depth == 1 || hv == bk) SetPixelValue(t, x, y, d ^ inv);
                else if (d == bk) SetPixelValue(t, x, y, hv);
                else if (d == hv) SetPixelValue(t, x, y, bk);
              }
              break;
            default: SetPixelValue(t, x, y, bit ? fg : bk); break;
          }
        }
      }
    }
  }
}

void PaintShapeAddOverOn(GrafPort* port, const PixelTarget& t, const RegionShape& shape, const Pattern& pat);

}  // namespace

void PaintShape(GrafPort* port, const RegionShape& shape, const Pattern& pat, int16_t mode) {
  if (!port || shape.Empty()) return;
  if (mode == addOver) {
    PaintShapeAddOver(port, shape, pat);
    return;
  }
  const PixelTarget t = PortTarget(port);
  if (!t.base) return;
  for (const PixelTarget& on : DrawTargets(t)) PaintShapeOn(port, on, shape, pat, mode);
}

// The add-over pen: where the pattern is set, each colour component of the
// foreground is added to the pixel's, wrapping at the pixel's precision
// (16 bits a component on indexed pixels, matched back to the colour table).
void PaintShapeAddOver(GrafPort* port, const RegionShape& shape, const Pattern& pat) {
  if (!port || shape.Empty()) return;
  const PixelTarget t = PortTarget(port);
  if (!t.base) return;
  for (const PixelTarget& on : DrawTargets(t)) PaintShapeAddOverOn(port, on, shape, pat);
}

namespace {

void PaintShapeAddOverOn(GrafPort* port, const PixelTarget& t, const RegionShape& shape, const Pattern& pat) {
  RegionShape area = RegionShape::Combine(shape, PortDrawClip(port, t), RegionShape::Op::kSect);
  if (area.Empty()) return;
  NoteDrawn(t, area.Bounds());
  const RGBColor fg = PortForeRGB(port);
  const int bits = t.depth == 16 ? 5 : t.depth == 32 ? 8 : 16;
  auto add = [bits](uint16_t a, uint16_t b) -> uint16_t {
    const int32_t shift = 16 - bits;
    const int32_t mask = (1 << bits) - 1;
    const uint32_t q = static_cast<uint32_t>(((a >> shift) + (b >> shift)) & mask);
    if (bits == 5) return static_cast<uint16_t>((q << 11) | (q << 6) | (q << 1) | (q >> 4));
    if (bits == 8) return static_cast<uint16_t>((q << 8) | q);
    return static_cast<uint16_t>(q);
  };
  const int32_t ox = t.bounds.left, oy = t.bounds.top;
  for (const RegionShape::Band& band : area.bands)
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2)
        for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x) {
          if (!PatternBit(pat, x - ox, y - oy)) continue;
          if (t.depth == 1) {
            // One bit has no components: adding black sets, white leaves.
            if (PortForeValue(port, t)) SetPixelValue(t, x, y, 1);
            continue;
          }
          const RGBColor d = PixelValueToRGB(t, GetPixelValue(t, x, y));
          const RGBColor out{add(d.red, fg.red), add(d.green, fg.green), add(d.blue, fg.blue)};
          SetPixelValue(t, x, y, RGBToPixelValue(t, out));
        }
}

}  // namespace
