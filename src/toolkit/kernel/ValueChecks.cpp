// Format checks of typed values (see the header).
#include "toolkit/kernel/ValueChecks.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Judges typed text by its characters and then, for integers and floats, by its range. The numeric
// scans start after one optional sign, and the range step is skipped when no lower bound is given
// or the text holds no number. A bound that cannot be read sets no limit.
constexpr SInt16 kValid = 0;
constexpr SInt16 kNotOfFormat = 1;
constexpr SInt16 kOutOfRange = -1;

const char* AfterSign(const char* text) { return (*text == '+' || *text == '-') ? text + 1 : text; }

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The text as a wide integer; false when it holds no number.
bool WideInteger(const char* text, long long* value) {
  if (!text) return false;
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  // strtoll leaves `end` at the start when it finds no number. A value too large is clamped to the
  // limit of long long, still far outside 16 bits.
  return end != text;
}

bool Float(const char* text, float* value) { return text && std::sscanf(text, "%f", value) == 1; }

}  // namespace

SInt16 CheckInteger(const char* text, const char* lower, const char* upper) {
  if (!text) return kValid;
  for (const char* p = AfterSign(text); *p; ++p)
    if (!IsDigit(*p)) return kNotOfFormat;
  long long value = 0;
  if (!lower || !WideInteger(text, &value)) return kValid;
  if (value < -32768 || value > 32767) return kOutOfRange;
  long long low = 0, high = 0;
  // With bounds "1" and "255", 300 passes the low test, fails the high one and gives -1.
  if (WideInteger(lower, &low) && value < low) return kOutOfRange;
  if (upper && WideInteger(upper, &high) && value > high) return kOutOfRange;
  return kValid;
}

SInt16 CheckFloat(const char* text, const char* lower, const char* upper) {
  if (!text) return kValid;
  for (const char* p = AfterSign(text); *p; ++p)
    if (!IsDigit(*p) && *p != '.') return kNotOfFormat;
  float value = 0;
  if (!lower || !Float(text, &value)) return kValid;
  float low = 0, high = 0;
  // Reading stops at a second point, so "1.2.3" is compared as 1.2.
  if (Float(lower, &low) && value < low) return kOutOfRange;
  if (upper && Float(upper, &high) && value > high) return kOutOfRange;
  return kValid;
}

SInt16 CheckRational(const char* text, const char*, const char*) {
  if (!text) return kValid;
  bool space = false, slash = false;
  for (const char* p = AfterSign(text); *p; ++p) {
    if (*p == ' ') {
      // One space, between the whole part and the fraction.
      if (space || slash) return kNotOfFormat;
      space = true;
    } else if (*p == '/') {
      if (slash) return kNotOfFormat;
      slash = true;
    }
  }
  // "1 3" has a space but no fraction and fails; "1 3/4" passes.
  return space && !slash ? kNotOfFormat : kValid;
}

SInt16 CheckBoolean(const char* text, const char*, const char*) {
  // Unlike in the other checks, a missing text fails here.
  if (!text) return kNotOfFormat;
  switch (text[0]) {
    case 't': case 'T': case 'y': case 'Y': case 'f': case 'F': case 'n': case 'N': case '0': case '1':
      return kValid;
    default:
      return kNotOfFormat;
  }
}
