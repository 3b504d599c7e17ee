// Saved window areas: the pixels under an area of the current port are
// kept and put back, for tracking feedback drawn over a window. A saved
// area is a handle that carries its own pixel description, so a restore
// needs nothing left behind by other saves or redraws.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/shapes/Region.h"

// The area's pixels in the current port's bits, in a block of their own;
// null when memory is short.
Handle SaveWindowArea(const Rect* area);
// Copies saved pixels back to the area's top-left in the current port's
// bits (through `rgn` when given, clipped as the port clips), then releases
// them (`dispose` nonzero) or keeps them for another restore. A null saved
// area changes nothing.
void RestoreWindowAreaDispose(const Rect* area, RgnHandle rgn, Handle saved, short dispose);
void RestoreWindowArea(const Rect* area, RgnHandle rgn, Handle saved);
// Releases saved pixels without restoring them; null is ignored.
void FreeWindowArea(Handle saved);
