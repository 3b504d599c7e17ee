// Band arithmetic of regions and their packing into region handles.
//
// Handle layout after the 10-byte header, for a region that is not a
// rectangle: bands of 16-bit words {top, bottom, n, x0 .. x(n-1)} ending
// with 0x7FFF.
#include "platform/graphics/shapes/RegionShape.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"

namespace {

constexpr int16_t kEndMark = 0x7FFF;
constexpr Size kHeaderSize = static_cast<Size>(sizeof(Region));

// Appends a band, merging it with the previous one when they touch and
// share their spans.
void PushBand(std::vector<RegionShape::Band>& bands, int32_t top, int32_t bottom,
              std::vector<int32_t>&& xs) {
  if (xs.empty() || bottom <= top) return;
  // Only the last band is looked at, so callers must push from top to bottom. Rows [0, 5) and then
  // [5, 9) with equal spans become one band [0, 9).
  if (!bands.empty() && bands.back().bottom == top && bands.back().xs == xs) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back(RegionShape::Band{top, bottom, std::move(xs)});
}

// Each operation yields false when both inputs are false; Combine relies on this to skip rows that
// neither shape covers.
bool Apply(RegionShape::Op op, bool a, bool b) {
  switch (op) {
    case RegionShape::Op::kUnion: return a || b;
    case RegionShape::Op::kSect: return a && b;
    case RegionShape::Op::kDiff: return a && !b;
    case RegionShape::Op::kXor: return a != b;
  }
  return false;
}

// Combines two sorted span lists; boundaries at one x are taken together,
// so touching spans come out merged.
std::vector<int32_t> CombineSpans(const std::vector<int32_t>* a, const std::vector<int32_t>* b,
                                  RegionShape::Op op) {
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& xa = a ? *a : kNone;
  const std::vector<int32_t>& xb = b ? *b : kNone;
  std::vector<int32_t> out;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  // Sweeps the boundaries left to right, toggling the inside flags, and emits an x only where the
  // result flips. Union of {0, 5} and {5, 9}: at 5 both flags flip, the result stays true, and out
  // is {0, 9}.
  while (i < xa.size() || j < xb.size()) {
    int32_t x = INT32_MAX;
    if (i < xa.size()) x = xa[i];
    if (j < xb.size()) x = std::min(x, xb[j]);
    while (i < xa.size() && xa[i] == x) {
      inA = !inA;
      ++i;
    }
    while (j < xb.size() && xb[j] == x) {
      inB = !inB;
      ++j;
    }
    bool now = Apply(op, inA, inB);
    if (now != inOut) {
      out.push_back(x);
      inOut = now;
    }
  }
  return out;
}

// Sorts and merges a row's possibly overlapping intervals.
std::vector<int32_t> NormalizeRow(const std::vector<int32_t>& xs) {
  std::vector<std::pair<int32_t, int32_t>> iv;
  for (size_t k = 0; k + 1 < xs.size(); k += 2)
    if (xs[k] < xs[k + 1]) iv.emplace_back(xs[k], xs[k + 1]);
  std::sort(iv.begin(), iv.end());
  std::vector<int32_t> out;
  for (auto& [l, r] : iv) {
    // Equal ends count as touching, so {5, 9, 0, 5} becomes {0, 9}. The max below keeps the longer
    // end when a span lies inside the one before.
    if (!out.empty() && l <= out.back()) {
      out.back() = std::max(out.back(), r);
    } else {
      out.push_back(l);
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace

RegionShape RegionShape::FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RegionShape s;
  if (right > left && bottom > top) s.bands.push_back(Band{top, bottom, {left, right}});
  return s;
}

RegionShape RegionShape::FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows) {
  RegionShape s;
  for (size_t k = 0; k < rows.size(); ++k) {
    int32_t v = top + static_cast<int32_t>(k);
    PushBand(s.bands, v, v + 1, NormalizeRow(rows[k]));
  }
  return s;
}

void RegionShape::AddBand(int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
  std::vector<int32_t> row = NormalizeRow(xs);
  if (row.empty() || bottom <= top) return;
  if (bands.empty() || top >= bands.back().bottom) {
    PushBand(bands, top, bottom, std::move(row));
    return;
  }
  RegionShape band;
  band.bands.push_back(Band{top, bottom, std::move(row)});
  *this = Combine(*this, band, Op::kUnion);
}

RegionShape RegionShape::FromHandle(RgnHandle rgn) {
  RegionShape s;
  if (!rgn || !*rgn) return s;
  // The real length comes from the memory manager, as rgnSize is capped and cannot tell how much
  // band data a large region has.
  Size size = GetHandleSize(reinterpret_cast<Handle>(rgn));
  const Region& head = **rgn;
  if (head.rgnSize <= kHeaderSize || size <= kHeaderSize) {
    const Rect& b = head.rgnBBox;
    return FromRect(b.left, b.top, b.right, b.bottom);
  }
  // Band data is read with bounds checks: a damaged handle yields what is whole.
  const char* base = reinterpret_cast<const char*>(*rgn) + kHeaderSize;
  size_t words = static_cast<size_t>(size - kHeaderSize) / 2;
  auto word = [&](size_t k) {
    int16_t w;
    std::memcpy(&w, base + 2 * k, 2);
    return w;
  };
  size_t k = 0;
  while (k + 3 <= words) {
    int16_t top = word(k);
    if (top == kEndMark) break;
    int16_t bottom = word(k + 1);
    int16_t n = word(k + 2);
    k += 3;
    // A negative, odd or overlong count ends the reading; the bands pushed before it are kept.
    if (n < 0 || (n & 1) || k + static_cast<size_t>(n) > words) break;
    std::vector<int32_t> xs;
    for (int16_t x = 0; x < n; ++x) xs.push_back(word(k + x));
    k += n;
    PushBand(s.bands, top, bottom, NormalizeRow(xs));
  }
  return s;
}

bool RegionShape::ToHandle(RgnHandle rgn) const {
  if (!rgn) return false;
  const RegionShape* shape = this;
  RegionShape clamped;
  Rect b = Bounds();
  if (!Empty()) {
    // Keep every coordinate on the plane.
    const Band& first = bands.front();
    const Band& last = bands.back();
    int32_t minX = INT32_MAX, maxX = INT32_MIN;
    for (const Band& band : bands) {
      minX = std::min(minX, band.xs.front());
      maxX = std::max(maxX, band.xs.back());
    }
    // Shapes already on the plane skip the extra Combine. Bounds() pins its values, so the test
    // needs the raw coordinates gathered above.
    if (first.top < kPlaneMin || last.bottom > kPlaneMax || minX < kPlaneMin || maxX > kPlaneMax) {
      clamped = Combine(*this, FromRect(kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax), Op::kSect);
      shape = &clamped;
      b = clamped.Bounds();
    }
  }
  Size size = kHeaderSize;
  if (!shape->Empty() && !shape->IsRect()) {
    // One word for the end mark, then three per band plus its boundaries. Two bands of one span
    // each take 1 + 5 + 5 = 11 words, so 22 bytes after the header.
    size_t words = 1;
    for (const Band& band : shape->bands) words += 3 + band.xs.size();
    size += static_cast<Size>(2 * words);
  }
  // Resizing may move the block, so the handle is dereferenced only afterwards. The header is
  // written after the error check, so a failed resize does not touch the size and box.
  SetHandleSize(reinterpret_cast<Handle>(rgn), size);
  if (MemError() != noErr) return false;
  Region& head = **rgn;
  head.rgnSize = static_cast<int16_t>(std::min<Size>(size, 0x7FFF));
  head.rgnBBox = b;
  if (size == kHeaderSize) return true;
  char* out = reinterpret_cast<char*>(*rgn) + kHeaderSize;
  auto put = [&](int32_t w) {
    int16_t v = static_cast<int16_t>(w);
    std::memcpy(out, &v, 2);
    out += 2;
  };
  for (const Band& band : shape->bands) {
    put(band.top);
    put(band.bottom);
    put(static_cast<int32_t>(band.xs.size()));
    for (int32_t x : band.xs) put(x);
  }
  put(kEndMark);
  return true;
}

RegionShape RegionShape::Combine(const RegionShape& a, const RegionShape& b, Op op) {
  // Cuts the plane at each band edge, so within one slab neither shape changes from row to row.
  // Rows [0, 10) and [5, 15) give the slabs 0 to 5, 5 to 10 and 10 to 15.
  std::vector<int32_t> ys;
  ys.reserve(2 * (a.bands.size() + b.bands.size()));
  for (const Band& band : a.bands) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  for (const Band& band : b.bands) {
    ys.push_back(band.top);
    ys.push_back(band.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionShape out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int32_t y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands.size() && a.bands[ia].bottom <= y0) ++ia;
    while (ib < b.bands.size() && b.bands[ib].bottom <= y0) ++ib;
    // A band left here ends below y0; if it also starts at or above y0 it covers the whole slab,
    // because its own edges are among the cuts.
    const std::vector<int32_t>* sa =
        (ia < a.bands.size() && a.bands[ia].top <= y0) ? &a.bands[ia].xs : nullptr;
    const std::vector<int32_t>* sb =
        (ib < b.bands.size() && b.bands[ib].top <= y0) ? &b.bands[ib].xs : nullptr;
    if (!sa && !sb) continue;
    PushBand(out.bands, y0, y1, CombineSpans(sa, sb, op));
  }
  return out;
}

Rect RegionShape::Bounds() const {
  if (bands.empty()) return Rect{};
  int32_t minX = INT32_MAX, maxX = INT32_MIN;
  for (const Band& band : bands) {
    minX = std::min(minX, band.xs.front());
    maxX = std::max(maxX, band.xs.back());
  }
  return Rect{PinToPlane(bands.front().top), PinToPlane(minX), PinToPlane(bands.back().bottom),
              PinToPlane(maxX)};
}

const std::vector<int32_t>* RegionShape::RowSpans(int32_t v) const {
  // Finds the first band ending below v; v may still fall in a gap above that band, which the test
  // on top catches.
  auto it = std::upper_bound(bands.begin(), bands.end(), v,
                             [](int32_t y, const Band& band) { return y < band.bottom; });
  if (it == bands.end() || it->top > v) return nullptr;
  return &it->xs;
}

bool RegionShape::Contains(int32_t h, int32_t v) const {
  const std::vector<int32_t>* xs = RowSpans(v);
  if (!xs) return false;
  auto it = std::upper_bound(xs->begin(), xs->end(), h);
  // Counts the boundaries at or left of h; odd means inside. For {2, 5, 8, 9}, h 4 counts one and
  // is in, h 5 counts two and is out.
  return ((it - xs->begin()) & 1) != 0;
}

RegionShape RegionShape::Offset(int32_t dh, int32_t dv) const {
  // A shift keeps order and gaps, so no merging is needed. Coordinates may leave the 16-bit range
  // here; ToHandle cuts them back.
  RegionShape out = *this;
  for (Band& band : out.bands) {
    band.top += dv;
    band.bottom += dv;
    for (int32_t& x : band.xs) x += dh;
  }
  return out;
}

namespace {

// Rows where all (erode) or any (dilate) of the `length` rows from each row
// down lie in the shape, built by doubling.
RegionShape VerticalRun(const RegionShape& s, int32_t length, RegionShape::Op op) {
  RegionShape power = s;  // run of 2^j rows
  int32_t powerLen = 1;
  RegionShape acc;
  int32_t accLen = 0;
  // Takes the length apart in binary, so the number of Combine calls grows with its bit count. For
  // 5, acc takes the run of 1, then the run of 4 moved up by 1, which covers rows v to v + 4.
  while (length > 0) {
    if (length & 1) {
      if (accLen == 0) {
        acc = power;
      } else {
        acc = RegionShape::Combine(acc, power.Offset(0, -accLen), op);
      }
      accLen += powerLen;
    }
    length >>= 1;
    if (length > 0) {
      power = RegionShape::Combine(power, power.Offset(0, -powerLen), op);
      powerLen *= 2;
    }
  }
  return acc;
}

}  // namespace

RegionShape RegionShape::Inset(int32_t dh, int32_t dv) const {
  RegionShape out;
  // Horizontally each row's spans shrink or grow on their own.
  if (dh == 0) {
    out = *this;
  } else {
    for (const Band& band : bands) {
      std::vector<int32_t> xs;
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        // For dh 2, [3, 8) becomes [5, 6); for dh 3 it would be [6, 5) and is dropped. A negative
        // dh can make neighbours overlap, which NormalizeRow merges.
        int32_t l = band.xs[k] + dh, r = band.xs[k + 1] - dh;
        if (l < r) {
          xs.push_back(l);
          xs.push_back(r);
        }
      }
      PushBand(out.bands, band.top, band.bottom, NormalizeRow(xs));
    }
  }
  if (dv == 0 || out.Empty()) return out;
  // The window holds the row and |dv| rows on each side. VerticalRun looks downward only, so the
  // final shift centres it: rows [0, 10) with dv 2 give a run of [0, 6), moved to [2, 8).
  int32_t span = 2 * (dv > 0 ? dv : -dv) + 1;
  RegionShape run = VerticalRun(out, span, dv > 0 ? Op::kSect : Op::kUnion);
  return run.Offset(0, dv > 0 ? dv : -dv);
}
