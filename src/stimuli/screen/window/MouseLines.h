// The screen device's script procedures "HTrackMouse" and "VTrackMouse":
// one line through the mouse inside a stimulus port, moved on each call.
#pragma once

#include "platform/base/Types.h"

void HTrackMouse(SInt16 port_num);
void VTrackMouse(SInt16 port_num);

namespace screen_test {
void ForgetMouseLines();
}  // namespace screen_test
