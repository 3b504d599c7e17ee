// Beep: a named sound played on a thread of its own, so the caller never
// waits. The thread works on its own copy of the name.
//
// The platform has no player of sound resources yet; until it has, every
// name is played as the system sound of that name, which the platform
// looks up among its own sounds (no path is ever built from the name).
#include <string>
#include <thread>

#include "foundations/Messages.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"

namespace {

// A name names a sound, never a place: no path separators, no "..".
bool IsPlainSoundName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  return name.find('\0') == std::string::npos;
}

void PlayOnItsOwn(std::string name) { PlaySystemSoundNamed(name); }

}  // namespace

void Beep(ConstStr255Param soundname) {
  if (!soundname) return;
  std::string name = PStringToString(soundname);
  if (!IsPlainSoundName(name)) return;
  std::thread(PlayOnItsOwn, std::move(name)).detach();
}
