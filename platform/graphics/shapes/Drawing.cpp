// Lines, shapes and scrolling in the current port, and the standard shape
// procedures that the port's replaceable procedures default to.
#include "platform/graphics/shapes/Drawing.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/Raster.h"
#include "platform/graphics/pixels/ScreenTargets.h"
#include "platform/graphics/shapes/Recording.h"
#include "platform/graphics/shapes/Shapes.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

// Shape and line calls go to the current port's procedures record when it has an entry for them,
// and otherwise straight to the Std procedures. Those build a RegionShape, mostly cut to where the
// port can draw, and paint it, with DrawVerb choosing pattern and mode for everything but lines.
// Lines and several kinds of frame are also handed to the recording code, whether or not the pen
// shows. The state shared between the steps is the port itself: pen, patterns and pen position are
// read from it at drawing time. ScrollRect bypasses the procedures and moves pixels directly.
GrafPtr Port() { return qd.thePort; }

// Null when there is no port or the port has no record; callers must test both the record and the
// entry they want.
QDProcs* Procs() { return qd.thePort ? qd.thePort->grafProcs : nullptr; }

// pnVis is a level, not a flag: at 0 or above the pen draws, below 0 it does not.
bool PenShows(const GrafPort* port) { return port->pnVis >= 0; }

// Draws the pixels of a shape for a verb: frames and paints with the pen,
// erases with the background pattern, inverts, fills with fillPat.
void DrawVerb(GrafVerb verb, const RegionShape& shape) {
  GrafPtr port = Port();
  if (!port) return;
  switch (verb) {
    case kFrame:
    case kPaint:
      // Only framing and painting heed a hidden pen; the other verbs draw regardless.
      if (PenShows(port)) PaintShape(port, shape, port->pnPat, port->pnMode);
      break;
    case kErase: PaintShape(port, shape, port->bkPat, patCopy); break;
    case kInvert: PaintShape(port, shape, patterns::kBlack, patXor); break;
    case kFill: PaintShape(port, shape, port->fillPat, patCopy); break;
    default: break;
  }
}

Point PenSizeOf(const GrafPort* port) { return port->pnSize; }

// The bounds of where the port can draw now (local): shapes are computed
// only there, so a huge shape costs no more than the port.
Rect DrawLimit(const GrafPort* port) {
  RegionShape clip = PortDrawClip(port);
  return clip.Empty() ? Rect{0, 0, 0, 0} : clip.Bounds();
}

// The edges may cross and are passed on that way: left 0, right 10 inset by 6 gives left 6, right
// 4, where InsetRect would return all zeros.
Rect Inset(const Rect& r, int32_t dh, int32_t dv) {
  return Rect{PinToPlane(r.top + dv), PinToPlane(r.left + dh), PinToPlane(r.bottom - dv),
              PinToPlane(r.right - dh)};
}

std::vector<Segment> PolySegments(PolyHandle poly) {
  std::vector<Segment> out;
  int32_t n = PolyPointCount(poly);
  // Joins n points with n - 1 segments and adds no closing one. A single point gives none, which
  // StdPoly has to handle itself.
  for (int32_t k = 0; k + 1 < n; ++k)
    out.push_back(Segment{(**poly).polyPoints[k], (**poly).polyPoints[k + 1]});
  return out;
}

// The procedures take no pattern argument, so a fill leaves its pattern in the port before the
// call, and it stays there afterwards. A null pattern keeps the previous fillPat.
void SetFillPat(const Pattern* pat) {
  if (Port() && pat) Port()->fillPat = *pat;
}

// A null entry falls back to the standard procedure, so a record may replace just some shapes. The
// other Call functions follow the same rule.
void CallRect(GrafVerb verb, const Rect* r) {
  if (Procs() && Procs()->rectProc) Procs()->rectProc(verb, r);
  else StdRect(verb, r);
}

void CallRRect(GrafVerb verb, const Rect* r, int16_t ow, int16_t oh) {
  if (Procs() && Procs()->rRectProc) Procs()->rRectProc(verb, r, ow, oh);
  else StdRRect(verb, r, ow, oh);
}

void CallOval(GrafVerb verb, const Rect* r) {
  if (Procs() && Procs()->ovalProc) Procs()->ovalProc(verb, r);
  else StdOval(verb, r);
}

void CallArc(GrafVerb verb, const Rect* r, int16_t start, int16_t arc) {
  if (Procs() && Procs()->arcProc) Procs()->arcProc(verb, r, start, arc);
  else StdArc(verb, r, start, arc);
}

void CallPoly(GrafVerb verb, PolyHandle poly) {
  if (Procs() && Procs()->polyProc) Procs()->polyProc(verb, poly);
  else StdPoly(verb, poly);
}

void CallRgn(GrafVerb verb, RgnHandle rgn) {
  if (Procs() && Procs()->rgnProc) Procs()->rgnProc(verb, rgn);
  else StdRgn(verb, rgn);
}

}  // namespace

// Draws and records nothing; it only sets where the next line starts.
void MoveTo(int16_t h, int16_t v) {
  if (Port()) Port()->pnLoc = Point{v, h};
}

void Move(int16_t dh, int16_t dv) {
  if (!Port()) return;
  Point& p = Port()->pnLoc;
  // Summed in 32 bits and pinned, so 32760 moved by 100 stops at 32767. Moving back by 100 then
  // gives 32667, not the starting point.
  MoveTo(PinToPlane(int32_t{p.h} + dh), PinToPlane(int32_t{p.v} + dv));
}

void LineTo(int16_t h, int16_t v) {
  GrafPtr port = Port();
  if (!port) return;
  Point to{v, h};
  if (Procs() && Procs()->lineProc) Procs()->lineProc(to);
  else StdLine(to);
  // StdLine has moved the pen already, but a replacement lineProc may not have. The port was
  // fetched before the call, so the right pen moves even if the procedure switches ports.
  port->pnLoc = to;
}

void Line(int16_t dh, int16_t dv) {
  if (!Port()) return;
  Point& p = Port()->pnLoc;
  LineTo(PinToPlane(int32_t{p.h} + dh), PinToPlane(int32_t{p.v} + dv));
}

void StdLine(Point newPt) {
  GrafPtr port = Port();
  if (!port) return;
  Point from = port->pnLoc;
  // Recorded outside the pen test, because OpenPoly hides the pen and the polygon must still
  // receive its lines.
  RecordLine(from, newPt);
  if (PenShows(port)) {
    Point pen = PenSizeOf(port);
    const Rect limit = DrawLimit(port);
    PaintShape(port, LineShape(from, newPt, pen.h, pen.v, &limit), port->pnPat, port->pnMode);
  }
  port->pnLoc = newPt;
}

void StdRect(GrafVerb verb, const Rect* r) {
  GrafPtr port = Port();
  if (!port || !r) return;
  if (verb == kFrame) {
    // An open region gets the whole rectangle, not the thin frame that is drawn.
    if (RecordingRegion()) RecordOutline(RegionShape::FromRect(*r));
    Point pen = PenSizeOf(port);
    DrawVerb(verb, FrameRectShape(*r, pen.h, pen.v));
    return;
  }
  DrawVerb(verb, RegionShape::FromRect(*r));
}

void StdRRect(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
  GrafPtr port = Port();
  if (!port || !r) return;
  const Rect limit = DrawLimit(port);
  RegionShape shape = RoundRectShape(*r, ovalWidth, ovalHeight, &limit);
  if (verb == kFrame) {
    // Built a second time without the limit: a recorded outline must be complete even where the
    // port cannot draw.
    if (RecordingRegion()) RecordOutline(RoundRectShape(*r, ovalWidth, ovalHeight));
    Point pen = PenSizeOf(port);
    // The corner ovals shrink by the pen on both sides, so an oval width of 16 with a pen 1 wide
    // becomes 14 inside. Taking the inner shape from the outer leaves the frame.
    RegionShape inner = RoundRectShape(Inset(*r, pen.h, pen.v), ovalWidth - 2 * pen.h,
                                       ovalHeight - 2 * pen.v, &limit);
    shape = RegionShape::Combine(shape, inner, RegionShape::Op::kDiff);
  }
  DrawVerb(verb, shape);
}

void StdOval(GrafVerb verb, const Rect* r) {
  GrafPtr port = Port();
  if (!port || !r) return;
  const Rect limit = DrawLimit(port);
  RegionShape shape = OvalShape(*r, &limit);
  if (verb == kFrame) {
    // Unlimited for the same reason as in StdRRect.
    if (RecordingRegion()) RecordOutline(OvalShape(*r));
    Point pen = PenSizeOf(port);
    shape = RegionShape::Combine(shape, OvalShape(Inset(*r, pen.h, pen.v), &limit),
                                 RegionShape::Op::kDiff);
  }
  DrawVerb(verb, shape);
}

void StdArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle) {
  GrafPtr port = Port();
  if (!port || !r) return;
  const Rect limit = DrawLimit(port);
  RegionShape shape = ArcShape(*r, startAngle, arcAngle, &limit);
  if (verb == kFrame) {
    // Only the curved edge of the wedge is framed.
    Point pen = PenSizeOf(port);
    RegionShape ring = RegionShape::Combine(OvalShape(*r, &limit),
                                            OvalShape(Inset(*r, pen.h, pen.v), &limit),
                                            RegionShape::Op::kDiff);
    // The ring is the frame of the full oval, and the wedge keeps just its own stretch of it. A
    // start of 0 and an arc of 90 leaves the quarter from twelve to three o'clock, without the two
    // radii.
    shape = RegionShape::Combine(ring, WedgeShape(*r, startAngle, arcAngle, &limit),
                                 RegionShape::Op::kSect);
  }
  DrawVerb(verb, shape);
}

void StdPoly(GrafVerb verb, PolyHandle poly) {
  GrafPtr port = Port();
  if (!port || !poly || PolyPointCount(poly) < 1) return;
  std::vector<Segment> segments = PolySegments(poly);
  const Rect limit = DrawLimit(port);
  if (verb == kFrame) {
    // Recording comes before the pen test, so framing a polygon with the pen hidden still adds its
    // lines.
    for (const Segment& s : segments) RecordLine(s.from, s.to);
    if (!PenShows(port)) return;
    Point pen = PenSizeOf(port);
    RegionShape path;
    // One point has no segments, so it is framed as a line from the point to itself.
    if (segments.empty()) {
      Point p = (**poly).polyPoints[0];
      path = LineShape(p, p, pen.h, pen.v, &limit);
    }
    // All the lines are joined into one shape and painted once. Painted singly in an inverting pen
    // mode, pixels shared by two lines would flip twice and vanish.
    for (const Segment& s : segments)
      path = RegionShape::Combine(path, LineShape(s.from, s.to, pen.h, pen.v, &limit),
                                  RegionShape::Op::kUnion);
    DrawVerb(verb, path);
    return;
  }
  // An open polygon is filled as if closed.
  int32_t n = PolyPointCount(poly);
  Point first = (**poly).polyPoints[0], last = (**poly).polyPoints[n - 1];
  // Points A, B, C give the segments AB and BC, and this adds CA. When the last point repeats the
  // first, the outline is closed already.
  if (!(first == last)) segments.push_back(Segment{last, first});
  DrawVerb(verb, ParityShape(segments, &limit));
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
  GrafPtr port = Port();
  if (!port || !rgn) return;
  RegionShape shape = RegionShape::FromHandle(rgn);
  if (verb == kFrame) {
    if (RecordingRegion()) RecordOutline(shape);
    Point pen = PenSizeOf(port);
    // Only the part within a pen's reach of where the port draws decides
    // the frame there, so the inset works on that part alone.
    const Rect limit = DrawLimit(port);
    // A negative pen size counts as 0, so the margin cannot make the part smaller than the limit.
    const int32_t ph = std::max<int32_t>(pen.h, 0), pv = std::max<int32_t>(pen.v, 0);
    // Cutting at the limit itself would create a false edge and a frame line along it. With a
    // limit ending at 100 and a pen 2 wide the cut is at 102, so the false edge's frame covers 100
    // to 102, outside what is drawn.
    shape = RegionShape::Combine(
        shape, RegionShape::FromRect(limit.left - ph, limit.top - pv, limit.right + ph, limit.bottom + pv),
        RegionShape::Op::kSect);
    shape = RegionShape::Combine(shape, shape.Inset(pen.h, pen.v), RegionShape::Op::kDiff);
  }
  DrawVerb(verb, shape);
}

void FrameRect(const Rect* r) { CallRect(kFrame, r); }
void PaintRect(const Rect* r) { CallRect(kPaint, r); }
void EraseRect(const Rect* r) { CallRect(kErase, r); }
void InvertRect(const Rect* r) { CallRect(kInvert, r); }
void FillRect(const Rect* r, const Pattern* pat) {
  SetFillPat(pat);
  CallRect(kFill, r);
}

void FrameRoundRect(const Rect* r, int16_t ow, int16_t oh) { CallRRect(kFrame, r, ow, oh); }
void PaintRoundRect(const Rect* r, int16_t ow, int16_t oh) { CallRRect(kPaint, r, ow, oh); }
void EraseRoundRect(const Rect* r, int16_t ow, int16_t oh) { CallRRect(kErase, r, ow, oh); }
void InvertRoundRect(const Rect* r, int16_t ow, int16_t oh) { CallRRect(kInvert, r, ow, oh); }
void FillRoundRect(const Rect* r, int16_t ow, int16_t oh, const Pattern* pat) {
  SetFillPat(pat);
  CallRRect(kFill, r, ow, oh);
}

void FrameOval(const Rect* r) { CallOval(kFrame, r); }
void PaintOval(const Rect* r) { CallOval(kPaint, r); }
void EraseOval(const Rect* r) { CallOval(kErase, r); }
void InvertOval(const Rect* r) { CallOval(kInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) {
  SetFillPat(pat);
  CallOval(kFill, r);
}

void FrameArc(const Rect* r, int16_t s, int16_t a) { CallArc(kFrame, r, s, a); }
void PaintArc(const Rect* r, int16_t s, int16_t a) { CallArc(kPaint, r, s, a); }
void EraseArc(const Rect* r, int16_t s, int16_t a) { CallArc(kErase, r, s, a); }
void InvertArc(const Rect* r, int16_t s, int16_t a) { CallArc(kInvert, r, s, a); }
void FillArc(const Rect* r, int16_t s, int16_t a, const Pattern* pat) {
  SetFillPat(pat);
  CallArc(kFill, r, s, a);
}

void FramePoly(PolyHandle poly) { CallPoly(kFrame, poly); }
void PaintPoly(PolyHandle poly) { CallPoly(kPaint, poly); }
void ErasePoly(PolyHandle poly) { CallPoly(kErase, poly); }
void InvertPoly(PolyHandle poly) { CallPoly(kInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) {
  SetFillPat(pat);
  CallPoly(kFill, poly);
}

void FrameRgn(RgnHandle rgn) { CallRgn(kFrame, rgn); }
void PaintRgn(RgnHandle rgn) { CallRgn(kPaint, rgn); }
void EraseRgn(RgnHandle rgn) { CallRgn(kErase, rgn); }
void InvertRgn(RgnHandle rgn) { CallRgn(kInvert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) {
  SetFillPat(pat);
  CallRgn(kFill, rgn);
}

// Without a port or rectangle it returns early and leaves updateRgn untouched; otherwise a
// non-null updateRgn is set even if nothing was uncovered.
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
  GrafPtr port = Port();
  if (!port || !r) return;
  const PixelTarget whole = PortTarget(port);
  RegionShape uncoveredAll;
  // Each screen scrolls its own part; what moves in from another screen
  // is left for the update, as the uncovered part is.
  for (const PixelTarget& t : DrawTargets(whole)) {
    RegionShape area =
        RegionShape::Combine(RegionShape::FromRect(*r), PortDrawClip(port, t), RegionShape::Op::kSect);
    if (area.Empty()) continue;
    // The destinations whose source also lies in the area. For an area from 0 to 100 and dh of 10,
    // the shifted area is 10 to 110, moved is 10 to 100 and the uncovered band is 0 to 10. A shift
    // beyond the area's size leaves moved empty, so all of it counts as uncovered.
    RegionShape moved = RegionShape::Combine(area.Offset(dh, dv), area, RegionShape::Op::kSect);
    // Collected before the test below, so a target without pixels still adds to the update region.
    uncoveredAll = RegionShape::Combine(uncoveredAll, RegionShape::Combine(area, moved, RegionShape::Op::kDiff),
                                        RegionShape::Op::kUnion);
    if (!t.base || moved.Empty() || (dh == 0 && dv == 0)) continue;
    NoteDrawn(t, moved.Bounds());
    // Read every source pixel before writing, as the areas overlap.
    Rect b = moved.Bounds();
    // The buffer covers the bounding box row by row, which may hold pixels outside moved; the
    // bands below decide which are written.
    int32_t w = b.right - b.left;
    std::vector<uint32_t> saved(static_cast<size_t>(w) * (b.bottom - b.top));
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (int32_t x = b.left; x < b.right; ++x)
        saved[static_cast<size_t>(y - b.top) * w + (x - b.left)] = GetPixelValue(t, x - dh, y - dv);
    // A band's xs are pairs of left and right edges, the right one excluded: 2, 5, 9, 12 writes x
    // from 2 to 4 and from 9 to 11.
    for (const RegionShape::Band& band : moved.bands)
      for (int32_t y = band.top; y < band.bottom; ++y)
        for (size_t k = 0; k + 1 < band.xs.size(); k += 2)
          for (int32_t x = band.xs[k]; x < band.xs[k + 1]; ++x)
            SetPixelValue(t, x, y, saved[static_cast<size_t>(y - b.top) * w + (x - b.left)]);
  }
  // Erased only after the loop, since the uncovered band is also the source of pixels that moved.
  PaintShape(port, uncoveredAll, port->bkPat, patCopy);
  if (updateRgn) uncoveredAll.ToHandle(updateRgn);
}
