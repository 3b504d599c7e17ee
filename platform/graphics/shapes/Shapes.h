// The pixel sets of shapes, as region shapes: ovals and rounded corners
// hold the pixels whose centres lie within the ellipse; polygons the
// pixels whose centres lie inside by parity; lines the pen rectangle at
// every point of the line.
//
// Drawing passes `within`, the bounds of where the port can draw: only the
// rows inside it (and, for wedges, the columns) are computed, so a shape
// far larger than the port costs no more than the port's area. The pixels
// inside `within` are the same as the whole shape's.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/shapes/RegionShape.h"

RegionShape OvalShape(const Rect& r, const Rect* within = nullptr);
RegionShape RoundRectShape(const Rect& r, int32_t ovalWidth, int32_t ovalHeight,
                           const Rect* within = nullptr);
RegionShape ArcShape(const Rect& r, int32_t startAngle, int32_t arcAngle, const Rect* within = nullptr);
// The wedge of the arc (unbounded by the oval) within r.
RegionShape WedgeShape(const Rect& r, int32_t startAngle, int32_t arcAngle, const Rect* within = nullptr);

struct Segment {
  Point from;
  Point to;
};
// The interior by parity of a set of segments (closed or not).
RegionShape ParityShape(const std::vector<Segment>& segments, const Rect* within = nullptr);
// The pen's path along a line, both ends included.
RegionShape LineShape(Point from, Point to, int32_t penWidth, int32_t penHeight,
                      const Rect* within = nullptr);
// The band a frame of width (pw, ph) paints inside r.
RegionShape FrameRectShape(const Rect& r, int32_t pw, int32_t ph);
