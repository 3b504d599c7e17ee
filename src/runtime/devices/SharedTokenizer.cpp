// The shared tokenizer: one position for the whole program.

#include <cstring>
#include "runtime/devices/SharedTokenizer.h"

namespace {

char* position = nullptr;  // where the next cut starts; null once a text is used up

}  // namespace

char* SharedToken(char* text, const char* separators) {
  if (text) position = text;
  if (!position) return nullptr;
  char* start = position + std::strspn(position, separators);
  if (!*start) {
    position = nullptr;
    return nullptr;
  }
  char* end = start + std::strcspn(start, separators);
  if (*end) {
    *end = 0;
    position = end + 1;
  } else {
    position = nullptr;
  }
  return start;
}
