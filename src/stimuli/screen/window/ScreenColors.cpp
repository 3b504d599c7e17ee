// The experiment window's colours in the current port.
#include "stimuli/screen/window/ScreenColors.h"

#include "platform/graphics/port/Port.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/ScreenParsers.h"

// Colours are kept in ExperimentWindow and copied from there into the current port: the script
// procedures change the stored pair first and then make the background current. Setting goes
// through a choice by Qor_colorDepth between true RGB and the nearer of black and white. The
// counter here tracks nested black-on-white requests, and only its steps 0 to 1 and 1 to 0 touch
// the port.
SInt16 fb_bw_level = 0;

namespace {

// On a one-bit screen only black and white show: the lighter colours
// become white, so white text on black stays readable.
SInt32 NearestOfTwo(const RGBColor* color) {
  // The weights total 1000, so white stays 65535 and the largest sum, 65,535,000, fits in a
  // UInt32. Pure green gives 38469 and becomes white; pure red gives 19594 and becomes black.
  const UInt32 luminance = (299u * color->red + 587u * color->green + 114u * color->blue) / 1000u;
  return luminance >= 0x8000 ? whiteColor : blackColor;
}

}  // namespace

void MyRGBForeColor(const RGBColor* color) {
  if (Qor_colorDepth == 1)
    ForeColor(NearestOfTwo(color));
  else
    RGBForeColor(color);
}

void MyRGBBackColor(const RGBColor* color) {
  if (Qor_colorDepth == 1)
    BackColor(NearestOfTwo(color));
  else
    RGBBackColor(color);
}

void SetDefaultColor(char* colorStr) { ReadStyleColor(colorStr, &ExperimentWindow.defaultColor); }

void SetBackColor(char* colorStr) {
  ReadStyleColor(colorStr, &ExperimentWindow.backColor);
  MyRGBBackColor(&ExperimentWindow.backColor);
}

void InvertScreen() {
  const RGBColor fore = ExperimentWindow.defaultColor;
  ExperimentWindow.defaultColor = ExperimentWindow.backColor;
  ExperimentWindow.backColor = fore;
  MyRGBBackColor(&ExperimentWindow.backColor);
  ClearExpWindow();
}

void ResetColors() {
  ExperimentWindow.backColor = RGBColor{65535, 65535, 65535};
  ExperimentWindow.defaultColor = RGBColor{0, 0, 0};
  MyRGBBackColor(&ExperimentWindow.backColor);
}

void FrontBackBlackWhite(SInt16 on) {
  if (on) {
    if (++fb_bw_level == 1) {
      const RGBColor black{0, 0, 0}, white{65535, 65535, 65535};
      RGBForeColor(&black);
      RGBBackColor(&white);
    }
    return;
  }
  // Without this return an unmatched off would take the count to -1, and the next on would reach 0
  // and set no colours.
  if (fb_bw_level == 0) return;
  if (--fb_bw_level == 0) {
    // The colours are read from the window now, not saved at the first on, so a change made in
    // between takes effect here.
    RGBForeColor(&ExperimentWindow.defaultColor);
    RGBBackColor(&ExperimentWindow.backColor);
  }
}
