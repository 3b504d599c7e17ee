// Voices from espeak-ng's voice list; channels are records of their
// voice. Nothing is synthesised: the program's speech road stamps times
// only.
#include "platform/speech/SpeechSynthesis.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/system/Gestalt.h"

// Lists espeak-ng's voices by number and hands out channel records that only remember a voice. The
// state sits in one Service, and the functions that use it hold its mutex throughout. Queries and
// new channels first pass through StartLocked, which initialises the library at most once, copies
// the voice names and announces speech through Gestalt. A voice's id is its position in that list
// plus one.
struct SpeechChannelRecord {
  VoiceSpec voice;
};

namespace {

struct Service {
  std::mutex mu;
  bool tried = false;
  bool running = false;
  bool absent = false;
  std::vector<std::string> voices;  // espeak-ng's names, in its order
  int channels = 0;
};

Service& S() {
  static Service s;
  return s;
}

bool StartLocked(Service& s) {
  if (s.absent) return false;
  if (s.tried) {
    // A test may have put the capability table back meanwhile.
    if (s.running) SetGestaltValue(gestaltSpeechAttr, 1 << gestaltSpeechMgrPresent);
    return s.running;
  }
  // Set before the attempt, so a failed start is remembered too: later calls find running false
  // and do not try the library again.
  s.tried = true;
  // Retrieval mode: the library opens no audio device of its own.
  if (espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 0, nullptr, 0) <= 0) return false;
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  // A voice without a name still gets an entry, because skipping it would shift the number of each
  // voice after it.
  for (; list && *list; ++list) s.voices.emplace_back((*list)->name ? (*list)->name : "");
  s.running = true;
  SetGestaltValue(gestaltSpeechAttr, 1 << gestaltSpeechMgrPresent);
  return true;
}

}  // namespace

bool StartSpeechService() {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  return StartLocked(s);
}

OSErr CountVoices(SInt16* numVoices) {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  if (!numVoices) return paramErr;
  *numVoices = 0;
  // The count is already 0 if the start fails. A list longer than 32767 is reported as 32767, the
  // most an SInt16 holds.
  if (!StartLocked(s)) return noSynthFound;
  *numVoices = static_cast<SInt16>(s.voices.size() > 32767 ? 32767 : s.voices.size());
  return noErr;
}

OSErr GetIndVoice(SInt16 index, VoiceSpec* voice) {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  if (!voice) return paramErr;
  if (!StartLocked(s)) return noSynthFound;
  if (index < 1 || static_cast<size_t>(index) > s.voices.size()) return voiceNotFound;
  *voice = VoiceSpec{'espk', static_cast<OSType>(index)};
  return noErr;
}

OSErr NewSpeechChannel(const VoiceSpec* voice, SpeechChannel* chan) {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  if (!chan) return paramErr;
  *chan = nullptr;
  if (!StartLocked(s)) return noSynthFound;
  VoiceSpec v{'espk', 1};
  if (voice) {
    if (voice->id < 1 || voice->id > s.voices.size()) return voiceNotFound;
    v = *voice;
  }
  *chan = new SpeechChannelRecord{v};
  ++s.channels;
  return noErr;
}

OSErr StopSpeech(SpeechChannel chan) { return chan ? noErr : paramErr; }

OSErr DisposeSpeechChannel(SpeechChannel chan) {
  if (!chan) return paramErr;
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  // The record made by NewSpeechChannel ends here, so the caller must not use or dispose of the
  // pointer again.
  delete chan;
  --s.channels;
  return noErr;
}

SInt16 SpeechBusy() { return 0; }

namespace speech_test {

void UseAbsentSpeech(bool absent) {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  s.absent = absent;
  if (absent) {
    // Only the announcement is withdrawn; running and the voices stay, so clearing absent restores
    // service without a second initialisation.
    DeleteGestaltValue(gestaltSpeechAttr);
  } else if (s.running) {
    SetGestaltValue(gestaltSpeechAttr, 1 << gestaltSpeechMgrPresent);
  }
}

int OpenChannels() {
  Service& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  return s.channels;
}

}  // namespace speech_test
