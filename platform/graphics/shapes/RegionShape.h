// The working form of a region inside the drawing code: horizontal bands,
// each a run of rows [top, bottom) sharing one sorted list of disjoint
// spans [left, right). Regions are unpacked into this form, combined and
// packed back into their handles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/shapes/Region.h"

struct RegionShape {
  struct Band {
    int32_t top = 0;
    int32_t bottom = 0;
    std::vector<int32_t> xs;  // left0, right0, left1, right1, ...
  };
  enum class Op { kUnion, kSect, kDiff, kXor };

  std::vector<Band> bands;  // top to bottom, no empty band, no two equal adjacent

  static RegionShape FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  static RegionShape FromRect(const Rect& r) { return FromRect(r.left, r.top, r.right, r.bottom); }
  static RegionShape FromHandle(RgnHandle rgn);
  // Rows given one span list each, from row `top` down; merged into bands.
  static RegionShape FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows);
  static RegionShape Combine(const RegionShape& a, const RegionShape& b, Op op);
  // Adds the rows [top, bottom) with the spans `xs` (in any order, maybe
  // overlapping): appended when they lie below every band, else united.
  void AddBand(int32_t top, int32_t bottom, const std::vector<int32_t>& xs);

  // Writes the shape into rgn (clamped to the plane); false when memory ran out.
  bool ToHandle(RgnHandle rgn) const;

  bool Empty() const { return bands.empty(); }
  bool IsRect() const { return bands.size() == 1 && bands[0].xs.size() == 2; }
  Rect Bounds() const;
  bool Contains(int32_t h, int32_t v) const;
  RegionShape Offset(int32_t dh, int32_t dv) const;
  RegionShape Inset(int32_t dh, int32_t dv) const;
  // Spans of the row v, or null when the row is outside every band.
  const std::vector<int32_t>* RowSpans(int32_t v) const;
};
