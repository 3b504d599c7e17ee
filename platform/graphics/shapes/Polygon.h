// Polygons: a closed run of points recorded from lines drawn between
// OpenPoly and ClosePoly.
#pragma once

#include "platform/base/Types.h"

struct Polygon {
  int16_t polySize;  // 10 + 4 per point
  Rect polyBBox;
  Point polyPoints[1];
};
using PolyPtr = Polygon*;
using PolyHandle = Polygon**;

// Starts recording into a new polygon (the pen is hidden meanwhile); null
// with MemError() -108 when memory is short.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
// Number of points of a polygon.
int32_t PolyPointCount(PolyHandle poly);
