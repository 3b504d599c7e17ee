// Colours of the experiment window: setting the current port's colours,
// the script procedures that change the default and background colours,
// and the nested switch to black on white that picture drawing uses.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

// At a depth of 1 no RGB colour can be shown: the colour's luminance
// picks black or white instead.
void MyRGBForeColor(const RGBColor* color);
void MyRGBBackColor(const RGBColor* color);
// The script procedures "SetDefaultColor", "SetBackColor", "ReverseVideo".
void SetDefaultColor(char* colorStr);
void SetBackColor(char* colorStr);
void InvertScreen();
// White background, black default colour; the background made current.
void ResetColors();
// Nested: the first `on` sets black on white, the last off puts the
// window's colours back; an off without an on changes nothing.
void FrontBackBlackWhite(SInt16 on);
// One level of `FrontBackBlackWhite` for the guard's span: raised at the
// start, lowered on every return and when a cancel unwinds past it, so a
// cancelled draw leaves later draws their own colours.
class BlackOnWhite {
 public:
  BlackOnWhite() { FrontBackBlackWhite(1); }
  ~BlackOnWhite() { FrontBackBlackWhite(0); }
  BlackOnWhite(const BlackOnWhite&) = delete;
  BlackOnWhite& operator=(const BlackOnWhite&) = delete;
};

extern SInt16 fb_bw_level;
