// Pixel coverage of ovals, rounded rectangles, arcs, polygons and lines.
#include "platform/graphics/shapes/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

uint64_t ISqrt(uint64_t n) {
  // The double root is only an estimate for large n, so the loops below step it to the exact
  // floor.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Columns [first, last] of row `row` of the oval filling a w x h box: the
// pixels whose centres (j + 1/2, row + 1/2) satisfy
// ((2j+1-w)/w)^2 + ((2row+1-h)/h)^2 <= 1, in exact integers.
void OvalRowSpan(int32_t w, int32_t h, int32_t row, int32_t* first, int32_t* last) {
  __int128 W = w, H = h;
  __int128 dy = 2 * row + 1 - h;
  // Divided by H * H, this bounds (2j+1-w)^2. For a 4 x 4 box and row 0, dy is -3, rem is 256 -
  // 144 = 112, 112 / 16 = 7 and k is 2; lo 1 and hi 5 then give columns 1 to 2. The 128 bits are
  // needed since four 16-bit extents multiplied can pass the range of int64_t.
  __int128 rem = W * W * H * H - dy * dy * W * W;
  if (rem < 0) {
    *first = 1;
    *last = 0;
    return;
  }
  uint64_t k = ISqrt(static_cast<uint64_t>(rem / (H * H)));  // |2j+1-w| <= k
  int64_t lo = (int64_t{w} - 1 - static_cast<int64_t>(k));
  int64_t hi = (int64_t{w} - 1 + static_cast<int64_t>(k));
  // j >= ceil(lo / 2), j <= floor(hi / 2)
  int64_t jl = lo <= 0 ? 0 : (lo + 1) / 2;
  int64_t jr = std::min<int64_t>(hi / 2, w - 1);
  *first = static_cast<int32_t>(jl);
  *last = static_cast<int32_t>(jr);
}

// The rows [*first, *last) of a shape `h` rows high from `top` that lie
// within the limit (all of them without one).
void RowRange(int32_t top, int32_t h, const Rect* within, int32_t* first, int32_t* last) {
  *first = 0;
  *last = h;
  // With a limit, both ends are clamped into [0, h] and last is kept from falling below first, so
  // callers can size a vector by the difference.
  if (!within) return;
  *first = std::clamp<int32_t>(within->top - top, 0, h);
  *last = std::clamp<int32_t>(within->bottom - top, *first, h);
}

// The shape's rows from `first`, one span list each, as a shape.
RegionShape RowsFrom(int32_t top, int32_t first, const std::vector<std::vector<int32_t>>& rows) {
  return RegionShape::FromRows(top + first, rows);
}

}  // namespace

RegionShape OvalShape(const Rect& r, const Rect* within) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  int32_t i0, i1;
  RowRange(r.top, h, within, &i0, &i1);
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(i1 - i0));
  for (int32_t i = i0; i < i1; ++i) {
    int32_t a, b;
    OvalRowSpan(w, h, i, &a, &b);
    // The last column is inclusive while spans are half-open, hence the + 1. A row with a > b
    // stays empty.
    if (a <= b) rows[i - i0] = {r.left + a, r.left + b + 1};
  }
  return RowsFrom(r.top, i0, rows);
}

RegionShape RoundRectShape(const Rect& r, int32_t ovalWidth, int32_t ovalHeight, const Rect* within) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  int32_t ow = std::min(ovalWidth, w), oh = std::min(ovalHeight, h);
  // Corners this small leave no curve to trace. The rectangle comes back whole, not cut to
  // `within`.
  if (ow <= 1 || oh <= 1) return RegionShape::FromRect(r);
  int32_t i0, i1;
  RowRange(r.top, h, within, &i0, &i1);
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(i1 - i0));
  int32_t half = oh / 2;
  for (int32_t i = i0; i < i1; ++i) {
    // Maps a row to the oval row that shapes it; -1 marks the straight middle. With h 20 and oh 8,
    // row 1 uses oval row 1, row 18 uses 8 - 2 = 6, and rows 4 to 15 run full width.
    int32_t k = -1;
    if (i < half) k = i;
    else if (i >= h - half) k = oh - (h - i);
    int32_t inL = 0, inR = 0;
    if (k >= 0) {
      int32_t a, b;
      OvalRowSpan(ow, oh, k, &a, &b);
      inL = a;
      inR = ow - 1 - b;
    }
    rows[i - i0] = {r.left + inL, r.right - inR};
  }
  return RowsFrom(r.top, i0, rows);
}

RegionShape WedgeShape(const Rect& r, int32_t startAngle, int32_t arcAngle, const Rect* within) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || arcAngle == 0) return {};
  if (arcAngle >= 360 || arcAngle <= -360) return RegionShape::FromRect(r);
  int32_t i0, i1;
  RowRange(r.top, h, within, &i0, &i1);
  // Columns likewise: each pixel of a wedge costs an angle.
  int32_t j0 = 0, j1 = w;
  if (within) {
    j0 = std::clamp<int32_t>(within->left - r.left, 0, w);
    j1 = std::clamp<int32_t>(within->right - r.left, j0, w);
  }
  int32_t start = startAngle, extent = arcAngle;
  if (extent < 0) {
    start += extent;
    extent = -extent;
  }
  // The % operator keeps the sign, so a start of 30 with arc -60 arrives here as -30 and leaves as
  // 330, with extent 60.
  start = ((start % 360) + 360) % 360;
  const double kPi = 3.14159265358979323846;
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(i1 - i0));
  for (int32_t i = i0; i < i1; ++i) {
    double dy = (2.0 * i + 1 - h) / h;
    bool in = false;
    int32_t spanStart = 0;
    // One step past the last column, with now false, closes a span that reaches the edge.
    for (int32_t j = j0; j <= j1; ++j) {
      bool now = false;
      if (j < j1) {
        double dx = (2.0 * j + 1 - w) / w;
        if (dx == 0 && dy == 0) {
          now = true;
        } else {
          // Zero degrees points up and angles grow clockwise. dx and dy are scaled by the box's
          // own size, so 45 degrees passes through the corner whatever the proportions.
          double deg = std::atan2(dx, -dy) * 180.0 / kPi;
          if (deg < 0) deg += 360.0;
          double rel = deg - start;
          if (rel < 0) rel += 360.0;
          // The start edge is in, the end edge out. With start 330 and extent 60, a pixel at 10
          // degrees has rel -320 + 360 = 40 and is in.
          now = rel < extent;
        }
      }
      if (now && !in) spanStart = j;
      if (!now && in) {
        rows[i - i0].push_back(r.left + spanStart);
        rows[i - i0].push_back(r.left + j);
      }
      in = now;
    }
  }
  return RowsFrom(r.top, i0, rows);
}

RegionShape ArcShape(const Rect& r, int32_t startAngle, int32_t arcAngle, const Rect* within) {
  return RegionShape::Combine(OvalShape(r, within), WedgeShape(r, startAngle, arcAngle, within),
                              RegionShape::Op::kSect);
}

RegionShape ParityShape(const std::vector<Segment>& segments, const Rect* within) {
  if (segments.empty()) return {};
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const Segment& s : segments) {
    top = std::min({top, int32_t{s.from.v}, int32_t{s.to.v}});
    bottom = std::max({bottom, int32_t{s.from.v}, int32_t{s.to.v}});
  }
  if (within) {
    top = std::max<int32_t>(top, within->top);
    bottom = std::min<int32_t>(bottom, within->bottom);
  }
  if (bottom <= top) return {};
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(bottom - top));
  std::vector<double> xs;
  for (int32_t y = top; y < bottom; ++y) {
    xs.clear();
    // Row centres lie at half coordinates and points at whole ones, so a centre does not hit a
    // segment's end, and closed outlines cross it an even number of times.
    double yc = y + 0.5;
    for (const Segment& s : segments) {
      int32_t y0 = s.from.v, y1 = s.to.v;
      if (y0 == y1) continue;
      if (yc < std::min(y0, y1) || yc >= std::max(y0, y1)) continue;
      xs.push_back(s.from.h + (yc - y0) * (s.to.h - s.from.h) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    // Pixel j is inside when its centre j + 1/2 lies in [xa, xb).
    std::vector<int32_t>& row = rows[y - top];
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // The ceiling of x - 0.5 is the first pixel whose centre is at or right of x: 2.5 gives 2,
      // 2.6 gives 3. Used for both ends, it makes shapes with a common edge meet without gap or
      // overlap.
      int32_t a = static_cast<int32_t>(std::ceil(xs[k] - 0.5));
      int32_t b = static_cast<int32_t>(std::ceil(xs[k + 1] - 0.5));
      if (a < b) {
        row.push_back(a);
        row.push_back(b);
      }
    }
  }
  return RegionShape::FromRows(top, rows);
}

RegionShape LineShape(Point from, Point to, int32_t penWidth, int32_t penHeight, const Rect* within) {
  if (penWidth <= 0 || penHeight <= 0) return {};
  int32_t x0 = from.h, y0 = from.v, x1 = to.h, y1 = to.v;
  int32_t top = std::min(y0, y1);
  // The pen hangs right and down from each point, hence penWidth is added on the right side only.
  if (within && (std::max(x0, x1) + penWidth <= within->left || std::min(x0, x1) >= within->right))
    return {};
  int32_t i0, i1;
  RowRange(top, std::abs(y1 - y0) + penHeight, within, &i0, &i1);
  // A straight line is the rectangle its pen sweeps: stamping its every
  // point, then merging the spans again, made each window frame cost
  // thousands of them.
  if (x0 == x1 || y0 == y1) {
    if (i1 <= i0) return {};
    return RegionShape::FromRect(std::min(x0, x1), top + i0, std::max(x0, x1) + penWidth, top + i1);
  }
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(i1 - i0));
  // The pen's rows at each point, those within the limit only.
  auto stamp = [&](int32_t x, int32_t y) {
    // Limits k so that the row index below stays inside rows.
    int32_t k0 = std::max(0, top + i0 - y), k1 = std::min(penHeight, top + i1 - y);
    for (int32_t k = k0; k < k1; ++k) {
      std::vector<int32_t>& row = rows[static_cast<size_t>(y - top + k - i0)];
      row.push_back(x);
      row.push_back(x + penWidth);
    }
  };
  // Bresenham, both ends included.
  int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    stamp(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the same e2, so one step may move in x and y together, giving a diagonal.
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return RowsFrom(top, i0, rows);
}

RegionShape FrameRectShape(const Rect& r, int32_t pw, int32_t ph) {
  RegionShape outer = RegionShape::FromRect(r);
  if (pw <= 0 || ph <= 0) return {};
  // A pen at least half as wide or high as the rectangle leaves no inner part, and the difference
  // is then the whole rectangle.
  RegionShape inner =
      RegionShape::FromRect(r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
  return RegionShape::Combine(outer, inner, RegionShape::Op::kDiff);
}
