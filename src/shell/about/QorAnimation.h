// The program's logo with its colours animated through a window's palette:
// the about box's, and the full-screen easter egg's. Eight pulses darken
// or brighten the even colours and travel from entry 14 down to 0, while
// the odd colours drift slowly round the colour circle and scroll back and
// forth along the logo's rings.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/Palette.h"

struct QorRec {
  PaletteHandle colors;    // the window's 16-entry animated palette
  CTabHandle origColors;   // the animation's base colours
  CTabHandle trueColors;   // the colours as loaded
  SInt32 indices[16];      // the palette entry of each colour
  CTabHandle utilColors;   // written into the palette at every step
  SInt16 count;            // step 0-11 of the scroll pattern
  SInt16 darker[8];        // pulses: 0 idle, >0 darkening, <0 brightening (steps so far)
  SInt16 allDarker;        // direction of the next pulse started at entry 7
  SInt16 colorChange;      // 0-359 in the colour-change cycle
};

extern Rect animateBox;            // the logo's rectangle
extern WindowPtr animate_window;   // the window whose palette is animated
extern QorRec* animated;           // the running animation, or null
extern UInt32 lastMove;            // tick of the last step
extern const SInt16 scrollPattern[12];

// Starts the animation on the window's palette; null when the colours or
// the memory are missing (the logo then stays still).
QorRec* OpenAnimatedQor(WindowPtr wind, Rect* box);
// One step; waits `delay` ticks after it. Nothing without `info`.
void AnimateQor(WindowPtr wind, Ptr info, short delay);
// Erases the box, closes `dial` when given, and releases the animation.
short CloseAnimatedQor(Ptr info, Rect* box, DialogPtr dial);
// Draws the picture "Qor" into the box; with `usePalette` each of its
// colours as the nearest animated entry.
void DrawQorPicture(WindowPtr wind, Rect* box, short usePalette);
// The palette entry of the animated colour nearest to *color (by the sum of
// the component differences, the first of equal ones).
Boolean UsePalleteColors(RGBColor* color, SInt32* index);
