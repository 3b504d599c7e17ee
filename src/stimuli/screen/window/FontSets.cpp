// The font sets of the experiment window.
#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"

// Holds four text styles and applies them to the current port. init_fonts fills sets 1 to 3 and
// applies the default stimulus set. SetFont copies the set it applies into slot 0, so LAST_FONT
// brings back the latest one.
font_info font_sets[4] = {};

void init_fonts() {
  const RGBColor black{0, 0, 0};
  font_sets[SYSTEM_FONT] = font_info{systemFont, 12, 0, 0, black};
  font_sets[INSTRUCTIONS_FONT] = font_info{systemFont, 12, 0, 0, black};
  font_sets[DEFAULT_STIMULUS_FONT] = font_info{applFont, 12, 0, 0, black};
  SetFont(DEFAULT_STIMULUS_FONT);
}

SInt16 SetFont(SInt16 font_ref) {
  // An index outside 0 to 3 changes nothing and returns height 0.
  if (font_ref < LAST_FONT || font_ref > DEFAULT_STIMULUS_FONT) return 0;
  const font_info set = font_sets[font_ref];
  TextFont(set.font_num);
  TextSize(set.size);
  TextFace(set.face);
  TextMode(set.mode);
  MyRGBForeColor(&set.forecolor);
  font_sets[LAST_FONT] = set;
  FontInfo info{};
  GetFontInfo(&info);
  return static_cast<SInt16>(info.ascent + info.descent);
}
