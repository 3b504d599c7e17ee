// Point and rectangle arithmetic.
#include "platform/graphics/shapes/Geometry.h"

#include <algorithm>
#include <cmath>

// Simple arithmetic on points and rectangles passed by the caller, with no state kept between
// calls. Sums and mapped coordinates are worked out in wider integers and then pinned here, so
// they stop at the plane's edge instead of wrapping: 32760 plus 100 gives 32767. The setters and
// the minimum and maximum functions store coordinates as given.
int16_t PinToPlane(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, kPlaneMin, kPlaneMax));
}

void SetPt(Point* pt, int16_t h, int16_t v) {
  pt->h = h;
  pt->v = v;
}

void AddPt(Point src, Point* dst) {
  dst->h = PinToPlane(int32_t{dst->h} + src.h);
  dst->v = PinToPlane(int32_t{dst->v} + src.v);
}

void SubPt(Point src, Point* dst) {
  dst->h = PinToPlane(int32_t{dst->h} - src.h);
  dst->v = PinToPlane(int32_t{dst->v} - src.v);
}

Boolean EqualPt(Point a, Point b) { return a == b; }

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

// Each edge is pinned by itself, so a rectangle can shrink at the plane's edge: 32700 to 32760
// moved by 50 becomes 32750 to 32767.
void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
  r->left = PinToPlane(int32_t{r->left} + dh);
  r->right = PinToPlane(int32_t{r->right} + dh);
  r->top = PinToPlane(int32_t{r->top} + dv);
  r->bottom = PinToPlane(int32_t{r->bottom} + dv);
}

void InsetRect(Rect* r, int16_t dh, int16_t dv) {
  int32_t left = int32_t{r->left} + dh, right = int32_t{r->right} - dh;
  int32_t top = int32_t{r->top} + dv, bottom = int32_t{r->bottom} - dv;
  if (right <= left || bottom <= top) {
    *r = Rect{};
    return;
  }
  SetRect(r, PinToPlane(left), PinToPlane(top), PinToPlane(right), PinToPlane(bottom));
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  Rect out{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
           std::min(a->right, b->right)};
  if (out.right <= out.left || out.bottom <= out.top) {
    *dst = Rect{};
    return false;
  }
  *dst = out;
  return true;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  Rect out{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
           std::max(a->right, b->right)};
  *dst = out;
}

Boolean PtInRect(Point pt, const Rect* r) {
  return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b) { return *a == *b; }

Boolean EmptyRect(const Rect* r) { return r->right <= r->left || r->bottom <= r->top; }

// Right and bottom edges are excluded, so two points sharing a row or column give an empty
// rectangle.
void Pt2Rect(Point a, Point b, Rect* dst) {
  SetRect(dst, std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
}

void PtToAngle(const Rect* r, Point pt, int16_t* angle) {
  double w = r->right - r->left, h = r->bottom - r->top;
  double dx = pt.h - (r->left + r->right) / 2.0;
  double dy = pt.v - (r->top + r->bottom) / 2.0;
  if (w <= 0 || h <= 0 || (dx == 0 && dy == 0)) {
    *angle = 0;
    return;
  }
  // Scaling to the square makes the corners fall at the diagonals.
  double deg = std::atan2(dx / w, -dy / h) * 180.0 / 3.14159265358979323846;
  int32_t a = static_cast<int32_t>(std::lround(deg));
  // The rounded angle runs from -180 to 180. A point straight left of the centre gives -90, which
  // becomes 270.
  a = ((a % 360) + 360) % 360;
  *angle = static_cast<int16_t>(a);
}

static int16_t MapCoord(int32_t x, int32_t s0, int32_t s1, int32_t d0, int32_t d1) {
  int32_t sw = s1 - s0;
  // A source with no extent cannot be divided by, so the coordinate is only shifted.
  if (sw == 0) return PinToPlane(x - s0 + d0);
  int64_t num = int64_t{x - s0} * (d1 - d0);
  int64_t q = num / sw;
  // Division truncates towards zero. Mapping -1 from 0..2 onto 0..1 gives -1 / 2 = 0, corrected to
  // -1; otherwise -1 and 1 would both land on 0.
  if ((num % sw != 0) && ((num < 0) != (sw < 0))) --q;  // floor
  return PinToPlane(static_cast<int32_t>(q + d0));
}

void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect) {
  pt->h = MapCoord(pt->h, srcRect->left, srcRect->right, dstRect->left, dstRect->right);
  pt->v = MapCoord(pt->v, srcRect->top, srcRect->bottom, dstRect->top, dstRect->bottom);
}

void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect) {
  Point tl{r->top, r->left}, br{r->bottom, r->right};
  MapPt(&tl, srcRect, dstRect);
  MapPt(&br, srcRect, dstRect);
  SetRect(r, tl.h, tl.v, br.h, br.v);
}

int32_t PinRect(const Rect* r, Point pt) {
  int32_t h = pt.h, v = pt.v;
  if (h < r->left) h = r->left;
  if (h >= r->right) h = r->right - 1;
  if (v < r->top) v = r->top;
  if (v >= r->bottom) v = r->bottom - 1;
  // The masks keep a negative h from spilling its sign bits into v: v 2 and h -1 give 0x0002FFFF.
  return static_cast<int32_t>((static_cast<uint32_t>(v & 0xFFFF) << 16) | static_cast<uint32_t>(h & 0xFFFF));
}
