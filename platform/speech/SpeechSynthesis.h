// The speech service: voices and speech channels over espeak-ng.
//
// The service starts on first use; once it has, Gestalt 'ttsc' answers bit
// 0 (speech present). Channels speak nothing here: the sound device opens
// them and asks whether they are busy, which they never are. A test can
// make the service absent, as on a machine without a synthesiser.
#pragma once

#include "platform/base/Types.h"

constexpr OSType gestaltSpeechAttr = 'ttsc';
enum : SInt32 { gestaltSpeechMgrPresent = 0 };

enum : OSErr {
  voiceNotFound = -244,
  noSynthFound = -240,
};

struct VoiceSpec {
  OSType creator;
  OSType id;  // the voice's number, from 1
};

struct SpeechChannelRecord;
using SpeechChannel = SpeechChannelRecord*;

// Starts the synthesiser once; nonzero when it is there. A start sets
// Gestalt 'ttsc'.
bool StartSpeechService();

OSErr CountVoices(SInt16* numVoices);
// `index` counts from 1.
OSErr GetIndVoice(SInt16 index, VoiceSpec* voice);
OSErr NewSpeechChannel(const VoiceSpec* voice, SpeechChannel* chan);
OSErr StopSpeech(SpeechChannel chan);
OSErr DisposeSpeechChannel(SpeechChannel chan);
// Channels speaking now.
SInt16 SpeechBusy();

namespace speech_test {
// With `absent` the service never starts and 'ttsc' is withdrawn; without,
// the next use starts espeak-ng again.
void UseAbsentSpeech(bool absent);
// Channels open now.
int OpenChannels();
}  // namespace speech_test
