// The guard for the script reader's report flags: while alive, the reports
// it names are silenced; the caller's flags come back when it ends, on
// every return and when a cancel unwinds past it.
#pragma once

#include "script/model/ScriptErrors.h"

class QuietReads {
 public:
  // `bits` are `kQuiet...` flags; by default names that are no entry and
  // missing attributes, which the caller copes with itself.
  explicit QuietReads(unsigned char bits = kQuietEntryNotFound | kQuietAttribNotFound) : saved_(flagMask[0]) {
    flagMask[0] = static_cast<unsigned char>(flagMask[0] | bits);
  }
  // With `quiet` false the bits are cleared instead, for a read whose
  // reports must be heard even inside a silenced one.
  QuietReads(unsigned char bits, bool quiet) : saved_(flagMask[0]) {
    flagMask[0] = static_cast<unsigned char>(quiet ? flagMask[0] | bits : flagMask[0] & ~bits);
  }
  ~QuietReads() { flagMask[0] = saved_; }
  QuietReads(const QuietReads&) = delete;
  QuietReads& operator=(const QuietReads&) = delete;

 private:
  unsigned char saved_;
};
