// Whether the experiment's "DataFields" attribute names a field, read as
// one text: the keyboard and mouse devices ask it when they connect, to
// know how many of their fields the data file prints.
#pragma once

#include "platform/base/Types.h"

// True when the current experiment's "DataFields" values, as one text,
// contain `word` without regard to case. No experiment or no attribute:
// false. The text is released on a cancel.
bool ExpDataFieldsContain(const char* word);
