// What reading a factor repairs in the script (defaults, inline entries,
// "Multiple", surplus weights, the old list-file form) is written outside
// any undoable step: undoing the user's step must not bring the damage
// back, and the repairs are written only where the script differs, so a
// second read writes nothing.
#pragma once

#include "script/edit/ChangeRecords.h"
#include "script/read/ChangeRecording.h"

namespace factor_window {

class ReadRepairs {
 public:
  ReadRepairs() : changes_(NewChangesRecord()) { StartRememberingChanges(changes_); }
  ~ReadRepairs() {
    StopRememberingChanges(changes_);
    DisposeChanges(changes_);
  }
  ReadRepairs(const ReadRepairs&) = delete;
  ReadRepairs& operator=(const ReadRepairs&) = delete;

 private:
  ChangesRecord changes_;
};

}  // namespace factor_window
