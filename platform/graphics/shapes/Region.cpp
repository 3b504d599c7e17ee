// Region calls, and the recording of regions from outlines.
#include "platform/graphics/shapes/Region.h"

#include <memory>
#include <unordered_map>

#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Recording.h"
#include "platform/graphics/shapes/RegionShape.h"
#include "platform/graphics/shapes/Shapes.h"
#include "platform/memory/Memory.h"

namespace {

// A null handle unpacks as an empty shape, so the set operations below take a null source as an
// empty region.
RegionShape Unpack(RgnHandle rgn) { return RegionShape::FromHandle(rgn); }

void Store(const RegionShape& s, RgnHandle rgn) {
  if (rgn) s.ToHandle(rgn);
}

// Outlines are merged by parity as they arrive, but lines stay raw until CloseRgn, since which
// pixels they enclose depends on the whole set of segments.
struct RegionRecorder {
  RegionShape outlines;
  std::vector<Segment> lines;
};
// Keyed by the token handle the port holds in rgnSave.
std::unordered_map<Handle, RegionRecorder>& Recorders() {
  static std::unordered_map<Handle, RegionRecorder> recorders;
  return recorders;
}

// Looks up without inserting, so the Record calls add nothing to a region when none is open. The
// pointer holds only until CloseRgn erases the entry.
RegionRecorder* CurrentRecorder() {
  GrafPtr port = qd.thePort;
  if (!port || !port->rgnSave) return nullptr;
  auto it = Recorders().find(port->rgnSave);
  return it == Recorders().end() ? nullptr : &it->second;
}

}  // namespace

RgnHandle NewRgn() {
  // The cleared block already has an all-zero box, which is the empty region, so only the size is
  // left to set.
  Handle h = NewHandleClear(static_cast<Size>(sizeof(Region)));
  if (!h) return nullptr;
  RgnHandle rgn = reinterpret_cast<RgnHandle>(h);
  (**rgn).rgnSize = static_cast<int16_t>(sizeof(Region));
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (rgn) DisposeHandle(reinterpret_cast<Handle>(rgn));
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (!src || !dst || src == dst) return;
  Store(Unpack(src), dst);
}

void SetEmptyRgn(RgnHandle rgn) { Store(RegionShape{}, rgn); }

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Store(RegionShape::FromRect(left, top, right, bottom), rgn);
}

void RectRgn(RgnHandle rgn, const Rect* r) { SetRectRgn(rgn, r->left, r->top, r->right, r->bottom); }

// Both sources are unpacked into shapes of their own before Store touches dst, which is why dst
// may be one of them.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Store(RegionShape::Combine(Unpack(a), Unpack(b), RegionShape::Op::kUnion), dst);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Store(RegionShape::Combine(Unpack(a), Unpack(b), RegionShape::Op::kSect), dst);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Store(RegionShape::Combine(Unpack(a), Unpack(b), RegionShape::Op::kDiff), dst);
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Store(RegionShape::Combine(Unpack(a), Unpack(b), RegionShape::Op::kXor), dst);
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  if (!rgn) return;
  Store(Unpack(rgn).Offset(dh, dv), rgn);
}

void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  if (!rgn) return;
  Store(Unpack(rgn).Inset(dh, dv), rgn);
}

void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect) {
  if (!rgn) return;
  int32_t sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
  int32_t dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  RegionShape s = Unpack(rgn);
  auto mapX = [&](int32_t x) {
    // The product of two differences of 16-bit coordinates can pass 32 bits, hence int64_t.
    int64_t n = int64_t{x - srcRect->left} * dw;
    // C++ division truncates toward zero; this takes one off for inexact negatives to get the
    // floor, so points left of the frame round the same way as those inside. With sw 10, dw 5 and
    // x 3 left of the frame, n is -15 and q becomes -1 - 1 = -2.
    int64_t q = n / sw - ((n % sw != 0 && n < 0) ? 1 : 0);
    return static_cast<int32_t>(q + dstRect->left);
  };
  auto mapY = [&](int32_t y) {
    int64_t n = int64_t{y - srcRect->top} * dh;
    int64_t q = n / sh - ((n % sh != 0 && n < 0) ? 1 : 0);
    return static_cast<int32_t>(q + dstRect->top);
  };
  // One band out per band in, whatever the scale: the mapping keeps bands
  // in order, and a band whose rows all map alike stays one band.
  RegionShape out;
  std::vector<int32_t> xs;
  for (const RegionShape::Band& band : s.bands) {
    const int32_t top = mapY(band.top), bottom = mapY(band.bottom);
    // Scaling down can squeeze a band to no rows: at half size, the edges 2 and 3 both map to 1.
    if (bottom <= top) continue;
    xs.clear();
    for (int32_t x : band.xs) xs.push_back(mapX(x));
    out.AddBand(top, bottom, xs);
  }
  Store(out, rgn);
}

Boolean EmptyRgn(RgnHandle rgn) {
  if (!rgn) return true;
  const Rect& b = (**rgn).rgnBBox;
  return b.right <= b.left || b.bottom <= b.top;
}

// Comparing band by band is enough because unpacking merges touching spans and equal adjacent
// bands, so one pixel set has one form.
Boolean EqualRgn(RgnHandle a, RgnHandle b) {
  RegionShape sa = Unpack(a), sb = Unpack(b);
  if (sa.bands.size() != sb.bands.size()) return false;
  for (size_t k = 0; k < sa.bands.size(); ++k) {
    const auto& x = sa.bands[k];
    const auto& y = sb.bands[k];
    if (x.top != y.top || x.bottom != y.bottom || x.xs != y.xs) return false;
  }
  return true;
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  if (!rgn) return false;
  const Rect& b = (**rgn).rgnBBox;
  if (pt.h < b.left || pt.h >= b.right || pt.v < b.top || pt.v >= b.bottom) return false;
  // A bare header means the box is the region, so the answer is known without unpacking.
  if ((**rgn).rgnSize <= static_cast<int16_t>(sizeof(Region))) return true;
  return Unpack(rgn).Contains(pt.h, pt.v);
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
  if (!rgn) return false;
  RegionShape s = RegionShape::Combine(Unpack(rgn), RegionShape::FromRect(*r), RegionShape::Op::kSect);
  return !s.Empty();
}

std::vector<Rect> GetRgnRects(RgnHandle rgn) {
  std::vector<Rect> out;
  for (const RegionShape::Band& band : Unpack(rgn).bands)
    for (size_t k = 0; k + 1 < band.xs.size(); k += 2)
      out.push_back(Rect{static_cast<int16_t>(band.top), static_cast<int16_t>(band.xs[k]),
                         static_cast<int16_t>(band.bottom), static_cast<int16_t>(band.xs[k + 1])});
  return out;
}

void OvalRgn(RgnHandle rgn, const Rect* r) { Store(OvalShape(*r), rgn); }

void RoundRectRgn(RgnHandle rgn, const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
  Store(RoundRectShape(*r, ovalWidth, ovalHeight), rgn);
}

void ArcRgn(RgnHandle rgn, const Rect* r, int16_t startAngle, int16_t arcAngle) {
  Store(ArcShape(*r, startAngle, arcAngle), rgn);
}

void OpenRgn() {
  GrafPtr port = qd.thePort;
  // A second OpenRgn on the port is ignored, which keeps the first recording and leaves the pen
  // hidden just once.
  if (!port || port->rgnSave) return;
  // The block holds no data; its handle only serves as a unique key for the recorder.
  Handle token = NewHandle(0);
  if (!token) return;
  Recorders()[token] = RegionRecorder{};
  port->rgnSave = token;
  HidePen();
}

void CloseRgn(RgnHandle dstRgn) {
  GrafPtr port = qd.thePort;
  if (!port || !port->rgnSave) return;
  Handle token = port->rgnSave;
  auto it = Recorders().find(token);
  if (it != Recorders().end()) {
    // Lines and framed shapes share one parity: a closed loop of lines drawn inside a framed
    // rectangle cuts a hole in it.
    RegionShape s = RegionShape::Combine(it->second.outlines, ParityShape(it->second.lines),
                                         RegionShape::Op::kXor);
    Store(s, dstRgn);
    Recorders().erase(it);
  }
  // Cleared before the handle is disposed, so the port does not keep a freed token.
  port->rgnSave = nullptr;
  DisposeHandle(token);
  ShowPen();
}

bool RecordingRegion() { return CurrentRecorder() != nullptr; }

void RecordOutline(const RegionShape& shape) {
  if (RegionRecorder* rec = CurrentRecorder())
    rec->outlines = RegionShape::Combine(rec->outlines, shape, RegionShape::Op::kXor);
}

void RecordLine(Point from, Point to) {
  if (RegionRecorder* rec = CurrentRecorder()) rec->lines.push_back(Segment{from, to});
  if (RecordingPoly()) RecordPolyLine(from, to);
}
