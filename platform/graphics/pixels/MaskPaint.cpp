// Painting coverage masks (glyphs) in the current port's colours.
#include "platform/graphics/pixels/MaskPaint.h"

#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/Raster.h"
#include "platform/graphics/pixels/ScreenTargets.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

// Adding 127 before dividing rounds to the nearest value. Mixing 0 and 65535 at 128 gives 8388607
// / 255 = 32896. The largest sum still fits in 32 bits.
uint16_t Mix16(uint16_t a, uint16_t b, uint32_t cov) {  // cov 0..255, weight of b
  return static_cast<uint16_t>((uint32_t{a} * (255 - cov) + uint32_t{b} * cov + 127) / 255);
}

RGBColor MixRGB(const RGBColor& a, const RGBColor& b, uint32_t cov) {
  return RGBColor{Mix16(a.red, b.red, cov), Mix16(a.green, b.green, cov), Mix16(a.blue, b.blue, cov)};
}

template <typename Coverage>
void PaintOn(GrafPtr port, const PixelTarget& t, Coverage coverage, int32_t width, int32_t height, int16_t h,
             int16_t v, int16_t mode) {
  RegionShape box = RegionShape::FromRect(h, v, int32_t{h} + width, int32_t{v} + height);
  // Clipping to the mask's own box also keeps the coverage lookups below inside its width and
  // height.
  RegionShape area = RegionShape::Combine(box, PortDrawClip(port, t), RegionShape::Op::kSect);
  if (area.Empty()) return;
  NoteDrawn(t, area.Bounds());
  RGBColor fg = PortForeRGB(port), bk = PortBackRGB(port);
  int16_t m = mode;
  // Pattern modes are folded onto the matching source modes, so patCopy acts as srcCopy.
  if (m >= patCopy && m <= notPatBic) m = static_cast<int16_t>(m - patCopy);
  bool invert = m >= notSrcCopy && m <= notSrcBic;
  // The low two bits pick the operation once inversion is split off, so notSrcBic becomes srcBic
  // with inverted coverage. Modes past notSrcBic, grayishTextOr among them, are painted as srcOr.
  int16_t op = m <= notSrcBic ? static_cast<int16_t>(m & 3) : static_cast<int16_t>(srcOr);
  if (m == grayishTextOr) fg = MixRGB(fg, bk, 128);
  // Indexed and one-bit pixels take the nearer colour; direct ones mix.
  bool mix = t.depth > 8;
  uint32_t fgv = PortForeValue(port, t), bkv = PortBackValue(port, t);
  // The port's own pixel value no longer matches the greyed colour, so it is worked out again.
  if (m == grayishTextOr) fgv = RGBToPixelValue(t, fg);
  uint32_t inv = InvertMask(t);
  for (const RegionShape::Band& band : area.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      // The edges in xs come in pairs, each a start and an exclusive end.
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x) {
          uint32_t c = coverage(x - h, y - v);
          if (invert) c = 255 - c;
          // Uncovered pixels are left alone except in srcCopy, which paints them in the background
          // colour.
          if (op != srcCopy && c == 0) continue;
          switch (op) {
            case srcCopy:
              if (mix) SetPixelValue(t, x, y, RGBToPixelValue(t, MixRGB(bk, fg, c)));
              else SetPixelValue(t, x, y, c >= 128 ? fgv : bkv);
              break;
            case srcOr:
            case srcBic: {
              // srcBic lays down the background colour where the mask covers, as srcOr does the
              // foreground.
              const RGBColor& ink = op == srcOr ? fg : bk;
              uint32_t inkv = op == srcOr ? fgv : bkv;
              if (!mix) {
                if (c >= 128) SetPixelValue(t, x, y, inkv);
              } else if (c >= 255) {
                SetPixelValue(t, x, y, inkv);
              } else {
                // Partial coverage blends with what is already there, so painting the same edge
                // twice makes it heavier.
                RGBColor d = PixelValueToRGB(t, GetPixelValue(t, x, y));
                SetPixelValue(t, x, y, RGBToPixelValue(t, MixRGB(d, ink, c)));
              }
              break;
            }
            case srcXor:
              // Exclusive-or can't be blended, so coverage is cut at half; a second identical pass
              // restores the pixels.
              if (c >= 128) SetPixelValue(t, x, y, GetPixelValue(t, x, y) ^ inv);
              break;
            default: break;
          }
        }
      }
    }
  }
}

// Does nothing when the port's pen is hidden or the mask is empty. Otherwise the whole mask is
// offered to each target, and PaintOn clips it there.
template <typename Coverage>
void Paint(Coverage coverage, int32_t width, int32_t height, int16_t h, int16_t v, int16_t mode) {
  GrafPtr port = qd.thePort;
  if (!port || port->pnVis < 0 || width <= 0 || height <= 0) return;
  const PixelTarget t = PortTarget(port);
  if (!t.base) return;
  for (const PixelTarget& on : DrawTargets(t)) PaintOn(port, on, coverage, width, height, h, v, mode);
}

}  // namespace

void PaintCoverageMask(const uint8_t* coverage, int32_t rowStride, int32_t width, int32_t height,
                       int16_t h, int16_t v, int16_t mode) {
  if (!coverage) return;
  Paint([&](int32_t x, int32_t y) { return uint32_t{coverage[static_cast<size_t>(y) * rowStride + x]}; },
        width, height, h, v, mode);
}

void PaintBitMask(const uint8_t* bits, int32_t rowBytes, int32_t width, int32_t height, int16_t h,
                  int16_t v, int16_t mode) {
  if (!bits) return;
  Paint(
      [&](int32_t x, int32_t y) {
        // The leftmost pixel is the high bit: x = 10 reads byte 1 and shifts it right by 5.
        uint8_t byte = bits[static_cast<size_t>(y) * rowBytes + (x >> 3)];
        return ((byte >> (7 - (x & 7))) & 1) ? 255u : 0u;
      },
      width, height, h, v, mode);
}
