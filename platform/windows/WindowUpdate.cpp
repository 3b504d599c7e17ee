// Update regions: invalidating and validating parts of a window's content,
// and the bracket of an update during which the port draws only what needs
// drawing. Update regions are global; callers pass local coordinates.
#include "platform/graphics/shapes/Geometry.h"
#include "platform/windows/WindowState.h"

using namespace windows_internal;

namespace {

// Null when the current port is not a valid window; Change and ChangeRect then return at once, so
// the four calls without a window argument do nothing on such a port.
WindowPeek CurrentWindow() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return IsValidWindowPtr(port) ? reinterpret_cast<WindowPeek>(port) : nullptr;
}

// How far the window's local coordinates lie from global ones.
Point LocalToGlobalShift(WindowPeek w) {
  // Subtracts the port's own origin, so scrolled content maps correctly: with the content's top at
  // global 100 and portRect.top at 20, the shift is 80 and local 20 lands on 100.
  Point o = ContentOrigin(w);
  return Point{static_cast<int16_t>(o.v - w->port.portRect.top),
               static_cast<int16_t>(o.h - w->port.portRect.left)};
}

void Change(WindowPeek w, RgnHandle localRgn, bool invalidate) {
  if (!w || !localRgn) return;
  TempRgn global;
  CopyRgn(localRgn, global);
  Point shift = LocalToGlobalShift(w);
  OffsetRgn(global, shift.h, shift.v);
  if (invalidate) {
    // Clipped to the content so that an oversized rectangle cannot ask for drawing outside it.
    // Validating needs no clip, since it just removes area.
    SectRgn(global, w->contRgn, global);
    UnionRgn(w->updateRgn, global, w->updateRgn);
  } else {
    DiffRgn(w->updateRgn, global, w->updateRgn);
  }
}

void ChangeRect(WindowPeek w, const Rect* r, bool invalidate) {
  if (!w || !r) return;
  TempRgn rgn;
  RectRgn(rgn, r);
  Change(w, rgn, invalidate);
}

}  // namespace

void InvalRect(const Rect* badRect) { ChangeRect(CurrentWindow(), badRect, true); }
void InvalRgn(RgnHandle badRgn) { Change(CurrentWindow(), badRgn, true); }
void ValidRect(const Rect* goodRect) { ChangeRect(CurrentWindow(), goodRect, false); }
void ValidRgn(RgnHandle goodRgn) { Change(CurrentWindow(), goodRgn, false); }

static WindowPeek Valid(WindowPtr window) {
  return IsValidWindowPtr(window) ? reinterpret_cast<WindowPeek>(window) : nullptr;
}

OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds) {
  if (!Valid(window) || !bounds) return paramErr;
  ChangeRect(Valid(window), bounds, true);
  return noErr;
}

OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region) {
  if (!Valid(window) || !region) return paramErr;
  Change(Valid(window), region, true);
  return noErr;
}

OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds) {
  if (!Valid(window) || !bounds) return paramErr;
  ChangeRect(Valid(window), bounds, false);
  return noErr;
}

OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region) {
  if (!Valid(window) || !region) return paramErr;
  Change(Valid(window), region, false);
  return noErr;
}

void BeginUpdate(WindowPtr window) {
  WindowPeek w = Valid(window);
  if (!w) return;
  WindowExtra* extra = ExtraOf(w);
  if (extra->savedVisRgn) return;  // already updating
  extra->savedVisRgn = NewRgn();
  // Without a saved copy nothing is narrowed, the update region stays pending and EndUpdate finds
  // nothing to restore.
  if (!extra->savedVisRgn) return;
  CopyRgn(w->port.visRgn, extra->savedVisRgn);
  TempRgn local;
  CopyRgn(w->updateRgn, local);
  Point shift = LocalToGlobalShift(w);
  // The shift is negated because updateRgn is global while visRgn is in the port's local
  // coordinates.
  OffsetRgn(local, static_cast<int16_t>(-shift.h), static_cast<int16_t>(-shift.v));
  SectRgn(w->port.visRgn, local, w->port.visRgn);
  // Emptied here rather than in EndUpdate, so that areas invalidated while the window draws stay
  // pending for the next update.
  SetEmptyRgn(w->updateRgn);
}

void EndUpdate(WindowPtr window) {
  WindowPeek w = Valid(window);
  if (!w) return;
  WindowExtra* extra = ExtraOf(w);
  if (!extra->savedVisRgn) return;
  CopyRgn(extra->savedVisRgn, w->port.visRgn);
  // EndUpdate owns the saved region's release; the null handle then marks the bracket closed, so a
  // second EndUpdate returns early and a new BeginUpdate can start.
  DisposeRgn(extra->savedVisRgn);
  extra->savedVisRgn = nullptr;
}
