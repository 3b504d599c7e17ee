// The world rectangle: the global rectangle that covers every screen,
// worked out once and kept for the life of the process.
#pragma once

#include "platform/base/Types.h"

// The kept rectangle, also copied into `box` when given. The first call
// unites the active screens (or, without colour drawing, takes the screen
// and the menu bar above it); later screen changes are not seen.
Rect* GetWorldRect(Rect* box);

namespace toolkit_test {
// Forgets the kept rectangle, so the next call works it out again.
void ForgetWorldRect();
}  // namespace toolkit_test
