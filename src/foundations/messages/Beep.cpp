// Beep: a named sound played on a thread of its own, so the caller never
// waits. The sound is found on the calling thread, which owns the resource
// chain; the thread gets its own copy of the name and of the sound's bytes
// and touches nothing the caller may change or release.
//
// A sound resource of that name plays through the Sound Manager on that
// thread. Without one (or when its bytes are no sound the Sound Manager
// plays, which is said on standard error) the system sound of that name
// plays, which the platform looks up among its own sounds: no path is ever
// built from the name.
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/sound/channels/SoundManager.h"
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

// Plays the resource's bytes and waits for the end: the thread is the
// sound's own. False when they do not play.
bool PlayResource(const BeepSound& sound) {
  Handle h = nullptr;
  OSErr err = PtrToHand(sound.resource.data(), &h, static_cast<Size>(sound.resource.size()));
  if (err == noErr) err = SndPlay(nullptr, h, false);
  if (h) DisposeHandle(h);
  if (err != noErr) {
    std::string shown = sound.name;  // the name comes from a script: no control bytes reach the terminal
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::fprintf(stderr, "Beep: the sound resource \"%s\" does not play (%d)\n", shown.c_str(), err);
  }
  return err == noErr;
}

void PlayOnItsOwn(BeepSound sound) {
  if (!sound.resource.empty() && PlayResource(sound)) return;
  PlaySystemSoundNamed(sound.name);
}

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
