// The system beep and named system sounds. Every request is recorded, so
// the headless back end (and tests) can tell what was sounded; a player
// installed by the sound back end makes it heard (StartAudio installs the
// one of platform/sound/channels/SystemSounds.h).
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

struct BeepRecord {
  enum class Kind { kSysBeep, kSystemSound };
  Kind kind = Kind::kSysBeep;
  SInt16 duration = 0;  // ticks, for SysBeep
  std::string name;     // Mac Roman, for a system sound
  UInt32 when = 0;      // ticks
};

// Sounds the alert sound; `duration` is kept for the record.
void SysBeep(SInt16 duration);

// Plays the system alert sound of that name without waiting; callable from
// any thread.
void PlaySystemSoundNamed(const std::string& name);

// Makes the sounds heard; installed by the sound back end. Calls come on
// the requesting thread and must not block.
class BeepPlayer {
 public:
  virtual ~BeepPlayer() = default;
  virtual void Play(const BeepRecord& beep) = 0;
};
void SetBeepPlayer(BeepPlayer* player);  // null: record only

namespace beep_test {
// What was sounded, oldest first, and a clean slate.
std::vector<BeepRecord> Beeps();
void ClearBeeps();
}  // namespace beep_test
