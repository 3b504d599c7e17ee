// Picture regions and polygons.
#include "platform/graphics/pictures/PictShapes.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/shapes/RegionShape.h"
#include "platform/memory/Memory.h"

namespace {

// Reads the size-prefixed regions and polygons of a picture into handles, checking each record's
// structure before the result is handed out. A region's scan lines list the x positions where
// inside and outside swap; ReadPictRegion toggles these into a running list and turns each stretch
// between scan lines into a band. Every failure is latched in the reader, so callers need only
// stop.
constexpr int16_t kRegionEnd = 0x7FFF;
constexpr uint16_t kRecordHeader = 10;  // size word and bounding box

// Toggles the inversion points xs in the sorted list cur; a point listed
// twice cancels out.
std::vector<int32_t> Toggle(const std::vector<int32_t>& cur, std::vector<int32_t> xs) {
  // The set operation needs sorted input. Toggling {20, 30} into {10, 20} leaves {10, 30}.
  std::sort(xs.begin(), xs.end());
  std::vector<int32_t> out;
  std::set_symmetric_difference(cur.begin(), cur.end(), xs.begin(), xs.end(),
                                std::back_inserter(out));
  // Equal neighbours from duplicates within xs cancel as well.
  std::vector<int32_t> clean;
  for (int32_t x : out) {
    if (!clean.empty() && clean.back() == x) clean.pop_back();
    else clean.push_back(x);
  }
  return clean;
}

// Joins a band to the one above when they touch and have the same inversion points, so 0 to 10 and
// 10 to 20 become 0 to 20. Empty stretches are left out.
void AddBand(RegionShape& shape, int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
  if (xs.empty() || bottom <= top) return;
  if (!shape.bands.empty() && shape.bands.back().bottom == top && shape.bands.back().xs == xs) {
    shape.bands.back().bottom = bottom;
    return;
  }
  shape.bands.push_back(RegionShape::Band{top, bottom, xs});
}

}  // namespace

bool ReadPictRegion(PictReader& r, RgnHandle rgn) {
  const uint16_t size = r.U16();
  const Rect box = r.ReadRect();
  if (r.Failed()) return false;
  if (size < kRecordHeader || (size & 1)) {
    r.Fail(pictureDataErr);
    return false;
  }
  if (size == kRecordHeader) {
    RectRgn(rgn, &box);
    return true;
  }
  int32_t words = (size - kRecordHeader) / 2;
  // Stops at the record's own size, not just at the end of the data. An attempt past it leaves
  // words at -1, which the final check rejects.
  auto next = [&](int16_t* w) {
    if (words-- <= 0) return false;
    *w = r.S16();
    return !r.Failed();
  };
  RegionShape shape;
  std::vector<int32_t> cur, xs;
  int32_t lastY = 0;
  bool first = true, ended = false;
  int16_t y = 0;
  while (next(&y)) {
    if (y == kRegionEnd) {
      ended = true;
      break;
    }
    if (!first && y <= lastY) break;  // scan lines must go down
    xs.clear();
    int16_t x = 0;
    bool closed = false;
    while (next(&x)) {
      if (x == kRegionEnd) {
        closed = true;
        break;
      }
      xs.push_back(x);
    }
    if (!closed || (xs.size() & 1)) break;
    // The band above this scan line uses the list as it was before toggling, so this must come
    // first.
    if (!first) AddBand(shape, lastY, y, cur);
    cur = Toggle(cur, xs);
    if (cur.size() & 1) break;
    lastY = y;
    first = false;
  }
  // Every inversion must be undone by the end, and the record used up.
  if (r.Failed() || !ended || !cur.empty() || words != 0) {
    r.Fail(pictureDataErr);
    return false;
  }
  if (!shape.ToHandle(rgn)) {
    r.Fail(memFullErr);
    return false;
  }
  return true;
}

// The caller owns the returned handle; null means an error is latched. A size of 26 gives (26 -
// 10) / 4 = 4 points.
PolyHandle ReadPictPolygon(PictReader& r) {
  const uint16_t size = r.U16();
  const Rect box = r.ReadRect();
  if (r.Failed()) return nullptr;
  if (size < kRecordHeader || (size - kRecordHeader) % sizeof(Point) != 0) {
    r.Fail(pictureDataErr);
    return nullptr;
  }
  const int32_t count = (size - kRecordHeader) / static_cast<int32_t>(sizeof(Point));
  if (static_cast<uint64_t>(size - kRecordHeader) > r.Remaining()) {
    r.Fail(pictureDataErr);
    return nullptr;
  }
  Handle h = NewHandle(static_cast<Size>(kRecordHeader + count * sizeof(Point)));
  if (!h) {
    r.Fail(memFullErr);
    return nullptr;
  }
  PolyHandle poly = reinterpret_cast<PolyHandle>(h);
  (**poly).polySize = static_cast<int16_t>(size);
  (**poly).polyBBox = box;
  for (int32_t k = 0; k < count; ++k) {
    // Reading may run a client's procedure that moves memory, so the point is read before the
    // handle is dereferenced.
    Point p = r.ReadPoint();
    (**poly).polyPoints[k] = p;
  }
  if (r.Failed()) {
    DisposeHandle(h);
    return nullptr;
  }
  return poly;
}

bool SkipPictSized(PictReader& r) {
  const uint16_t size = r.U16();
  if (r.Failed()) return false;
  // The size includes its own 2 bytes, so 10 skips 8 more; below 2 the unsigned subtraction would
  // wrap to a huge count.
  if (size < 2) {
    r.Fail(pictureDataErr);
    return false;
  }
  return r.Skip(size - 2u);
}
