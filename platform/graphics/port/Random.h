// The drawing service's pseudo-random numbers, from the seed in
// `qd.randSeed`; a caller (or a test) sets the seed to repeat a sequence.
#pragma once

#include "platform/base/Types.h"

// The next number, -32767 to 32767 (the generator's -32768 reads as 0),
// and advances `qd.randSeed`.
int16_t Random();
