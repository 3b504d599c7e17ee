// Input arrival stamps: when each key and button press or release reached
// the program from the kernel or the display server, as a reader thread
// of its own saw it (EvdevReader.h, XInputReader.h). The back end that
// turns input into events takes the stamp of each press or release from
// here, so an event carries the time it arrived and not the time the run
// loop looked.
//
// Keys and buttons are named by their Linux input codes (KEY_A, BTN_LEFT),
// which the kernel's devices and the X server's key codes (the input code
// plus 8) both give. Only the kind, the code and the time are kept, and
// only the most recent kArrivalsKept of them.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/base/Types.h"

enum class ArrivalKind : UInt8 { kKeyDown, kKeyUp, kButtonDown, kButtonUp };

struct InputArrival {
  ArrivalKind kind;
  UInt16 code;    // the Linux input code of the key or button
  UInt64 micros;  // on the microsecond counter
};

constexpr size_t kArrivalsKept = 256;

class ArrivalBook {
 public:
  // From any thread; arrivals are kept in the order recorded.
  void Record(const InputArrival& arrival);
  // The first arrival of `kind` and `code` within [notBefore, notAfter];
  // it and every earlier one of that kind and code are taken, so a press
  // is never matched twice and one that never became an event goes.
  std::optional<UInt64> Take(ArrivalKind kind, UInt16 code, UInt64 notBefore, UInt64 notAfter);
  size_t Size() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<InputArrival> arrivals_;
};

// The book the readers fill and the back end reads.
ArrivalBook& InputArrivals();

// The Linux input code of a USB HID keyboard usage (SDL's scan codes are
// those usages); 0 for a usage with none.
UInt16 InputCodeOfHidUsage(int usage);
// The Linux input code of SDL's mouse button number (1 left, 2 middle, 3
// right); 0 for another.
UInt16 InputCodeOfSdlButton(int button);
