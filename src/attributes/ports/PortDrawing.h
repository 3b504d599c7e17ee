// Drawing the area: every displayed port (outline in its shape, the
// current one filled light grey, the selected ones with their size box)
// and every displayed point (a cross and its label), the colour stack of
// the pen helpers, and the marching-ants frames of selected ports.
#pragma once

#include "attributes/ports/PortModel.h"
#include "platform/graphics/shapes/Pattern.h"

// One slot of the colour stack: a foreground colour with colour, else a
// pen pattern.
struct MyPattern {
  UInt8 pat[8];
};
constexpr short kSavedPatternSlots = 8;
extern MyPattern savedPatterns[kSavedPatternSlots];
extern short savedPatternStackMark;

// Marching ants: the stripe pattern in use, its step (0 to 3), and the
// tick of the last step.
extern Pattern diag;
extern short pat;
extern UInt32 oldGBidle;

void FrameGBBox(GBBox* gbbox, const Rect* box, RgnHandle rgn);
void DrawArea(short redraw);
void DrawCross(Point pt);
void DrawFatCross(Point pt);
void DrawPosCheckMark(const Rect* box, short on);
// Push the pen colour (or pattern); pop it; push and set.
void SaveCurColor();
void ChangeBack();
void ChangeToLightGray();
void ChangeToGray();
void ChangeToBlack();
void GBIdle();
// The port's rectangle as last computed.
Rect GBBoxRect(const GBBox* gbbox);
