// Animated palette entries on direct (32-bit) screens. An indexed screen
// shows an animated entry by changing its colour table; a direct screen has
// no table, so a window remembers which of its pixels were drawn as which
// palette entry and repaints them when the entry's colour changes. Pixels
// drawn over since then no longer show the entry's colour and drop out.
//
// Pictures reach the palette through a colour hook: `DrawPictureWithColorHook`
// hands each painted pixel's colour to the hook, which may answer a palette
// entry for it.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/windows/Window.h"

// Answers true with *index the window palette's entry that shows *color;
// false keeps *color (which the hook may have changed) as a plain colour.
using PictColorHook = Boolean (*)(RGBColor* color, SInt32* index);

// Draws the picture into `dst` of the current port, every pixel the picture
// paints through `hook` (null: plain DrawPicture). A pixel answered with an
// entry of the port window's palette is drawn as that entry: its index on an
// indexed port, its colour on a direct one, where it is remembered. Clipped
// to the port's visible and clip regions.
void DrawPictureWithColorHook(PicHandle pic, const Rect* dst, PictColorHook hook);

// Repaints the window's remembered pixels whose entry changed colour; the
// palette calls it after animating entries.
void RecompositeAnimatedPixels(WindowPtr window);
// Forgets the window's remembered pixels (its palette changed or went).
void ForgetAnimatedPixels(WindowPtr window);
// How many of the window's pixels are remembered, for tests.
size_t CountAnimatedPixels(WindowPtr window);
