// The Original builder's own texts: the 'STR#' list "Original builder
// strings" of the application's resources, loaded at 'INIT' and freed at
// 'DINI'. Every caller passes the text it stands for, used while the list
// is not loaded or lacks the slot.
#pragma once

#include "platform/base/Types.h"

namespace original {

constexpr const char* kOriginalStringsName = "Original builder strings";

// Slots of the list; the item order in resources/strings binds them.
enum : SInt16 {
  os_HEADER = 0,
  os_OPTIMIZE_ALL = 1,
  os_OPTIMIZE_TRIALS = 2,
  os_OPTIMIZE_EVENTS = 3,
  os_OPTIMIZE_NONE = 4,
  os_MODE_BLOCK = 5,
  os_MODE_DIRECT = 6,
  os_NO_DEVICE = 7,
  os_NO_BLOCK = 8,
};

void LoadOriginalStrings();
void FreeOriginalStrings();
const char* OriginalText(SInt16 slot, const char* fallback);

// Shows a build error under the builder's header with Quit and Cancel,
// logged; Cancel unwinds what is under way.
void OriginalError(const char* text);

}  // namespace original
