// What the parts of the event service share inside the platform layer.
#pragma once

#include "platform/base/Types.h"

namespace events_detail {
// Asks every registered source to deliver what is due (on the event
// thread; elsewhere it does nothing).
void PollEventSources();
// Whether the caller runs on the thread that reads the events.
bool OnEventThread();
// Shows what was drawn since the last look (FetchPresent.cpp); a call
// from another thread does nothing.
void PresentWhatWasDrawn();
Point MouseLocation();
void ResetInputState();
}  // namespace events_detail
