// Beep: a named sound played on a thread of its own, so the caller never
// waits. The sound is found on the calling thread, which owns the resource
// chain; the thread gets its own copy of the name and of the sound's bytes
// and touches nothing the caller may change or release.
//
// The platform has no player of sound resources yet; until it has, a sound
// found as a resource is played as the sound of that name, which the
// platform looks up among its own sounds (no path is ever built from the
// name).
#include <string>
#include <thread>
#include <utility>

#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"

namespace {

constexpr ResType kSoundType = 'snd ';

// A name names a sound, never a place: no path separators, no "..".
bool IsPlainSoundName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  return name.find('\0') == std::string::npos;
}

void PlayOnItsOwn(BeepSound sound) { PlaySystemSoundNamed(sound.name); }

}  // namespace

bool FindBeepSound(ConstStr255Param soundname, BeepSound* out) {
  if (!soundname || !out) return false;
  out->name = PStringToString(soundname);
  out->resource.clear();
  if (!IsPlainSoundName(out->name)) return false;
  Handle h = GetNamedResource(kSoundType, soundname);
  if (h && *h) {
    const Size size = GetHandleSize(h);
    if (size > 0) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
      out->resource.assign(bytes, bytes + size);
    }
  }
  return true;
}

void Beep(ConstStr255Param soundname) {
  BeepSound sound;
  if (!FindBeepSound(soundname, &sound)) return;
  std::thread(PlayOnItsOwn, std::move(sound)).detach();
}
