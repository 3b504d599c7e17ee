// Tag/value tables: lookup of a text tag.
#include "foundations/lists/TagValue.h"

#include <cstring>

int TagValuePair_GetValueFromTag(const tTagValuePair* list, const char* tag, int32_t* value) {
  if (!list || !tag || !value) return -1;
  for (int i = 0; list[i].tag; ++i) {
    if (std::strcmp(list[i].tag, tag) == 0) {
      *value = list[i].value;
      return i;
    }
  }
  return -1;
}
