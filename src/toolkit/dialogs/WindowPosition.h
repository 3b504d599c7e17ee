// Placing windows: centring dialogs on the main screen's available area,
// and the rectangles the builder and the editor save and restore for
// their windows, zoomed or not.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

// Moves the dialog's content to left `forLR`, top `forTB`; a coordinate of
// -1, or one before the available area's left or top, is replaced by the
// centred one (half the available extent less half the content's, counted
// from 0). Any window may be given.
void CenterDial(DialogPtr dial, short forLR, short forTB);
// The window's user-state (unzoomed) rectangle, global, and whether it is
// zoomed to its standard state now (1) or not (0).
void GetWindowPosition(WindowPtr wind, Rect* box, short* zoomed);
// Puts the window back at a remembered rectangle while that is usable
// (left of the screen's right and above its bottom, reaching right of its
// left, top more than 10 below its top); with `zoomIt` the rectangle
// becomes the user state and the window is zoomed to its standard state,
// a width or height of 0 or less keeping the present one. An unusable
// rectangle centres the window.
void SetWindowPosition(WindowPtr wind, short left, short top, short width, short height, short zoomIt);
// 1 when the window is zoomed to its standard state, else 0.
short InStandardState(WindowPtr wind);
