// `zym_scan` and `TokenParse` over one shared field walker.
#include "foundations/files/FieldScan.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundations/messages/StringConstants.h"

namespace {

// The number-reading format of the global string constants; the same
// format stands in until those lists are loaded.
const char* numberReadFormat() {
  const char* format = ConstantString(GLOBAL_STRINGS, sc_NUMBER_READ, nullptr);
  return format && format[0] ? format : "%hd";
}

bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cuts the next field out of `*from` and moves `*from` past it; null when
// the text has ended.
char* nextField(char** from) {
  char* p = *from;
  while (isScanSpace(*p)) ++p;
  if (*p == 0) {
    *from = p;
    return nullptr;
  }
  char* field;
  char* end;
  if (*p == '"') {
    field = p + 1;
    end = std::strchr(field, '"');
    if (!end) end = field + std::strlen(field);
  } else {
    field = p;
    end = p;
    while (*end && !isScanSpace(*end)) ++end;
  }
  // Never step past the text's own terminator.
  if (*end) {
    *end = 0;
    *from = end + 1;
  } else {
    *from = end;
  }
  return field;
}

// Walks `format`; answers the letters stored and leaves `*from` after the
// last field. `ranOut` tells whether the text ended first.
short scanFields(char** from, const char* format, bool allowPointers, va_list args, bool* ranOut) {
  short count = 0;
  *ranOut = false;
  for (const char* letter = format; *letter; ++letter) {
    char* field = nextField(from);
    if (!field) {
      *ranOut = true;
      break;
    }
    switch (*letter) {
      case 's': {
        char* to = va_arg(args, char*);
        const size_t length = strnlen(field, kScanFieldSize - 1);
        std::memcpy(to, field, length);
        to[length] = 0;
        break;
      }
      case 'f':
        std::sscanf(field, "%f", va_arg(args, float*));
        break;
      case 'l':
        std::sscanf(field, "%" SCNd32, va_arg(args, SInt32*));
        break;
      case 'c':
        std::sscanf(field, "%c", va_arg(args, char*));
        break;
      case 'S':
        if (allowPointers) {
          *va_arg(args, char**) = field;
          break;
        }
        [[fallthrough]];
      default:  // 'n' and every other letter
        std::sscanf(field, numberReadFormat(), va_arg(args, SInt16*));
        break;
    }
    ++count;
  }
  return count;
}

}  // namespace

short zym_scan(char* from, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ranOut;
  const short count = scanFields(&from, format, false, args, &ranOut);
  va_end(args);
  return count;
}

char* TokenParse(char* from, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ranOut;
  scanFields(&from, format, true, args, &ranOut);
  va_end(args);
  return ranOut ? nullptr : from;
}
