// Regions: arbitrary pixel sets kept as a bounding box plus horizontal
// bands of spans, in a relocatable block.
//
// `(**rgn).rgnBBox` is the bounding box and `(**rgn).rgnSize` is 10 for a
// rectangular (or empty) region, as callers test. The band data after the
// header is private to this module.
#pragma once

#include <vector>

#include "platform/base/Types.h"

struct Region {
  int16_t rgnSize;  // bytes in use, 10 for a rectangle; capped at 0x7FFF
  Rect rgnBBox;
};
using RgnPtr = Region*;
using RgnHandle = Region**;

// A new empty region; null with MemError() -108 when memory is short.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);

// Set operations; dst may be either source.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);  // a minus b
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
// Shrinks by dh horizontally and dv vertically on every edge (grows when
// negative): a pixel stays when the (2dh+1) x (2dv+1) box around it lies in
// the region.
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
// Scales the region from srcRect's frame onto dstRect's.
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);

Boolean EmptyRgn(RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);  // any pixel of r in rgn

// Recording: between OpenRgn and CloseRgn the current port's pen is hidden
// and the outlines of framed rectangles, rounded rectangles, ovals, regions
// and polygons and of lines drawn combine by parity into the region.
void OpenRgn();
void CloseRgn(RgnHandle dstRgn);

// Regions of shapes, with the pixel coverage used for painting them.
void OvalRgn(RgnHandle rgn, const Rect* r);
void RoundRectRgn(RgnHandle rgn, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
// Pixels of the oval whose centres lie within the arc's wedge.
void ArcRgn(RgnHandle rgn, const Rect* r, int16_t startAngle, int16_t arcAngle);

// The maximal rectangles of the region, top to bottom, left to right.
std::vector<Rect> GetRgnRects(RgnHandle rgn);
