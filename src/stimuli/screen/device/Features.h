// The "Feature" keywords of text, document, paragraph and picture stimuli
// and their bits in an attribute set's `feature` field.
#pragma once

#include "platform/base/Types.h"

enum : SInt16 {
  INVERT_BUF = 0x0001,
  DEGRADE_BUF = 0x0002,
  PICT_ACTUAL_SIZE = 0x0004,
  CLEAR_MASKED = 0x0008,
  COPY_OR = 0x0080,
  OVERLAY = 0x0080,
  STAY_PUT = 0x0100,
  FOLLOW = 0x0200,
  KEEP_PICT = 0x0400,
  DRAW_MASKED = 0x0800,
  DEFAULT_COLORS = 0x1000,
};

// Each keyword found anywhere in `string` (any case) sets its bit; a value
// holding "NONE" sets none.
void read_features(const char* string, SInt16* feature);
