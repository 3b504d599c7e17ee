// What was drawn on the screens since it was last shown, as a short list
// of global rectangles. The painting calls add to it; the screen takes it
// when it presents, so a present copies what changed and a pass that drew
// nothing presents nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"

// A few rectangles covering everything added. Past `kMaxRects` a new
// rectangle joins the one whose union with it grows least, so far-apart
// changes (a caret and a clock) stay apart and the list stays short.
class RectSet {
 public:
  static constexpr size_t kMaxRects = 16;
  void Add(const Rect& r);
  // Drops the rectangles that lie wholly inside one of `covered`.
  void RemoveCovered(const std::vector<Rect>& covered);
  bool Empty() const { return rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }
  std::vector<Rect> Take();

 private:
  std::vector<Rect> rects_;
};

// The screens' drawn area, global coordinates.
void NoteScreenDrawn(const Rect& global);
bool ScreenDrawnPending();
std::vector<Rect> TakeScreenDrawn();
// What a flush copied into the shown images no longer waits to be shown.
void ForgetScreenDrawnWithin(const std::vector<Rect>& global);
