// Copied bits on a page: the source rectangle becomes an image scaled onto
// the destination without smoothing, so pixels stay square. One-bit
// sources take the port's colours (set bits foreground, clear bits
// background) as on screen; the or, bic and xor modes leave the clear bits
// transparent; the transparent mode drops the pixels of the background
// colour.
#include <algorithm>
#include <vector>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/print/PageDrawing.h"

namespace print_detail {
namespace {

// Keeps the high byte of each 16-bit component, so 0x80FF becomes 0x80. The alpha is full, so the
// value also serves as the premultiplied pixel that cairo's ARGB32 expects.
uint32_t Argb(const RGBColor& c) {
  return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

RGBColor Inverted(const RGBColor& c) {
  return RGBColor{uint16_t(0xFFFF - c.red), uint16_t(0xFFFF - c.green), uint16_t(0xFFFF - c.blue)};
}

// White has two parts here: drawn with the difference operator it inverts what lies under it, and
// in the or and bic modes it is the pixel of a deeper source that leaves the page alone.
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

}  // namespace

void PageBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
  Page* page = CurrentPage();
  if (!page) {
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  if (!srcBits || !srcRect || !dstRect || EmptyRect(dstRect) || EmptyRect(srcRect)) return;
  const PixelTarget src = ResolveBits(srcBits);
  if (!src.base) return;
  Rect area;
  // Pixels are read only inside the bitmap's bounds: the image covers just area, while the scale
  // further down still comes from the whole source rectangle.
  if (!SectRect(srcRect, &src.bounds, &area)) return;
  const GrafPort* port = page->port;

  // The mode is folded into 0 to 7: bit 2 inverts the source and the low two bits choose copy, or,
  // xor or bic. notPatBic (15) becomes 7, an inverted bic. Modes outside the tested ranges stay a
  // copy; transparent is one of them and is told apart by keyed.
  int16_t base = srcCopy;
  if (mode >= srcCopy && mode <= notSrcBic)
    base = mode;
  else if (mode >= patCopy && mode <= notPatBic)
    base = int16_t(mode - patCopy);
  else if (mode == srcXor || mode == hilite)
    base = srcXor;
  const bool keyed = mode == transparent;
  const bool invert = (base & 4) != 0;
  const int op = base & 3;
  const RGBColor fore = PortForeRGB(port), back = PortBackRGB(port);

  const int width = area.right - area.left, height = area.bottom - area.top;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t value = GetPixelValue(src, area.left + x, area.top + y);
      // Stays 0, fully transparent, where no branch sets it: clear bits in or, bic and xor, and
      // white pixels of a deeper source in or and bic.
      uint32_t out = 0;
      if (src.depth == 1) {
        const bool set = (value != 0) != invert;
        if (keyed)
          out = set ? Argb(fore) : 0;
        else if (op == srcCopy)
          out = Argb(set ? fore : back);
        else if (set)
          out = Argb(op == srcOr ? fore : op == srcBic ? back : kWhite);
      } else {
        RGBColor c = PixelValueToRGB(src, value);
        if (invert) c = Inverted(c);
        if (keyed)
          out = c == back ? 0 : Argb(c);
        else if (op == srcCopy || op == srcXor)
          out = Argb(c);
        else if (!(c == kWhite))
          out = Argb(op == srcOr ? c : back);
      }
      row[x] = out;
    }
  }
  // The pixels were written directly, so cairo must be told before the image is used as a source.
  cairo_surface_mark_dirty(image);

  // No EndDraw on this way out: when BeginDraw answers false it has saved nothing to restore.
  if (!BeginDraw(*page)) {
    cairo_surface_destroy(image);
    return;
  }
  cairo_t* cr = page->cr;
  // Clips intersect, so the mask and then the destination rectangle narrow the clip set by
  // BeginDraw. A mask region without area adds no path, and the clip then lets nothing through.
  if (maskRgn && *maskRgn) {
    AddShape(cr, RegionShape::FromHandle(maskRgn));
    cairo_clip(cr);
  }
  AddRect(cr, dstRect->left, dstRect->top, dstRect->right, dstRect->bottom);
  cairo_clip(cr);
  // Image pixel (0, 0) is the source's pixel at area's top-left; the source
  // rectangle maps onto the destination rectangle.
  const double sx = double(srcRect->right - srcRect->left) / (dstRect->right - dstRect->left);
  const double sy = double(srcRect->bottom - srcRect->top) / (dstRect->bottom - dstRect->top);
  cairo_pattern_t* source = cairo_pattern_create_for_surface(image);
  // The pattern holds its own reference, so the image lives until the pattern is destroyed.
  cairo_surface_destroy(image);
  cairo_matrix_t m;
  // The matrix takes local coordinates back to image pixels. With a source from 0 to 10, a
  // destination from 100 to 120 and area starting at 4, sx is 0.5 and the offset 0 - 4 - 50 = -54,
  // so x = 108 falls on image pixel 0.
  cairo_matrix_init(&m, sx, 0, 0, sy, srcRect->left - area.left - dstRect->left * sx,
                    srcRect->top - area.top - dstRect->top * sy);
  cairo_pattern_set_matrix(source, &m);
  cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
  // Parts of the source rectangle beyond the bitmap's bounds lie outside the image and paint
  // nothing.
  cairo_pattern_set_extend(source, CAIRO_EXTEND_NONE);
  if (op == srcXor && !keyed) cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source(cr, source);
  cairo_paint(cr);
  cairo_pattern_destroy(source);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  EndDraw(*page);
}

}  // namespace print_detail
