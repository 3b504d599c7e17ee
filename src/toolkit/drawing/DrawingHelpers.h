// Small helpers of every window: a window's place on the screen, scroll-bar
// stepping, highlighting and the grow icon.
#pragma once

#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/windows/Window.h"

// The global top-left of the window's content: for a visible window its
// content region's, for a hidden one its port's (0, 0); for null the
// current port's (0, 0).
void GetWindTopLeft(WindowPtr window, short* left, short* top);

// Steps the control's value by `part`: the arrows by one, the page parts
// by `vlpp` on a vertical bar (at most 16 pixels wide) and `hlpp` on a
// horizontal one; other parts not at all. Answers 1 when the value changed.
short HandleScrollBar(ControlHandle control, short part, short hlpp, short vlpp);

// Highlights `box` in the current port; a second call puts the pixels back.
void SelectBox(const Rect* box);

// With `on` nonzero draws the window's grow icon, clipped to the 14 x 14
// square at its port's bottom-right; the clip and current port are kept.
void StandardGrowIcon(WindowPtr window, short on);
