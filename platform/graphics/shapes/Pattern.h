// 8 by 8 one-bit patterns, row 0 first, leftmost pixel in the most
// significant bit; and the standard ones.
#pragma once

#include "platform/base/Types.h"

struct Pattern {
  uint8_t pat[8];
  friend bool operator==(const Pattern&, const Pattern&) = default;
};
using PatPtr = Pattern*;
using ConstPatternParam = const Pattern*;

namespace patterns {
constexpr Pattern kWhite{{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kLtGray{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr Pattern kDkGray{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
}  // namespace patterns

// Whether the pattern's pixel at local (h, v) is set; patterns repeat every
// 8 pixels of the port's local coordinates.
inline bool PatternBit(const Pattern& p, int32_t h, int32_t v) {
  return (p.pat[v & 7] >> (7 - (h & 7))) & 1;
}
