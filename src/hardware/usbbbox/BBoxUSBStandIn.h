// Controls of the USB Button Box's stand-in driver, for tests: what the
// box answers and what was asked of it. The stand-in (standin/ of the
// build tree) is kept loaded here, so its script lives across the layer's
// loads; the layer is pointed at its folder.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace usbbbox_standin {

enum class Failure {
  kNone,
  kSendFails,       // the box is gone: every command fails
  kNegativeLength,  // queries are never answered
};

// The layer stopped and fresh (as at program start), the stand-in's script
// and record cleared, the layer pointed at the stand-in, and the layer's
// alerts answered here (kept in `Alerts()`) instead of shown.
void Reset();
// The alerts answered since the last reset, as "title: text".
std::vector<std::string>& Alerts();
// The data of every query's reply, from byte 0 (the letter, which the
// stand-in sets) on, zero-filled to 8.
void SetReply(const std::vector<UInt8>& bytes);
void SetFailure(Failure failure);
// While set, opening the box fails (no box).
void SetClockStartFails(bool fails);
// OpenDevice answers `result`.
void SetOpenAnswer(int result);
// The box reports the serial text (count and up to six bytes), and the
// polling thread has taken it when the layer runs.
void SetSerialText(const char* text);
// The box reports `packet` (8 bytes); with `wait`, returns once the
// polling thread has recorded it (at most 2 s).
void Report(const std::vector<UInt8>& packet, bool wait = true);
// The next `n` replies are never reported; replies come `micros` late.
void DropReplies(int n);
void DelayReplies(SInt32 micros);

// The command names sent, joined by blanks, and how often the box was opened.
std::string Sent();
int ClockStarts();
// Each host command as its letter, then its data bytes.
std::vector<std::vector<UInt8>> Record();

// The stand-in's folder.
std::string Folder();

}  // namespace usbbbox_standin
