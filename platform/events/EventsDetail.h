// What the parts of the event service share inside the platform layer.
#pragma once

#include "platform/base/Types.h"

namespace events_detail {
// Asks every registered source to deliver what is due (on the event
// thread; elsewhere it does nothing).
void PollEventSources();
Point MouseLocation();
void ResetInputState();
}  // namespace events_detail
