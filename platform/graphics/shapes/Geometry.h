// Point and rectangle arithmetic on the 16-bit plane (-32767 to 32767).
// A rectangle holds the pixels whose top-left corners lie in
// [left, right) x [top, bottom); it is empty when right <= left or
// bottom <= top.
#pragma once

#include "platform/base/Types.h"

constexpr int16_t kPlaneMin = -32767;
constexpr int16_t kPlaneMax = 32767;

void SetPt(Point* pt, int16_t h, int16_t v);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);  // dst = dst - src
Boolean EqualPt(Point a, Point b);

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
// Moves each edge inwards by dh and dv (outwards when negative); a result
// with no area becomes (0,0,0,0).
void InsetRect(Rect* r, int16_t dh, int16_t dv);
// Intersection; returns false and sets (0,0,0,0) when it is empty. dst may
// alias either source.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
// Smallest rectangle holding both (empty rectangles take part as given).
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
// The rectangle with the two points as opposite corners.
void Pt2Rect(Point a, Point b, Rect* dst);
// The angle of pt seen from the centre of r, in degrees clockwise from
// twelve o'clock, scaled so that r's corners lie at 45, 135, 225, 315.
void PtToAngle(const Rect* r, Point pt, int16_t* angle);
// Rectangles map from srcRect's frame onto dstRect's.
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);
// Clamps pt into r (right and bottom edges excluded).
int32_t PinRect(const Rect* r, Point pt);  // v in the high half, h in the low half

// Clamp to the plane.
int16_t PinToPlane(int32_t value);
