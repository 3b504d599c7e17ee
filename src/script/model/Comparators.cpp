// Value comparators.
#include "script/model/Comparators.h"

#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"

// Accepts digits only: a sign or a decimal point makes the value a text, so "-5" and "1.5" fail.
// An empty text passes, since no character speaks against it.
SInt16 looksLikeNumber(char*, char* data) {
  for (const char* p = data; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  return 1;
}

namespace {

enum class Relation { kAtMost, kAtLeast, kLess, kGreater, kEqual };

// The second value chooses numbers or texts. Numbers compare with the
// float operators themselves, so a text that reads as NaN equals nothing.
SInt16 Holds(Relation rel, char* compare, char* compareTo, char* type) {
  // Only `compareTo` is tested. "9" against "10" is therefore less as a number, and a `compare`
  // without digits is read as 0.
  if (looksLikeNumber(type, compareTo)) {
    auto a = static_cast<float>(std::atof(compare));
    auto b = static_cast<float>(std::atof(compareTo));
    switch (rel) {
      case Relation::kAtMost: return a <= b;
      case Relation::kAtLeast: return a >= b;
      case Relation::kLess: return a < b;
      case Relation::kGreater: return a > b;
      case Relation::kEqual: return a == b;
    }
  }
  int order = stricmp_2(compare, compareTo);
  switch (rel) {
    case Relation::kAtMost: return order <= 0;
    case Relation::kAtLeast: return order >= 0;
    case Relation::kLess: return order < 0;
    case Relation::kGreater: return order > 0;
    case Relation::kEqual: return order == 0;
  }
  return 0;
}

}  // namespace

SInt16 atMost(char* compare, char* compareTo, char* type) {
  return Holds(Relation::kAtMost, compare, compareTo, type);
}
SInt16 atLeast(char* compare, char* compareTo, char* type) {
  return Holds(Relation::kAtLeast, compare, compareTo, type);
}
SInt16 lessThan(char* compare, char* compareTo, char* type) {
  return Holds(Relation::kLess, compare, compareTo, type);
}
SInt16 greaterThan(char* compare, char* compareTo, char* type) {
  return Holds(Relation::kGreater, compare, compareTo, type);
}

// Accepts a single value or a range such as "3..7", both ends included. The range is cut in two
// inside the caller's own buffer, so `compareTo` must be writable; the dot is put back before
// returning.
SInt16 equalOrIn(char* compare, char* compareTo, char* type) {
  char* dots = std::strstr(compareTo, "..");
  if (!dots) return Holds(Relation::kEqual, compare, compareTo, type);
  *dots = 0;
  // Each end chooses numbers or texts by itself, and the upper end is tested only if the lower one
  // holds.
  SInt16 in = atLeast(compare, compareTo, type) && atMost(compare, dots + 2, type);
  *dots = '.';
  return in;
}
