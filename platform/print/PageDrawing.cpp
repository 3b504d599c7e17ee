// The common steps of drawing on a page: the coordinate mapping, the clip,
// paths of the basic shapes and filling with a pattern in a transfer mode.
#include "platform/print/PageDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/graphics/pixels/Raster.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace print_detail {
namespace {

// A colour with components from 0 to 1, the range cairo takes; Opaque turns it back into bytes for
// the pixels of a pattern tile.
struct Rgb {
  double r, g, b;
};

Rgb ToRgb(const RGBColor& c) { return Rgb{c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0}; }

uint32_t Opaque(const Rgb& c) {
  auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The 8 by 8 pattern as a repeating source: set bits `on`, clear bits
// `off` (premultiplied ARGB, 0 for transparent), aligned with the port's
// local coordinates as patterns are on screen.
void SetPatternSource(cairo_t* cr, const Pattern& pat, uint32_t on, uint32_t off) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  const int stride = cairo_image_surface_get_stride(tile);
  // cairo gives no data pointer for a surface it could not make, so nothing is written then.
  if (data) {
    for (int v = 0; v < 8; ++v) {
      auto* row = reinterpret_cast<uint32_t*>(data + v * stride);
      for (int h = 0; h < 8; ++h) row[h] = PatternBit(pat, h, v) ? on : off;
    }
  }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  // cairo ties a source to the coordinate system in force when it is set. Set after BeginDraw's
  // translation, the repeated tile has its corner at local (0, 0), so neighbouring shapes share
  // one unbroken pattern.
  cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, source);
  cairo_pattern_destroy(source);
}

void SetColor(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Twice the signed area of the triangle o, a, b: its sign tells which way the path turns at a, and
// 0 means the points are in line. For (0,0), (1,0), (1,1) it is 1.
double Cross(const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

}  // namespace

// Both tests come before cairo_save, so a false answer leaves the context as it was and must not
// be paired with EndDraw.
bool BeginDraw(const Page& page) {
  if (!page.cr || !page.port) return false;
  const RegionShape clip = PortDrawClip(page.port);
  if (clip.Empty()) return false;
  cairo_t* cr = page.cr;
  cairo_save(cr);
  const Rect& bounds = page.port->portBits.bounds;
  // Moves the origin so that the bounds' top-left lands at the sheet position. With bounds.left =
  // -36 and sheetLeft = 0 the shift is 36, and local x = 0 falls 36 points from the sheet's left
  // edge.
  cairo_translate(cr, page.sheetLeft - bounds.left, page.sheetTop - bounds.top);
  // The current path is not part of what cairo_save keeps, so a leftover one would otherwise join
  // the clip.
  cairo_new_path(cr);
  AddShape(cr, clip);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  return true;
}

// Undoes the translation, clip, fill rule, source and operator of the call. The path is not
// restored with them; filling or cairo_new_path empties it.
void EndDraw(const Page& page) {
  if (page.cr) cairo_restore(page.cr);
}

// A box without area adds nothing, so callers may pass an inset rectangle that has closed up.
void AddRect(cairo_t* cr, double left, double top, double right, double bottom) {
  if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
}

void AddShape(cairo_t* cr, const RegionShape& shape) {
  // The xs of a band are taken in pairs, left and right edge of each run: {0, 10, 20, 30} gives
  // two rectangles, 0 to 10 and 20 to 30.
  for (const RegionShape::Band& band : shape.bands)
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2) AddRect(cr, band.xs[k], band.top, band.xs[k + 1], band.bottom);
}

void AddOval(cairo_t* cr, double left, double top, double right, double bottom) {
  if (right <= left || bottom <= top) return;
  cairo_save(cr);
  cairo_translate(cr, (left + right) / 2, (top + bottom) / 2);
  // A unit circle is drawn in scaled space and becomes the ellipse. The scale is undone
  // afterwards, but the path already made keeps its place.
  cairo_scale(cr, (right - left) / 2, (bottom - top) / 2);
  // Without a new subpath cairo would draw a line from the current point to the start of the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void AddRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double ovalWidth,
                  double ovalHeight) {
  if (right <= left || bottom <= top) return;
  // The radii are half the oval's size, held to half the box so that opposite corners cannot
  // overlap: an oval 40 wide in a box 30 wide gets a radius of 15. A radius of zero or less, as an
  // inner frame can have, makes square corners.
  const double a = std::min(ovalWidth / 2, (right - left) / 2), b = std::min(ovalHeight / 2, (bottom - top) / 2);
  if (a <= 0 || b <= 0) {
    AddRect(cr, left, top, right, bottom);
    return;
  }
  auto corner = [&](double cx, double cy, double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, a, b);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  // The corners go clockwise from the top right, since angles grow clockwise with y pointing down.
  // cairo_arc joins each arc to the one before with a straight line, which makes the sides.
  cairo_new_sub_path(cr);
  corner(right - a, top + b, -M_PI / 2, 0);
  corner(right - a, bottom - b, 0, M_PI / 2);
  corner(left + a, bottom - b, M_PI / 2, M_PI);
  corner(left + a, top + b, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The pen hangs below and to the right of its point, so a sweep from (0,0) to (10,0) with a 1 by 1
// pen covers 0 to 11 across and 0 to 1 down.
void AddPenSweep(cairo_t* cr, Point from, Point to, Point pen) {
  if (pen.h <= 0 || pen.v <= 0) return;
  std::vector<std::array<double, 2>> pts;
  for (Point p : {from, to}) {
    pts.push_back({double(p.h), double(p.v)});
    pts.push_back({double(p.h) + pen.h, double(p.v)});
    pts.push_back({double(p.h) + pen.h, double(p.v) + pen.v});
    pts.push_back({double(p.h), double(p.v) + pen.v});
  }
  // The convex hull of both pen rectangles (monotone chain), always wound
  // the same way, so sweeps of a polygon's edges unite under the winding rule.
  std::sort(pts.begin(), pts.end());
  // When both points are the same, the eight corners shrink to four and the hull is a single pen
  // rectangle.
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  std::vector<std::array<double, 2>> hull(2 * pts.size());
  size_t k = 0;
  // First chain, from the leftmost point to the rightmost. A point that makes no strict turn is
  // dropped, so points along a straight edge do not stay.
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The second chain runs back to the start. t keeps it from removing points of the first chain.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The second chain ends on the starting point again, so the last entry is a duplicate.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3) return;
  cairo_move_to(cr, hull[0][0], hull[0][1]);
  for (size_t i = 1; i < hull.size(); ++i) cairo_line_to(cr, hull[i][0], hull[i][1]);
  cairo_close_path(cr);
}

void FillPattern(cairo_t* cr, const GrafPort* port, const Pattern& pat, int16_t mode) {
  // Reduced to 0 to 7 as in PageBits: patXor (10) becomes 2, and modes outside the tested ranges
  // are treated as a copy.
  int16_t base = srcCopy;
  if (mode >= srcCopy && mode <= notSrcBic)
    base = mode;
  else if (mode >= patCopy && mode <= notPatBic)
    base = int16_t(mode - patCopy);
  else if (mode == hilite)
    base = srcXor;  // no highlight colour on paper: highlighting inverts
  Pattern p = pat;
  if (base & 4)
    for (uint8_t& row : p.pat) row = uint8_t(~row);
  // Solid patterns are looked for after the inversion, so black in notPatCopy counts as all clear
  // and takes the background colour. They are filled with a plain colour, without a tile.
  bool ones = true, zeros = true;
  for (uint8_t row : p.pat) {
    ones = ones && row == 0xFF;
    zeros = zeros && row == 0;
  }
  const Rgb fore = ToRgb(PortForeRGB(port)), back = ToRgb(PortBackRGB(port));
  switch (base & 3) {
    case srcCopy:
      if (ones)
        SetColor(cr, fore);
      else if (zeros)
        SetColor(cr, back);
      else
        SetPatternSource(cr, p, Opaque(fore), Opaque(back));
      break;
    case srcOr:
    case srcBic: {
      const Rgb& ink = (base & 3) == srcOr ? fore : back;
      if (zeros) {
        // Nothing is to be painted, but the path is still emptied, as cairo_fill would have done.
        cairo_new_path(cr);
        return;
      }
      if (ones)
        SetColor(cr, ink);
      else
        SetPatternSource(cr, p, Opaque(ink), 0);
      break;
    }
    case srcXor:
      if (zeros) {
        cairo_new_path(cr);
        return;
      }
      // Difference with white turns a component d into 1 - d, so 0.2 becomes 0.8; the tile's
      // transparent pixels leave the page as it is.
      cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      if (ones)
        cairo_set_source_rgb(cr, 1, 1, 1);
      else
        SetPatternSource(cr, p, 0xFFFFFFFFu, 0);
      break;
  }
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// When the answer is false, pat and mode are left unset and must not be used.
bool VerbInk(const GrafPort* port, GrafVerb verb, Pattern* pat, int16_t* mode) {
  switch (verb) {
    case kFrame:
    case kPaint:
      // A negative pnVis means a hidden pen. It stops only framing and painting; erase, invert and
      // fill do not look at it.
      if (port->pnVis < 0) return false;
      *pat = port->pnPat;
      *mode = port->pnMode;
      return true;
    case kErase:
      *pat = port->bkPat;
      *mode = patCopy;
      return true;
    // Black in xor mode reaches FillPattern as all set bits, so the shape is inverted with one
    // solid fill.
    case kInvert:
      *pat = patterns::kBlack;
      *mode = patXor;
      return true;
    case kFill:
      *pat = port->fillPat;
      *mode = patCopy;
      return true;
    default: return false;
  }
}

}  // namespace print_detail
