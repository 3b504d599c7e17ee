// The record of beeps, bounded so a long run that beeps often cannot grow
// it without end.
#include "platform/system/Beep.h"

#include <deque>
#include <mutex>

#include "platform/time/Clock.h"

namespace {

constexpr size_t kMaxRecorded = 1024;

// Beeps play on threads of their own, which may still run while the
// program exits: the record and its lock are never destroyed.
std::mutex& g_mutex = *new std::mutex;
std::deque<BeepRecord>& g_beeps = *new std::deque<BeepRecord>;
BeepPlayer* g_player = nullptr;

void Sound(BeepRecord beep) {
  beep.when = TickCount();
  BeepPlayer* player;
  {
    std::lock_guard lock(g_mutex);
    if (g_beeps.size() >= kMaxRecorded) g_beeps.pop_front();
    g_beeps.push_back(beep);
    player = g_player;
  }
  if (player) player->Play(beep);
}

}  // namespace

void SysBeep(SInt16 duration) {
  BeepRecord beep;
  beep.kind = BeepRecord::Kind::kSysBeep;
  beep.duration = duration;
  Sound(std::move(beep));
}

void PlaySystemSoundNamed(const std::string& name) {
  BeepRecord beep;
  beep.kind = BeepRecord::Kind::kSystemSound;
  beep.name = name;
  Sound(std::move(beep));
}

void SetBeepPlayer(BeepPlayer* player) {
  std::lock_guard lock(g_mutex);
  g_player = player;
}

namespace beep_test {
std::vector<BeepRecord> Beeps() {
  std::lock_guard lock(g_mutex);
  return {g_beeps.begin(), g_beeps.end()};
}

void ClearBeeps() {
  std::lock_guard lock(g_mutex);
  g_beeps.clear();
}
}  // namespace beep_test
