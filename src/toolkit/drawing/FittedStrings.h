// Strings drawn into a width, shortened with an ellipsis where they do not
// fit, and the clickable labels built on them.
#pragma once

#include "platform/base/Types.h"

constexpr unsigned char kEllipsisChar = 0xC9;  // '…' in Mac Roman

// Draws `str` at the pen so that it fits `width` pixels. A string too wide
// is condensed first when `condenseOK` is -1 or above 0, then shortened,
// its last character replaced by '…', until it fits; `condenseOK` negative
// also right-aligns it in the width. A string shortened to nothing draws a
// dot. Answers the width measured last. The caller's bytes are not touched.
short DrawWideString(ConstStr255Param str, short width, short condenseOK);

// Erases `box` and draws "• " and then `str` in the face `style`, fitted
// into the rest of the box's width, in 9-point Monaco; the port's font,
// size and face are put back.
void DrawClickable(const Rect* box, ConstStr255Param str, short style);
