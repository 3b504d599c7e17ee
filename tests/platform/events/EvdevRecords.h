// `input_event` records as the kernel writes them for a device, stamped
// at a microsecond of the counter, for tests that feed a reader.
#pragma once

#include <linux/input.h>

#include "platform/base/Types.h"
#include "platform/events/EvdevReader.h"

inline input_event EvdevRecord(UInt16 type, UInt16 code, SInt32 value, UInt64 micros) {
  const SInt64 monotonic = static_cast<SInt64>(micros) + MonotonicOriginMicros();
  input_event e{};
  e.input_event_sec = static_cast<decltype(e.input_event_sec)>(monotonic / 1000000);
  e.input_event_usec = static_cast<decltype(e.input_event_usec)>(monotonic % 1000000);
  e.type = type;
  e.code = code;
  e.value = value;
  return e;
}
