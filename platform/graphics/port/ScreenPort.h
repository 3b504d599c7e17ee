// A port over the whole main screen, for drawing that belongs to no window:
// its visible region and clip are the screen, so what it draws lands above
// every window (XOR trails, outlines). The drawing is flushed to the shown
// screen on request, since no window update will do it.
#pragma once

#include "platform/graphics/port/Port.h"

// Opens `port` as a colour port over the main screen with normal pen and
// colours, clip and visible region the whole screen; it is made current.
void OpenScreenPort(CGrafPtr port);
// Closes a port opened by OpenScreenPort. The current port is left alone
// unless it was this one (then none is current).
void CloseScreenPort(CGrafPtr port);
// Shows what the port has drawn so far (the SDL back end presents it).
void FlushScreenPort(CGrafPtr port);
