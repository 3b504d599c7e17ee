// The Original builder's own texts, read with a bound on the slot.
#include "trials/original/OriginalStrings.h"

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"

namespace original {

namespace {
// Holds one string list for the whole program: loading fills it, freeing empties it, and a lookup
// returns the caller's fallback whenever the list or the slot is absent.
char** texts = nullptr;
short textCount = 0;
}  // namespace

void LoadOriginalStrings() {
  if (texts) return;
  texts = CountLoadStringConstantList(kOriginalStringsName, 0, &textCount);
  if (!texts) textCount = 0;
}

void FreeOriginalStrings() {
  if (texts) FreeStringConstantList(texts);
  // Pointer and count are cleared together, so later lookups fall back and a later load reads
  // again.
  texts = nullptr;
  textCount = 0;
}

const char* OriginalText(SInt16 slot, const char* fallback) {
  if (!texts || slot < 0 || slot >= textCount || !texts[slot]) return fallback;
  return texts[slot];
}

void OriginalError(const char* text) {
  MsgPrint(OriginalText(os_HEADER, "Trials Builder"), 0, text, ALLOW_EXIT | ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
}

}  // namespace original
