// Text settings kept in a port: the style bits and the font metrics record.
// Measuring and drawing text live in platform/graphics/text/.
#pragma once

#include "platform/base/Types.h"

using Style = unsigned char;
using StyleParameter = int16_t;

enum : Style {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 0x10,
  condense = 0x20,
  extend = 0x40,
};

struct FontInfo {
  int16_t ascent;
  int16_t descent;
  int16_t widMax;
  int16_t leading;
};
