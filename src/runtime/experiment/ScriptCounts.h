// Counts read from the script (trials, cycles, blocks, rests, trials built
// ahead): what a trial number or a list position can reach, 0 to 32,767.
#pragma once

#include "platform/base/Types.h"

// `*count` gets the number `token` begins with. A number outside 0 to
// 32,767 is refused with a warning naming the attribute and the value
// (once for each new value refused), and leaves `*count` alone, as a token
// that is no number does. True when `*count` was set.
bool ReadScriptCount(const char* attribute, const char* token, SInt16* count);
