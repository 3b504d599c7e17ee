// Inside the page port: how one drawing call reaches the PDF page. Each
// call saves the cairo state, maps the port's local coordinates onto the
// sheet, clips to where the port may draw, builds its path and fills it
// with the pattern, colours and transfer mode the port would paint with.
#pragma once

#include <cairo.h>

#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/RegionShape.h"

namespace print_detail {

// The page being drawn: its cairo context (null for a page outside the
// printed range) and where the port's bits bounds lie on the sheet.
struct Page {
  cairo_t* cr = nullptr;
  GrafPtr port = nullptr;
  double sheetLeft = 0;  // sheet position of the bits bounds' top-left
  double sheetTop = 0;
};

// The page whose port is current, or null (then the standard procedures
// draw, as for any port).
Page* CurrentPage();
void SetCurrentPage(Page* page);

// Starts a drawing call on the page: false when nothing can show (no
// context or an empty clip); otherwise EndDraw must follow.
bool BeginDraw(const Page& page);
void EndDraw(const Page& page);

// Adds shapes to the current path, in local coordinates.
void AddRect(cairo_t* cr, double left, double top, double right, double bottom);
void AddShape(cairo_t* cr, const RegionShape& shape);
// The ellipse inscribed in the box; nothing for a box without area.
void AddOval(cairo_t* cr, double left, double top, double right, double bottom);
void AddRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double ovalWidth,
                  double ovalHeight);
// The area the pen's rectangle sweeps moving from one point to another.
void AddPenSweep(cairo_t* cr, Point from, Point to, Point pen);

// Fills the current path (with the fill rule already set) as painting
// `pat` with `mode` in the port's colours does: copy modes paint the
// pattern's set bits in the foreground colour and the rest in the
// background colour, or modes only the set bits, bic modes the set bits in
// the background colour, xor modes invert under the set bits; the not
// modes take the pattern inverted.
void FillPattern(cairo_t* cr, const GrafPort* port, const Pattern& pat, int16_t mode);

// The pattern and mode a verb paints with; false when the verb shows
// nothing (framing or painting with the pen hidden).
bool VerbInk(const GrafPort* port, GrafVerb verb, Pattern* pat, int16_t* mode);

// The replacement procedures.
void PageText(int16_t byteCount, const void* textBuf, Point numer, Point denom);
void PageLine(Point newPt);
void PageRect(GrafVerb verb, const Rect* r);
void PageRRect(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PageOval(GrafVerb verb, const Rect* r);
void PageArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle);
void PagePoly(GrafVerb verb, PolyHandle poly);
void PageRgn(GrafVerb verb, RgnHandle rgn);
void PageBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn);
void PageComment(int16_t kind, int16_t dataSize, Handle dataHandle);

}  // namespace print_detail
