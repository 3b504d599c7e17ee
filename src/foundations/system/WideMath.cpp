// Unsigned 64-bit arithmetic on high and low words.
#include "foundations/system/WideMath.h"

#include <cstdio>
#include <cstring>

// Joins the two 32-bit words into one UInt64, works on that and splits the result back through
// setWide; a call with a null operand changes nothing.
static UInt64 wideValue(const UnsignedWide* w) { return static_cast<UInt64>(w->hi) << 32 | w->lo; }

static void setWide(UnsignedWide* w, UInt64 v) {
  w->hi = static_cast<UInt32>(v >> 32);
  w->lo = static_cast<UInt32>(v);
}

void pWideAdd(UnsignedWide* a, const UnsignedWide* b) {
  if (!a || !b) return;
  setWide(a, wideValue(a) + wideValue(b));
}

void pWideSub(UnsignedWide* a, const UnsignedWide* b) {
  if (!a || !b) return;
  // 0 - 1 wraps, leaving both words 0xFFFFFFFF.
  setWide(a, wideValue(a) - wideValue(b));
}

void pWideMult(UnsignedWide* x, UInt32 b) {
  if (!x) return;
  setWide(x, wideValue(x) * b);
}

void pWideDiv(UnsignedWide* dividend, UInt32 divisor) {
  if (!dividend) return;
  if (divisor == 0) {
    const char* path = __FILE__;
    // Shortens the reported path: src/foundations/x.cpp prints as foundations/x.cpp, and a path
    // without src/ prints whole.
    const char* from = std::strstr(path, "src/");
    std::fprintf(stderr, "%s(%d) pWideDiv - division by zero\n", from ? from + 4 : path, __LINE__);
    setWide(dividend, ~UInt64{0});
    return;
  }
  setWide(dividend, wideValue(dividend) / divisor);
}
