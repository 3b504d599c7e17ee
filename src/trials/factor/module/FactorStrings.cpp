// The Factor builder's own texts, read with a bound on the slot.
#include "trials/factor/module/FactorStrings.h"

#include "foundations/messages/StringConstants.h"

namespace factor {

namespace {
char** texts = nullptr;
short textCount = 0;
}  // namespace

void LoadFactorStrings() {
  if (texts) return;
  texts = CountLoadStringConstantList(kFactorStringsName, 0, &textCount);
  if (!texts) textCount = 0;
}

void FreeFactorStrings() {
  if (texts) FreeStringConstantList(texts);
  texts = nullptr;
  textCount = 0;
}

const char* FactorText(SInt16 slot, const char* fallback) {
  if (!texts || slot < 0 || slot >= textCount || !texts[slot]) return fallback;
  return texts[slot];
}

}  // namespace factor
