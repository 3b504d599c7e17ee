// The redraw bracket's stack of saved clips.
#include "toolkit/drawing/WindowRedraw.h"

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"

RgnHandle g_DrawRgnHandleStack[kMaxRedrawLevels] = {};
short g_RgnIndex = 0;

namespace {
// Brackets refused beyond the deepest level whose ends are still to come.
short refusedLevels = 0;
}  // namespace

void BeginWindowRedraw(const Rect* area, short copy) {
  if (g_RgnIndex >= kMaxRedrawLevels) {
    ++refusedLevels;
    return;
  }
  RgnHandle saved = nullptr;
  if (area) {
    saved = NewRgn();
    // Without room to keep the old clip the level cannot give it back, so
    // it does not clip at all.
    if (saved) {
      GetClip(saved);
      ClipRect(area);
    }
    if (!copy) EraseRect(area);
  }
  g_DrawRgnHandleStack[g_RgnIndex++] = saved;
}

void EndWindowRedraw(short) {
  if (refusedLevels > 0) {
    --refusedLevels;
    return;
  }
  if (g_RgnIndex <= 0) return;
  RgnHandle saved = g_DrawRgnHandleStack[--g_RgnIndex];
  g_DrawRgnHandleStack[g_RgnIndex] = nullptr;
  if (saved) {
    SetClip(saved);
    DisposeRgn(saved);
  }
}
