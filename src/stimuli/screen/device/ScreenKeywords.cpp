// The screen keywords and messages from the string constants.
#include "stimuli/screen/device/ScreenKeywords.h"

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"

namespace screen_internal {

const char* Keyword(SInt16 slot) { return ConstantString(SCREEN_UTILS_KEYWORDS, slot, ""); }

bool HasKeyword(const char* text, SInt16 slot) {
  const char* word = Keyword(slot);
  return text && *word && stristr(text, word) != nullptr;
}

bool StartsWithKeyword(const char* text, SInt16 slot) {
  const char* word = Keyword(slot);
  return text && *word && startsWith(text, word);
}

const char* ScreenMessage(SInt16 slot) {
  // Used only while the lists are not loaded (tests of other parts).
  static const char* const fallback[] = {"Screen Error", "Screen Warning"};
  return ConstantString(SCREEN_UTILS_MESSAGES, slot, slot < 2 ? fallback[slot] : "");
}

}  // namespace screen_internal
