// Outlines recorded while a region or polygon is open on the current port.
// The drawing calls report here what they would have drawn.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/shapes/RegionShape.h"

// True while the current port records a region.
bool RecordingRegion();
// A closed outline (framed shape); outlines combine by parity.
void RecordOutline(const RegionShape& shape);
// A line segment drawn with the pen (regions and polygons).
void RecordLine(Point from, Point to);
// Polygon recording: true while a polygon is open on the current port.
bool RecordingPoly();
void RecordPolyLine(Point from, Point to);
