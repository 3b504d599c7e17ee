// The drawn area of the screens: a rectangle set kept by the painting
// calls and taken by the screen's present.
#include "platform/graphics/pixels/DrawnArea.h"

#include <cstdint>
#include <limits>

#include "platform/graphics/shapes/Geometry.h"

namespace {

// The width is widened to 64 bits first, so the product can't overflow on large rectangles.
int64_t Area(const Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

bool Within(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RectSet& Drawn() {
  static RectSet drawn;
  return drawn;
}

}  // namespace

void RectSet::Add(const Rect& r) {
  if (EmptyRect(&r)) return;
  for (const Rect& have : rects_)
    if (Within(r, have)) return;
  // Dropping what the new rectangle swallows keeps the set free of nested entries and may free a
  // slot before the size test.
  std::erase_if(rects_, [&](const Rect& have) { return Within(have, r); });
  if (rects_.size() < kMaxRects) {
    rects_.push_back(r);
    return;
  }
  size_t best = 0;
  int64_t bestGrowth = std::numeric_limits<int64_t>::max();
  for (size_t k = 0; k < rects_.size(); ++k) {
    Rect u;
    UnionRect(&rects_[k], &r, &u);
    // Growth is the extra area the join would cover. An entry of 100 whose union with the new
    // rectangle is 130 costs 30 and beats one growing by 500; the earlier entry wins a tie.
    const int64_t growth = Area(u) - Area(rects_[k]);
    if (growth < bestGrowth) {
      bestGrowth = growth;
      best = k;
    }
  }
  Rect joined;
  UnionRect(&rects_[best], &r, &joined);
  // Erasing the chosen entry leaves room below kMaxRects, so the recursive Add ends without
  // another join.
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best));
  // The union may now hold others; adding it again folds them in.
  Add(joined);
}

void RectSet::RemoveCovered(const std::vector<Rect>& covered) {
  std::erase_if(rects_, [&](const Rect& have) {
    // A rectangle spread over two covered ones, but inside neither, stays in the set.
    for (const Rect& c : covered)
      if (Within(have, c)) return true;
    return false;
  });
}

std::vector<Rect> RectSet::Take() {
  std::vector<Rect> out;
  out.swap(rects_);
  return out;
}

void NoteScreenDrawn(const Rect& global) { Drawn().Add(global); }
bool ScreenDrawnPending() { return !Drawn().Empty(); }
std::vector<Rect> TakeScreenDrawn() { return Drawn().Take(); }
void ForgetScreenDrawnWithin(const std::vector<Rect>& global) { Drawn().RemoveCovered(global); }
