// Copies between bit maps and pixel maps of any two depths.
//
// Colours travel as 16-bit RGB between the source and the destination
// layouts; indexed destinations take the nearest entry of their table.
// Colourising (when the current port's colours are not black on white)
// maps source black to the foreground and white to the background, each
// component in proportion.
#include "platform/graphics/pixels/CopyBits.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/Raster.h"
#include "platform/graphics/pixels/ScreenTargets.h"
#include "platform/graphics/shapes/RegionShape.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Everything one copy needs. RunOnTargets makes a copy of it for each target, so RunCopy may
// change its fields freely.
struct CopyJob {
  PixelTarget src;
  PixelTarget dst;
  Rect srcRect;
  Rect dstRect;
  int16_t mode;
  RegionShape area;  // destination pixels to visit
  RGBColor fg, bk, op, hil;
  // Not owned: it points at a target in the caller's frame, which must live until the copy ends.
  // Null means no mask.
  const PixelTarget* mask = nullptr;
  Rect maskRect{};
  // True lets the mask blend by degrees; false makes each mask pixel all or nothing.
  bool deepMask = false;
};

// Decodes source pixels, with a table for indexed depths.
class Decoder {
 public:
  // Keeps a reference, so the target must outlive the decoder. Indexed depths are decoded once up
  // front, at most 256 colours at depth 8.
  explicit Decoder(const PixelTarget& t) : t_(t) {
    if (t.depth <= 8) {
      lut_.resize(size_t{1} << t.depth);
      for (uint32_t v = 0; v < lut_.size(); ++v) lut_[v] = PixelValueToRGB(t, v);
    }
  }
  // An empty table means a direct depth. Otherwise the value is cut to the table's size, so the
  // lookup stays in range.
  RGBColor operator()(uint32_t v) const { return lut_.empty() ? PixelValueToRGB(t_, v) : lut_[v & (lut_.size() - 1)]; }

 private:
  const PixelTarget& t_;
  std::vector<RGBColor> lut_;
};

// Encodes colours into destination pixels, remembering indexed lookups.
class Encoder {
 public:
  explicit Encoder(const PixelTarget& t) : t_(t) {}
  uint32_t operator()(const RGBColor& c) {
    // Direct pixels, and indexed ones without a table, are converted each time; only the search of
    // a colour table is worth caching.
    if (t_.depth > 8 || !t_.table) return RGBToPixelValue(t_, c);
    // The three 16-bit components occupy separate bits of the key, so different colours can't
    // collide.
    uint64_t key = (uint64_t{c.red} << 32) | (uint64_t{c.green} << 16) | c.blue;
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    uint32_t v = RGBToPixelValue(t_, c);
    cache_.emplace(key, v);
    return v;
  }

 private:
  const PixelTarget& t_;
  std::unordered_map<uint64_t, uint32_t> cache_;
};

uint16_t Lerp(uint16_t a, uint16_t b, uint32_t weightOfB) {  // weight 0..65535
  // Adding 32767 rounds to the nearest value. Weight 0 gives exactly a and 65535 exactly b, so
  // unweighted pixels pass through unchanged.
  return static_cast<uint16_t>((uint64_t{a} * (65535 - weightOfB) + uint64_t{b} * weightOfB + 32767) / 65535);
}

RGBColor Complement(const RGBColor& c) {
  return RGBColor{static_cast<uint16_t>(~c.red), static_cast<uint16_t>(~c.green),
                  static_cast<uint16_t>(~c.blue)};
}

// Per component: a = fg where s is black, b where s is white.
RGBColor Mix(const RGBColor& s, const RGBColor& atBlack, const RGBColor& atWhite) {
  // With a red foreground on a white background, a source grey of 0x8000 gives full red and 0x8000
  // in green and blue, a pink halfway between.
  return RGBColor{Lerp(atBlack.red, atWhite.red, s.red), Lerp(atBlack.green, atWhite.green, s.green),
                  Lerp(atBlack.blue, atWhite.blue, s.blue)};
}

// Bits per component used by the wrapping arithmetic modes.
int ComponentBits(const PixelTarget& t) { return t.depth == 16 ? 5 : t.depth == 32 ? 8 : 16; }

// a + sign * b at the destination's component precision, wrapping around.
uint16_t Wrap(uint16_t a, uint16_t b, int sign, int bits) {
  // At 5 bits, 0xFFFF becomes 31; adding one step gives 32, which the mask wraps to 0. Subtracting
  // one step from 0 gives -1, which wraps to 31.
  int32_t shift = 16 - bits;
  int32_t mask = (1 << bits) - 1;
  int32_t q = ((a >> shift) + sign * (b >> shift)) & mask;
  if (bits == 5) return Expand5(static_cast<uint32_t>(q));
  if (bits == 8) return Expand8(static_cast<uint32_t>(q));
  return static_cast<uint16_t>(q);
}

template <typename F>
RGBColor PerComponent(const RGBColor& s, const RGBColor& d, const RGBColor& o, F f) {
  return RGBColor{f(s.red, d.red, o.red), f(s.green, d.green, o.green), f(s.blue, d.blue, o.blue)};
}

// A plain average of the three components, from 0 for black to 65535 for white.
uint32_t Luma(const RGBColor& c) { return (uint32_t{c.red} + c.green + c.blue) / 3; }

// Maps a destination coordinate to its source one. Four pixels drawn from two take x = 0, 1, 2, 3
// from 0, 0, 1, 1. As x lies within the destination rectangle, the result stays within the source
// rectangle.
int32_t MapCoord(int32_t x, int32_t d0, int32_t dw, int32_t s0, int32_t sw) {
  if (dw == sw) return s0 + (x - d0);
  return s0 + static_cast<int32_t>((int64_t{x - d0} * sw) / dw);
}

void RunCopy(CopyJob& job) {
  int32_t sw = job.srcRect.right - job.srcRect.left, sh = job.srcRect.bottom - job.srcRect.top;
  int32_t dw = job.dstRect.right - job.dstRect.left, dh = job.dstRect.bottom - job.dstRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !job.src.base || !job.dst.base) return;
  // Copies within one buffer read from a snapshot, so overlap is harmless.
  std::vector<uint8_t> snapshot;
  if (job.src.base == job.dst.base) {
    Rect rows;
    if (!SectRect(&job.srcRect, &job.src.bounds, &rows)) return;
    // Only the rows needed are saved, and the bounds below shrink to match. For bounds starting at
    // 0, a source top of 10 and 64 bytes a row, the snapshot starts at byte 640 and its top
    // becomes 10.
    size_t offset = static_cast<size_t>(rows.top - job.src.bounds.top) * job.src.rowBytes;
    snapshot.assign(job.src.base + offset,
                    job.src.base + offset + static_cast<size_t>(rows.bottom - rows.top) * job.src.rowBytes);
    job.src.base = snapshot.data();
    job.src.bounds.top = rows.top;
    job.src.bounds.bottom = rows.bottom;
  }
  // The dither flag is removed before the mode is compared; it has no effect on the copy.
  int16_t mode = static_cast<int16_t>(job.mode & ~ditherCopy);
  // Pattern modes run as the source modes in the same order.
  if (mode >= patCopy && mode <= notPatBic) mode = static_cast<int16_t>(mode - patCopy);
  bool notSrc = mode >= notSrcCopy && mode <= notSrcBic;
  // The low two bits choose copy, or, xor or bic, and notSrc carries the inversion separately.
  // Arithmetic and other modes keep their number.
  int16_t base = mode <= notSrcBic ? static_cast<int16_t>(mode & 3) : mode;
  RGBColor fg = job.fg;
  if (mode == grayishTextOr) {
    // The foreground moves halfway to the background, so black on white draws as mid grey, and the
    // rest is an ordinary srcOr.
    fg = Mix(RGBColor{0x8000, 0x8000, 0x8000}, job.fg, job.bk);
    base = srcOr;
  }
  bool colourise = !(fg == kBlack && job.bk == kWhite);
  const PixelTarget& S = job.src;
  const PixelTarget& D = job.dst;
  Decoder decodeSrc(S), decodeDst(D);
  Encoder encode(D);
  uint32_t inv = InvertMask(D);
  // The same colours on both sides: pixel values copy unchanged.
  bool sameLayout = S.depth == D.depth &&
                    (S.depth > 8 || (!S.table && !D.table) ||
                     (S.table && D.table && (**S.table).ctSize == (**D.table).ctSize &&
                      std::equal(&(**S.table).ctTable[0], &(**S.table).ctTable[0] + (**S.table).ctSize + 1,
                                 &(**D.table).ctTable[0], [](const ColorSpec& a, const ColorSpec& b) {
                                   // Colours are compared by position and the value fields are
                                   // left out.
                                   return a.rgb == b.rgb;
                                 })));
  // Raw pixel values may be moved only when nothing depends on the colour: plain copy, black on
  // white, no inversion and no mask.
  bool direct = sameLayout && base == srcCopy && !notSrc && !colourise && !job.mask;
  Decoder* decodeMask = nullptr;
  // The decoder needs some target even without a mask, so it then takes the source; decodeMask
  // stays null and it is not used.
  Decoder maskDecoder(job.mask ? *job.mask : S);
  if (job.mask) decodeMask = &maskDecoder;
  int32_t mw = job.maskRect.right - job.maskRect.left, mh = job.maskRect.bottom - job.maskRect.top;

  // Unscaled copies of whole bytes move row spans at once.
  if (direct && sw == dw && sh == dh && S.depth >= 8) {
    int32_t bytes = S.depth / 8;
    for (const RegionShape::Band& band : job.area.bands) {
      for (int32_t y = band.top; y < band.bottom; ++y) {
        int32_t sy = y - job.dstRect.top + job.srcRect.top;
        if (sy < S.bounds.top || sy >= S.bounds.bottom) continue;
        // xs holds pairs of left and right edges, the right one not included.
        for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
          int32_t shift = job.srcRect.left - job.dstRect.left;
          // The source's bounds, moved into destination coordinates, trim the span. With a source
          // left of 10 and a destination left of 50, shift is -40, so a source starting at 0
          // limits the span to x = 40 and up.
          int32_t l = std::max(band.xs[k], S.bounds.left - shift);
          int32_t r = std::min(band.xs[k + 1], S.bounds.right - shift);
          if (l >= r) continue;
          uint8_t* to = D.base + static_cast<int64_t>(y - D.bounds.top) * D.rowBytes +
                        static_cast<int64_t>(l - D.bounds.left) * bytes;
          const uint8_t* from = S.base + static_cast<int64_t>(sy - S.bounds.top) * S.rowBytes +
                                static_cast<int64_t>(l + shift - S.bounds.left) * bytes;
          std::memmove(to, from, static_cast<size_t>(r - l) * bytes);
        }
      }
    }
    return;
  }
  // The general path goes pixel by pixel: it handles scaling, depths below 8, differing layouts,
  // masks and all other modes.
  for (const RegionShape::Band& band : job.area.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      int32_t sy = MapCoord(y, job.dstRect.top, dh, job.srcRect.top, sh);
      if (sy < S.bounds.top || sy >= S.bounds.bottom) continue;
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x) {
          int32_t sx = MapCoord(x, job.dstRect.left, dw, job.srcRect.left, sw);
          // Destination pixels that map outside the source's bounds keep what they hold.
          if (sx < S.bounds.left || sx >= S.bounds.right) continue;
          uint32_t sv = GetPixelValue(S, sx, sy);
          if (direct) {
            SetPixelValue(D, x, y, sv);
            continue;
          }
          uint32_t weight = 65535;  // of the result over the destination
          if (job.mask) {
            // The mask is scaled from its own rectangle, so it may differ in size from the source.
            int32_t mx = MapCoord(x, job.dstRect.left, dw, job.maskRect.left, mw);
            int32_t my = MapCoord(y, job.dstRect.top, dh, job.maskRect.top, mh);
            RGBColor m = (*decodeMask)(GetPixelValue(*job.mask, mx, my));
            // Black in the mask lets the source through in full and white keeps the destination; a
            // one-bit mask is then rounded to one or the other.
            weight = 65535 - Luma(m);
            if (!job.deepMask) weight = weight >= 32768 ? 65535 : 0;
            if (weight == 0) continue;
          }
          RGBColor s = decodeSrc(sv);
          // Inverted before colourising, so notSrcCopy puts the background where the source is
          // black.
          if (notSrc) s = Complement(s);
          uint32_t dv = GetPixelValue(D, x, y);
          RGBColor d = decodeDst(dv);
          RGBColor out;
          switch (base) {
            case srcCopy: out = colourise ? Mix(s, fg, job.bk) : s; break;
            // Black source pixels paint the foreground and white ones leave the destination, with
            // greys in between.
            case srcOr: out = Mix(s, fg, d); break;
            // Black source pixels paint the background colour instead, which erases; white leaves
            // the destination.
            case srcBic: out = Mix(s, job.bk, d); break;
            case srcXor: {
              // Xor with a value that depends on the source alone, so a
              // second copy restores the destination.
              uint32_t x_ = D.depth > 8 ? encode(Complement(s)) : encode(s);
              // With the standard 8-bit table, white is index 0 and changes nothing, while black
              // is 255 and flips every bit. Direct pixels use the complement so that black is
              // again the colour that flips.
              SetPixelValue(D, x, y, dv ^ (x_ & inv));
              continue;
            }
            // The op colour is the source's share per component: 0xFFFF gives the source, 0 the
            // destination.
            case blend:
              out = PerComponent(s, d, job.op, [](uint16_t a, uint16_t b, uint16_t w) {
                return Lerp(b, a, w);
              });
              break;
            case addPin:
              out = PerComponent(s, d, job.op, [](uint16_t a, uint16_t b, uint16_t p) {
                // Added in 32 bits so the sum can't wrap before it is capped at the op colour.
                return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{a} + b, p));
              });
              break;
            case addOver: {
              int bits = ComponentBits(D);
              out = PerComponent(s, d, job.op, [bits](uint16_t a, uint16_t b, uint16_t) {
                return Wrap(b, a, 1, bits);
              });
              break;
            }
            case subPin:
              out = PerComponent(s, d, job.op, [](uint16_t a, uint16_t b, uint16_t p) {
                // Destination minus source, computed signed so it can go below zero before being
                // raised to the op colour.
                return static_cast<uint16_t>(std::max<int32_t>(int32_t{b} - a, p));
              });
              break;
            case subOver: {
              int bits = ComponentBits(D);
              out = PerComponent(s, d, job.op, [bits](uint16_t a, uint16_t b, uint16_t) {
                return Wrap(b, a, -1, bits);
              });
              break;
            }
            case addMax:
              out = PerComponent(s, d, job.op, [](uint16_t a, uint16_t b, uint16_t) { return std::max(a, b); });
              break;
            case adMin:
              out = PerComponent(s, d, job.op, [](uint16_t a, uint16_t b, uint16_t) { return std::min(a, b); });
              break;
            case transparent:
              // Source pixels equal to the background in all 16 bits of each component are
              // skipped.
              if (s == job.bk) continue;
              out = s;
              break;
            case hilite: {
              // Only the darker half of the source acts. It swaps background and hilite colour and
              // leaves other pixels alone, so a second copy undoes the first.
              if (Luma(s) >= 32768) continue;
              uint32_t bkv = encode(job.bk), hv = encode(job.hil);
              uint32_t cur = dv & inv;
              // With one bit, or when both colours fall on the same pixel value, there is nothing
              // to swap and the pixel is inverted.
              if (D.depth == 1 || hv == bkv) SetPixelValue(D, x, y, dv ^ inv);
              else if (cur == bkv) SetPixelValue(D, x, y, hv);
              else if (cur == hv) SetPixelValue(D, x, y, bkv);
              continue;
            }
            // An unknown mode copies the source without colourising it.
            default: out = s; break;
          }
          // The weight acts as a grey source between destination and result: 0x4000 moves the
          // pixel about a quarter of the way.
          if (weight != 65535) out = Mix(RGBColor{static_cast<uint16_t>(weight), static_cast<uint16_t>(weight),
                                                  static_cast<uint16_t>(weight)},
                                         d, out);
          SetPixelValue(D, x, y, encode(out));
        }
      }
    }
  }
}

GrafPtr ThePort() { return qd.thePort; }

// Whether a record names the current port's bits.
bool IsPortBits(const BitMap* bits) {
  GrafPtr port = ThePort();
  if (!port || !bits) return false;
  if (bits == &port->portBits) return true;
  // Another record may describe the same pixels, so the resolved base, bounds and depth are
  // compared too.
  PixelTarget a = ResolveBits(bits), b = PortTarget(port);
  return a.base == b.base && a.bounds == b.bounds && a.depth == b.depth;
}

// Colours come from the current port even when the destination is some other bit map. Without a
// port the copy is black on white, with mid grey as the op colour and the global hilite colour.
void FillColours(CopyJob& job) {
  GrafPtr port = ThePort();
  job.fg = port ? PortForeRGB(port) : kBlack;
  job.bk = port ? PortBackRGB(port) : kWhite;
  job.op = port ? port->rgbOpColor : RGBColor{0x8000, 0x8000, 0x8000};
  if (port) job.hil = port->rgbHiliteColor;
  else LMGetHiliteRGB(&job.hil);
}

// The destination pixels: dstRect within the bits, the mask region and,
// for the port's own bits, its visible and clip regions.
RegionShape CopyArea(const PixelTarget& dst, const Rect& dstRect, RgnHandle maskRgn, bool portClip) {
  Rect r;
  if (!SectRect(&dstRect, &dst.bounds, &r)) return {};
  RegionShape area = RegionShape::FromRect(r);
  if (maskRgn) area = RegionShape::Combine(area, RegionShape::FromHandle(maskRgn), RegionShape::Op::kSect);
  GrafPtr port = ThePort();
  // A port region that is null sets no limit.
  if (portClip && port) {
    if (port->visRgn)
      area = RegionShape::Combine(area, RegionShape::FromHandle(port->visRgn), RegionShape::Op::kSect);
    if (port->clipRgn)
      area = RegionShape::Combine(area, RegionShape::FromHandle(port->clipRgn), RegionShape::Op::kSect);
  }
  return area;
}

// Runs the copy on every target the destination lands on, reading a
// screen source from the screen that holds it.
void RunOnTargets(CopyJob& job, RgnHandle maskRgn, bool portClip) {
  // Done once before the loop, so every target reads from the same source.
  job.src = ReadTarget(job.src, job.srcRect);
  const PixelTarget dst = job.dst;
  for (const PixelTarget& on : DrawTargets(dst)) {
    CopyJob one = job;
    one.dst = on;
    // Worked out per target, since each has its own bounds; targets the copy misses are skipped
    // before anything is noted or drawn.
    one.area = CopyArea(on, job.dstRect, maskRgn, portClip);
    if (one.area.Empty()) continue;
    NoteDrawn(on, one.area.Bounds());
    RunCopy(one);
  }
}

void CopyInto(const BitMap* srcBits, const PixelTarget& dst, const Rect* srcRect, const Rect* dstRect,
              int16_t mode, RgnHandle maskRgn, bool portClip) {
  if (!srcBits || !srcRect || !dstRect) return;
  CopyJob job;
  job.src = ResolveBits(srcBits);
  job.dst = dst;
  job.srcRect = *srcRect;
  job.dstRect = *dstRect;
  job.mode = mode;
  FillColours(job);
  RunOnTargets(job, maskRgn, portClip);
}

}  // namespace

// Draws into the current port without consulting grafProcs, so a client's bitsProc can call it
// without coming back to itself.
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
             RgnHandle maskRgn) {
  GrafPtr port = ThePort();
  if (!port) return;
  CopyInto(srcBits, PortTarget(port), srcRect, dstRect, mode, maskRgn, true);
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
              int16_t mode, RgnHandle maskRgn) {
  if (!dstBits) return;
  // Copies to the port's own bits go through its bitsProc when one is set, with all arguments
  // passed on unchecked. Other destinations are limited only by their bounds and maskRgn.
  if (IsPortBits(dstBits)) {
    GrafPtr port = ThePort();
    if (port->grafProcs && port->grafProcs->bitsProc)
      port->grafProcs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
    else
      StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  CopyInto(srcBits, ResolveBits(dstBits), srcRect, dstRect, mode, maskRgn, false);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn) {
  if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) return;
  CopyJob job;
  // Lives on this frame because the job keeps its address until RunOnTargets returns.
  PixelTarget mask = ResolveBits(maskBits);
  job.src = ResolveBits(srcBits);
  job.dst = ResolveBits(dstBits);
  job.srcRect = *srcRect;
  job.dstRect = *dstRect;
  job.mode = mode;
  job.mask = &mask;
  job.maskRect = *maskRect;
  job.deepMask = mask.depth > 1;
  FillColours(job);
  // The port's visible and clip regions apply only when the destination is its own bits. This path
  // doesn't call the port's bitsProc.
  RunOnTargets(job, maskRgn, IsPortBits(dstBits));
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
  CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr);
}
