// The depth of the screens under a rectangle, and the grey of dimmed
// drawing that suits them.
#pragma once

#include "platform/base/Types.h"

// The pixel depth under `box` (global when `global` is nonzero, else local
// to the current port); without a box, the main screen when `maximum` is
// negative, else the current port's rectangle. `maximum` above 0 answers
// the deepest screen's depth, otherwise the shallowest's; 128 when no
// screen meets the rectangle, 1 without colour drawing.
short GetColorDepth(const Rect* box, short global, short maximum);

// Makes later drawing grey for a dimmed look under `box` (local; the
// port's rectangle when null): a real grey foreground colour where the
// shallowest screen has one (answers 1), else the grey pen pattern
// (answers 0). `ResetColor` takes that answer and undoes it.
short SetColorGrayForBox(const Rect* box);
void ResetColor(short wasReal);
