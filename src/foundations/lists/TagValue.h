// Tag/value tables of the device modules: constant tables that map text
// tags to integers, ended by a pair whose tag is null.
#pragma once

#include <cstdint>

struct tTagValuePair {
  const char* tag;
  int32_t value;
};
using pTagValuePair = tTagValuePair*;

// Looks tag up (exact, case-sensitive); a match stores its value and
// answers its index, anything else answers -1.
int TagValuePair_GetValueFromTag(const tTagValuePair* list, const char* tag, int32_t* value);
