// The builder's string list, loaded on its first use.
#include "builder_core/entry/SBxStrings.h"

#include "foundations/messages/StringConstants.h"

// Loads the builder's strings at the first lookup and answers later ones from the same array;
// while loading fails, the next call tries again.
char** scriptBuilderStrings = nullptr;
short scriptBuilderStringCount = 0;

const char* BuilderString(short n) {
  if (!scriptBuilderStrings)
    scriptBuilderStrings = CountLoadStringConstantList(nullptr, kBuilderStringsID, &scriptBuilderStringCount);
  if (!scriptBuilderStrings || n < 0 || n >= scriptBuilderStringCount || !scriptBuilderStrings[n]) return "";
  return scriptBuilderStrings[n];
}
