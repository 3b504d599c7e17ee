// Pixel coverage of ovals, rounded rectangles, arcs, polygons and lines.
#include "platform/graphics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Works out which pixels a shape covers, one row at a time, and returns the result as a
// RegionShape. The row builders fill one vector per pixel row with column pairs, left edge
// included and right edge excluded, and pass them with the top row to RegionShape::FromRows. Ovals
// and rounded corners share OvalRowSpan, which needs this exact integer root; arcs and frames
// combine two simpler shapes. A box without area gives a default RegionShape from the row builders
// that take one.
uint64_t ISqrt(uint64_t n) {
  // A double holds 53 significant bits, so for large n the estimate can be off; the two loops move
  // it to the exact floor.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Columns [first, last] of row `row` of the oval filling a w x h box: the
// pixels whose centres (j + 1/2, row + 1/2) satisfy
// ((2j+1-w)/w)^2 + ((2row+1-h)/h)^2 <= 1, in exact integers.
void OvalRowSpan(int32_t w, int32_t h, int32_t row, int32_t* first, int32_t* last) {
  // The product of four 32-bit sizes needs up to 124 bits.
  __int128 W = w, H = h;
  __int128 dy = 2 * row + 1 - h;
  __int128 rem = W * W * H * H - dy * dy * W * W;
  if (rem < 0) {
    *first = 1;
    *last = 0;
    return;
  }
  // For w = h = 4 and row 0, dy is -3, rem is 256 - 144 = 112, the quotient 7 and k 2, so lo = 1,
  // hi = 5 and the span is columns 1 to 2.
  uint64_t k = ISqrt(static_cast<uint64_t>(rem / (H * H)));  // |2j+1-w| <= k
  int64_t lo = (int64_t{w} - 1 - static_cast<int64_t>(k));
  int64_t hi = (int64_t{w} - 1 + static_cast<int64_t>(k));
  // j >= ceil(lo / 2), j <= floor(hi / 2)
  int64_t jl = lo <= 0 ? 0 : (lo + 1) / 2;
  int64_t jr = std::min<int64_t>(hi / 2, w - 1);
  *first = static_cast<int32_t>(jl);
  *last = static_cast<int32_t>(jr);
}

}  // namespace

RegionShape OvalShape(const Rect& r) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  std::vector<std::vector<int32_t>> rows(h);
  for (int32_t i = 0; i < h; ++i) {
    int32_t a, b;
    OvalRowSpan(w, h, i, &a, &b);
    // A narrow oval can miss every centre in a row: w = 2, h = 10, row 0 gives a = 1, b = 0, and
    // the row stays empty.
    if (a <= b) rows[i] = {r.left + a, r.left + b + 1};
  }
  return RegionShape::FromRows(r.top, rows);
}

RegionShape RoundRectShape(const Rect& r, int32_t ovalWidth, int32_t ovalHeight) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  int32_t ow = std::min(ovalWidth, w), oh = std::min(ovalHeight, h);
  if (ow <= 1 || oh <= 1) return RegionShape::FromRect(r);
  std::vector<std::vector<int32_t>> rows(h);
  int32_t half = oh / 2;
  // Top rows use the oval's upper half and bottom rows its lower half; k = -1 marks full-width
  // rows between. With h = 20 and oh = 8, rows 0-3 map to 0-3 and rows 16-19 to 4-7.
  for (int32_t i = 0; i < h; ++i) {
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
    rows[i] = {r.left + inL, r.right - inR};
  }
  return RegionShape::FromRows(r.top, rows);
}

RegionShape WedgeShape(const Rect& r, int32_t startAngle, int32_t arcAngle) {
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || arcAngle == 0) return {};
  if (arcAngle >= 360 || arcAngle <= -360) return RegionShape::FromRect(r);
  int32_t start = startAngle, extent = arcAngle;
  if (extent < 0) {
    start += extent;
    extent = -extent;
  }
  // The % operator keeps the sign of its left operand, so -30 needs the added 360 to become 330.
  start = ((start % 360) + 360) % 360;
  const double kPi = 3.14159265358979323846;
  std::vector<std::vector<int32_t>> rows(h);
  for (int32_t i = 0; i < h; ++i) {
    double dy = (2.0 * i + 1 - h) / h;
    bool in = false;
    int32_t spanStart = 0;
    // The extra step at j == w is never inside, so it closes a span that reaches the right edge.
    for (int32_t j = 0; j <= w; ++j) {
      bool now = false;
      if (j < w) {
        double dx = (2.0 * j + 1 - w) / w;
        if (dx == 0 && dy == 0) {
          now = true;
        } else {
          // Zero degrees points up and angles grow clockwise. Because dx and dy are scaled by the
          // box, 45 degrees meets the corner of any rectangle.
          double deg = std::atan2(dx, -dy) * 180.0 / kPi;
          if (deg < 0) deg += 360.0;
          double rel = deg - start;
          if (rel < 0) rel += 360.0;
          now = rel < extent;
        }
      }
      if (now && !in) spanStart = j;
      if (!now && in) {
        rows[i].push_back(r.left + spanStart);
        rows[i].push_back(r.left + j);
      }
      in = now;
    }
  }
  return RegionShape::FromRows(r.top, rows);
}

RegionShape ArcShape(const Rect& r, int32_t startAngle, int32_t arcAngle) {
  return RegionShape::Combine(OvalShape(r), WedgeShape(r, startAngle, arcAngle),
                              RegionShape::Op::kSect);
}

RegionShape ParityShape(const std::vector<Segment>& segments) {
  if (segments.empty()) return {};
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const Segment& s : segments) {
    top = std::min({top, int32_t{s.from.v}, int32_t{s.to.v}});
    bottom = std::max({bottom, int32_t{s.from.v}, int32_t{s.to.v}});
  }
  if (bottom <= top) return {};
  std::vector<std::vector<int32_t>> rows(bottom - top);
  std::vector<double> xs;
  for (int32_t y = top; y < bottom; ++y) {
    xs.clear();
    double yc = y + 0.5;
    for (const Segment& s : segments) {
      int32_t y0 = s.from.v, y1 = s.to.v;
      if (y0 == y1) continue;
      // Ends are whole numbers and yc lies halfway between, so a vertex shared by two segments is
      // never hit or counted twice.
      if (yc < std::min(y0, y1) || yc >= std::max(y0, y1)) continue;
      xs.push_back(s.from.h + (yc - y0) * (s.to.h - s.from.h) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    // Pixel j is inside when its centre j + 1/2 lies in [xa, xb).
    std::vector<int32_t>& row = rows[y - top];
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Crossings at 2.5 and 5.2 give a = 2 and b = 5, which covers columns 2 to 4.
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

RegionShape LineShape(Point from, Point to, int32_t penWidth, int32_t penHeight) {
  if (penWidth <= 0 || penHeight <= 0) return {};
  int32_t x0 = from.h, y0 = from.v, x1 = to.h, y1 = to.v;
  int32_t top = std::min(y0, y1);
  int32_t rowsCount = std::abs(y1 - y0) + penHeight;
  std::vector<std::vector<int32_t>> rows(rowsCount);
  // The pen hangs right and down from each point, hence the extra penHeight rows. Pairs are added
  // in walking order and can overlap.
  auto stamp = [&](int32_t x, int32_t y) {
    for (int32_t k = 0; k < penHeight; ++k) {
      std::vector<int32_t>& row = rows[y - top + k];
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
    // Both tests use the same e2, so one pass can step diagonally: (0,0) to (3,1) visits (0,0),
    // (1,0), (2,1), (3,1).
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
  return RegionShape::FromRows(top, rows);
}

RegionShape FrameRectShape(const Rect& r, int32_t pw, int32_t ph) {
  RegionShape outer = RegionShape::FromRect(r);
  if (pw <= 0 || ph <= 0) return {};
  RegionShape inner =
      RegionShape::FromRect(r.left + pw, r.top + ph, r.right - pw, r.bottom - ph);
  return RegionShape::Combine(outer, inner, RegionShape::Op::kDiff);
}
