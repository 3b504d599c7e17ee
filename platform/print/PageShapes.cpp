// The page's procedures for lines, rectangles, rounded rectangles, ovals,
// arcs, polygons and regions. Framing paints the band of the pen's width
// just inside the shape, as on screen. While a region or polygon is being
// recorded the standard procedures run, since they record and draw nothing.
#include <cmath>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Recording.h"
#include "platform/print/PageDrawing.h"

namespace print_detail {
namespace {

bool Recording() { return RecordingRegion() || RecordingPoly(); }

// The page to draw on with the verb's ink, or null when the standard
// procedure is to run or nothing shows. BeginDraw has been called when the
// result is not null.
Page* Start(GrafVerb verb, Pattern* pat, int16_t* mode) {
  Page* page = CurrentPage();
  if (!page || !VerbInk(page->port, verb, pat, mode) || !BeginDraw(*page)) return nullptr;
  return page;
}

void Finish(Page* page, const Pattern& pat, int16_t mode) {
  FillPattern(page->cr, page->port, pat, mode);
  EndDraw(*page);
}

// The pen's size, or false when a frame of it shows nothing.
bool PenOf(const GrafPort* port, double* pw, double* ph) {
  *pw = port->pnSize.h;
  *ph = port->pnSize.v;
  return *pw > 0 && *ph > 0;
}

// The wedge of an arc in the oval's scaled space, where the rectangle's
// corners lie at 45-degree steps; radius beyond 1 reaches past the oval.
void AddWedge(cairo_t* cr, const Rect& r, int16_t startAngle, int16_t arcAngle, double radius) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double from = (startAngle - 90) * M_PI / 180, to = from + arcAngle * M_PI / 180;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0);
  cairo_move_to(cr, 0, 0);
  if (arcAngle > 0)
    cairo_arc(cr, 0, 0, radius, from, to);
  else
    cairo_arc_negative(cr, 0, 0, radius, from, to);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void AddOvalFrame(cairo_t* cr, const Rect& r, double pw, double ph) {
  AddOval(cr, r.left, r.top, r.right, r.bottom);
  AddOval(cr, r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

}  // namespace

void PageLine(Point newPt) {
  Page* page = CurrentPage();
  if (Recording() || !page) {
    StdLine(newPt);
    return;
  }
  GrafPtr port = page->port;
  if (port->pnVis >= 0 && BeginDraw(*page)) {
    AddPenSweep(page->cr, port->pnLoc, newPt, port->pnSize);
    Finish(page, port->pnPat, port->pnMode);
  }
  port->pnLoc = newPt;
}

void PageRect(GrafVerb verb, const Rect* r) {
  if (!r) return;
  if (Recording() || !CurrentPage()) {
    StdRect(verb, r);
    return;
  }
  if (EmptyRect(r)) return;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  cairo_t* cr = page->cr;
  AddRect(cr, r->left, r->top, r->right, r->bottom);
  double pw, ph;
  if (verb == kFrame) {
    if (!PenOf(page->port, &pw, &ph))
      cairo_new_path(cr);
    // A pen at least half the rectangle's size paints all of it.
    else if (2 * pw < r->right - r->left && 2 * ph < r->bottom - r->top)
      AddRect(cr, r->left + pw, r->top + ph, r->right - pw, r->bottom - ph);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  Finish(page, pat, mode);
}

void PageRRect(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
  if (!r) return;
  if (Recording() || !CurrentPage()) {
    StdRRect(verb, r, ovalWidth, ovalHeight);
    return;
  }
  if (EmptyRect(r)) return;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  cairo_t* cr = page->cr;
  AddRoundRect(cr, r->left, r->top, r->right, r->bottom, ovalWidth, ovalHeight);
  double pw, ph;
  if (verb == kFrame) {
    if (!PenOf(page->port, &pw, &ph))
      cairo_new_path(cr);
    else
      AddRoundRect(cr, r->left + pw, r->top + ph, r->right - pw, r->bottom - ph, ovalWidth - 2 * pw,
                   ovalHeight - 2 * ph);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  Finish(page, pat, mode);
}

void PageOval(GrafVerb verb, const Rect* r) {
  if (!r) return;
  if (Recording() || !CurrentPage()) {
    StdOval(verb, r);
    return;
  }
  if (EmptyRect(r)) return;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  double pw, ph;
  if (verb != kFrame)
    AddOval(page->cr, r->left, r->top, r->right, r->bottom);
  else if (PenOf(page->port, &pw, &ph))
    AddOvalFrame(page->cr, *r, pw, ph);
  Finish(page, pat, mode);
}

void PageArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle) {
  if (!r) return;
  if (Recording() || !CurrentPage()) {
    StdArc(verb, r, startAngle, arcAngle);
    return;
  }
  if (EmptyRect(r) || arcAngle == 0) return;
  const bool whole = arcAngle >= 360 || arcAngle <= -360;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  cairo_t* cr = page->cr;
  double pw, ph;
  if (verb == kFrame) {
    // The oval's frame band, cut to the wedge.
    if (!whole) {
      AddWedge(cr, *r, startAngle, arcAngle, 1.5);
      cairo_clip(cr);
    }
    if (PenOf(page->port, &pw, &ph)) AddOvalFrame(cr, *r, pw, ph);
  } else if (whole) {
    AddOval(cr, r->left, r->top, r->right, r->bottom);
  } else {
    AddWedge(cr, *r, startAngle, arcAngle, 1.0);
  }
  Finish(page, pat, mode);
}

void PagePoly(GrafVerb verb, PolyHandle poly) {
  if (!poly || !*poly) return;
  if (Recording() || !CurrentPage()) {
    StdPoly(verb, poly);
    return;
  }
  const int32_t n = PolyPointCount(poly);
  if (n < 2) return;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  cairo_t* cr = page->cr;
  const Point* pts = (**poly).polyPoints;
  if (verb == kFrame) {
    for (int32_t k = 0; k + 1 < n; ++k) AddPenSweep(cr, pts[k], pts[k + 1], page->port->pnSize);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  } else {
    cairo_move_to(cr, pts[0].h, pts[0].v);
    for (int32_t k = 1; k < n; ++k) cairo_line_to(cr, pts[k].h, pts[k].v);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);  // polygons fill by parity
  }
  Finish(page, pat, mode);
}

void PageRgn(GrafVerb verb, RgnHandle rgn) {
  if (!rgn || !*rgn) return;
  if (Recording() || !CurrentPage()) {
    StdRgn(verb, rgn);
    return;
  }
  RegionShape shape = RegionShape::FromHandle(rgn);
  if (shape.Empty()) return;
  Pattern pat;
  int16_t mode;
  Page* page = Start(verb, &pat, &mode);
  if (!page) return;
  if (verb == kFrame) {
    double pw, ph;
    if (PenOf(page->port, &pw, &ph))
      shape = RegionShape::Combine(shape, shape.Inset(int32_t(pw), int32_t(ph)), RegionShape::Op::kDiff);
    else
      shape = RegionShape{};
  }
  AddShape(page->cr, shape);
  cairo_set_fill_rule(page->cr, CAIRO_FILL_RULE_WINDING);
  Finish(page, pat, mode);
}

// Picture comments carry nothing a PDF page uses.
void PageComment(int16_t, int16_t, Handle) {}

}  // namespace print_detail
