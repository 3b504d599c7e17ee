// The X server's raw input events (XInput 2), read on a connection and a
// thread of their own and stamped on the microsecond counter as they
// arrive. SDL reads the X server's events only when the program pumps
// them, which may be a frame later; a response time taken from that would
// depend on when the loop looked.
#pragma once

#include <memory>

#include "platform/base/Types.h"

class XRawInput {
 public:
  // Null when `display` cannot be opened or has no XInput 2.
  static std::unique_ptr<XRawInput> Start(const char* display);
  virtual ~XRawInput() = default;
  // When the oldest unclaimed raw press or release of X key code (or
  // button) `detail` arrived, and no longer offered; 0 when none came
  // within the last second.
  virtual UInt64 Claim(bool key, bool press, unsigned detail) = 0;
};
