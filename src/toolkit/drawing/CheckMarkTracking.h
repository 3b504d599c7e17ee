// Following a click on a check box, radio button or check mark that the
// program draws itself (list columns, factor tables): the control shows
// pressed while the mouse is over it, and the pixels under the feedback
// come back afterwards.
#pragma once

#include "platform/base/Types.h"

// True when the button is released inside `srcBox`. `draw` is where the
// feedback goes; null means a 12 by 12 box 3 pixels right of srcBox's left
// edge, its top 6 pixels above srcBox's vertical middle.
Boolean ManualCheckBoxTracking(Rect* srcBox, Rect* draw);
Boolean ManualRadioButtonTracking(Rect* srcBox, Rect* draw);
Boolean ManualCheckMarkTracking(Rect* srcBox, Rect* draw);

// Draws the feedback into `draw` (inset by one already) with `on` 1, or
// takes it away with 0.
using ControlFeedbackProc = void (*)(const Rect* draw, short on);
// The tracker behind the three above.
Boolean ManualControlTracking(Rect* srcBox, Rect* draw, ControlFeedbackProc feedback);

// Erases the inside of `box` and, when `on`, draws the check-mark glyph
// centred with its baseline at (top + bottom + 8) / 2.
void DrawCheckMark(Rect* box, short on);
// The two diagonals of `box`; a dot of `box` inset by 3.
void DoX(Rect* box);
void DoDot(Rect* box);
