// Controls of the USB Button Box stand-in, for tests: what the box answers
// and what was asked of it.
#pragma once

#include <vector>
#include <string>

#include "platform/base/Types.h"

namespace usbbbox_standin {

enum class Failure {
  kNone,
  kSendFails,       // USBBBoxComm answers -1
  kNegativeLength,  // it answers 0, but the packet's length is negative
};

// Clock running, no failure, a zeroed reply, no key, no serial port.
void Reset();
// The data bytes of the packet that answers every query (zero-filled to 8).
void SetReply(const std::vector<UInt8>& bytes);
void SetFailure(Failure failure);
// While set, starting the clock leaves it stopped.
void SetClockStartFails(bool fails);
// The received serial characters; a serial port counts as attached.
void SetSerialText(const char* text);

// The names sent, joined by blanks, and how often the clock was started.
const std::string& Sent();
int ClockStarts();

}  // namespace usbbbox_standin
