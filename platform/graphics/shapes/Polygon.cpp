// Polygons and their recording from lines.
#include "platform/graphics/shapes/Polygon.h"

#include <algorithm>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Recording.h"
#include "platform/memory/Memory.h"

namespace {

// Between OpenPoly and ClosePoly the current port's polySave holds the polygon being recorded, and
// RecordPolyLine appends the ends of each line to it. The pen is hidden meanwhile. Closing only
// detaches the handle, which lives on until KillPoly. The handle's size gives the point count,
// because polySize stops at 32767.
constexpr Size kPolyHeader = static_cast<Size>(sizeof(int16_t) + sizeof(Rect));

void AppendPoint(PolyHandle poly, Point p) {
  Handle h = reinterpret_cast<Handle>(poly);
  Size old = GetHandleSize(h);
  SetHandleSize(h, old + static_cast<Size>(sizeof(Point)));
  // When the handle cannot grow, the point is dropped and the bounding box and polySize stay as
  // they were.
  if (MemError() != noErr) return;
  int32_t n = (old - kPolyHeader) / static_cast<Size>(sizeof(Point));
  // Dereferenced only after resizing, which may move the block.
  Polygon& pg = **poly;
  pg.polyPoints[n] = p;
  if (n == 0) {
    pg.polyBBox = Rect{p.v, p.h, p.v, p.h};
  } else {
    pg.polyBBox.left = std::min(pg.polyBBox.left, p.h);
    pg.polyBBox.right = std::max(pg.polyBBox.right, p.h);
    pg.polyBBox.top = std::min(pg.polyBBox.top, p.v);
    pg.polyBBox.bottom = std::max(pg.polyBBox.bottom, p.v);
  }
  pg.polySize = static_cast<int16_t>(std::min<Size>(old + static_cast<Size>(sizeof(Point)), 0x7FFF));
}

}  // namespace

int32_t PolyPointCount(PolyHandle poly) {
  if (!poly || !*poly) return 0;
  Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
  return size <= kPolyHeader ? 0 : (size - kPolyHeader) / static_cast<Size>(sizeof(Point));
}

PolyHandle OpenPoly() {
  GrafPtr port = qd.thePort;
  if (!port) return nullptr;
  // The header's size, not sizeof(Polygon), which counts one point already.
  Handle h = NewHandleClear(kPolyHeader);
  if (!h) return nullptr;
  PolyHandle poly = reinterpret_cast<PolyHandle>(h);
  (**poly).polySize = static_cast<int16_t>(kPolyHeader);
  port->polySave = h;
  HidePen();
  return poly;
}

void ClosePoly() {
  GrafPtr port = qd.thePort;
  if (!port || !port->polySave) return;
  port->polySave = nullptr;
  ShowPen();
}

void KillPoly(PolyHandle poly) {
  if (!poly) return;
  // A polygon still being recorded is closed first; otherwise polySave would keep a disposed
  // handle and the pen would stay hidden.
  if (qd.thePort && qd.thePort->polySave == reinterpret_cast<Handle>(poly)) ClosePoly();
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
  int32_t n = PolyPointCount(poly);
  if (n == 0) return;
  Polygon& pg = **poly;
  for (int32_t k = 0; k < n; ++k) {
    pg.polyPoints[k].h = PinToPlane(int32_t{pg.polyPoints[k].h} + dh);
    pg.polyPoints[k].v = PinToPlane(int32_t{pg.polyPoints[k].v} + dv);
  }
  OffsetRect(&pg.polyBBox, dh, dv);
}

bool RecordingPoly() { return qd.thePort && qd.thePort->polySave; }

void RecordPolyLine(Point from, Point to) {
  if (!RecordingPoly()) return;
  PolyHandle poly = reinterpret_cast<PolyHandle>(qd.thePort->polySave);
  // Lines A to B and B to C store A, B, C; a following line from D to E adds both D and E.
  int32_t n = PolyPointCount(poly);
  // A line that does not start at the last point starts a new run there.
  if (n == 0 || !((**poly).polyPoints[n - 1] == from)) AppendPoint(poly, from);
  AppendPoint(poly, to);
}
