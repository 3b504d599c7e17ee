// The minimal-standard generator (multiplier 16807, modulus 2^31 - 1) on
// `qd.randSeed`, so a seed gives the same sequence on every machine.
#include "platform/graphics/port/Random.h"

#include "platform/graphics/port/Port.h"

int16_t Random() {
  int64_t seed = qd.randSeed;
  if (seed <= 0 || seed >= 0x7FFFFFFF) seed = 1;  // 0 would stay 0 for ever
  seed = seed * 16807 % 0x7FFFFFFF;
  qd.randSeed = static_cast<int32_t>(seed);
  const auto r = static_cast<int16_t>(seed & 0xFFFF);
  return r == -32768 ? 0 : r;
}
