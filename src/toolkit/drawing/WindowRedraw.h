// The redraw bracket: while part of a window is redrawn, the current port
// is clipped to that part (and the part erased); the end gives the clip
// back. Brackets nest up to `kMaxRedrawLevels` deep.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/shapes/Region.h"

constexpr short kMaxRedrawLevels = 100;

// The clip saved by each open bracket, or null for one opened without an
// area; `g_RgnIndex` brackets are open.
extern RgnHandle g_DrawRgnHandleStack[kMaxRedrawLevels];
extern short g_RgnIndex;

// Opens a level: the clip becomes exactly `area` (not met with the old
// clip) and the area is erased unless `copy` is nonzero. A null area opens
// a level that changes nothing. With all levels open the call is refused
// and counted, so that its end closes nothing.
void BeginWindowRedraw(const Rect* area, short copy);
// Closes the innermost level, giving its saved clip back.
// `validateRegion` has no effect.
void EndWindowRedraw(short validateRegion);
