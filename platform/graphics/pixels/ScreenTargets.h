// Drawing on the screens. A port whose pixels are a screen's draws in
// global coordinates across every screen, as one desktop spanning them:
// its target is split into one target per screen, each placed in the
// port's coordinates, so a window on a second screen draws there. What
// lands on a screen is noted in the drawn area (DrawnArea.h).
#pragma once

#include <cstddef>

#include "platform/graphics/pixels/PixelAccess.h"

// The targets a drawing into one target lands on.
class DrawTargetSet {
 public:
  static constexpr size_t kMax = 8;
  const PixelTarget* begin() const { return targets_; }
  const PixelTarget* end() const { return targets_ + count_; }
  size_t size() const { return count_; }
  void Add(const PixelTarget& t) {
    if (count_ < kMax) targets_[count_++] = t;
  }

 private:
  PixelTarget targets_[kMax];
  size_t count_ = 0;
};

// `t` itself, unless its pixels are a whole screen's: then every screen,
// each with its bounds in `t`'s coordinates.
DrawTargetSet DrawTargets(const PixelTarget& t);
// Where to read pixels of `area` (in `t`'s coordinates) from: the screen
// holding most of it when `t` is a screen's, else `t`.
PixelTarget ReadTarget(const PixelTarget& t, const Rect& area);
// Notes `area` (in `t`'s coordinates) as drawn when `t` lies on a screen.
void NoteDrawn(const PixelTarget& t, const Rect& area);
