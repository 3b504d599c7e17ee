// The screen keywords and messages as the parsers and the window use them.
#pragma once

#include "platform/base/Types.h"

namespace screen_internal {

// The text of a SCREEN_UTILS_KEYWORDS slot, or "" when the list lacks it.
const char* Keyword(SInt16 slot);
// Whether the keyword of `slot` occurs in `text` (any case). A missing
// keyword never occurs, so an unloaded list matches nothing.
bool HasKeyword(const char* text, SInt16 slot);
// Whether `text` begins with the keyword (ASCII letters in any case).
bool StartsWithKeyword(const char* text, SInt16 slot);
// The text of a SCREEN_UTILS_MESSAGES slot, with a built-in fallback.
const char* ScreenMessage(SInt16 slot);

}  // namespace screen_internal
