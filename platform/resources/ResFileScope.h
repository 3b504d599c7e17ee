// A guard for the current resource file: the caller's file is made current
// again when the scope ends, on every return and when a cancel unwinds.
#pragma once

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

class ResFileScope {
 public:
  ResFileScope() : saved_(CurResFile()) {}
  // Saves the current file, then makes `use` current.
  explicit ResFileScope(SInt16 use) : ResFileScope() { UseResFile(use); }
  ~ResFileScope() { UseResFile(saved_); }
  ResFileScope(const ResFileScope&) = delete;
  ResFileScope& operator=(const ResFileScope&) = delete;

  // The file that was current when the scope began.
  SInt16 saved() const { return saved_; }

 private:
  SInt16 saved_;
};
