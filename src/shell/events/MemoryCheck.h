// The free-memory check the run-time calls between trials: it purges when
// the largest free block is small and warns once per level (critical, low,
// recovered) until the user silences it.
#pragma once

#include "platform/base/Types.h"

constexpr SInt32 kMemoryCritical = 40000;
constexpr SInt32 kMemoryLow = 80000;

// `nonmodal` > 0 also purges caches; < 0 shows only the critical warning.
void CheckMemoryUsage(SInt16 nonmodal);

namespace shell_test {
// How often `CheckMemoryUsage` ran, and with what it was called last.
SInt32 MemoryCheckCount();
SInt16 LastMemoryCheck();
// Forgets the calls and the warnings given (and a silencing).
void ResetMemoryCheckCalls();
}  // namespace shell_test
