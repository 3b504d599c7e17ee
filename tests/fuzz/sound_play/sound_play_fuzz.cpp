// Sounds as they are played: the input as a 'snd ' resource handed to
// SndPlay on a channel of the headless output (its samples converted to
// the device's format and rate on the render thread), and as an AIFF or
// AIFC file whose sound data goes through the same converter to the same
// format, as far as 0.1 s of output.
//
// Checked: every sample that reaches the device is a number, from -1 to 1
// whatever the file holds (a NaN or an infinity in a float file, say);
// where the rate is converted, the resampler's band-limited interpolation
// may ring a little past a full-scale edge, never far.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/memory/Memory.h"
#include "platform/sound/channels/SoundManager.h"
#include "platform/sound/files/AiffReader.h"
#include "platform/sound/output/AudioConverter.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "support/FuzzSupport.h"

namespace {

constexpr Float64 kRate = 44100;
constexpr UInt32 kMaxFrames = 4410;  // 0.1 s

const AudioStreamBasicDescription kDevice{kRate, kAudioFormatLinearPCM, kAudioFormatFlagsNativeFloatPacked, 8, 1, 8,
                                          2, 32, 0};

[[noreturn]] void Fault(const std::string& what) {
  fprintf(stderr, "sound_play: %s\n", what.c_str());
  abort();
}

// The bound: 1 where nothing was resampled.
float Bound(Float64 sourceRate) { return sourceRate == kRate ? 1.0f : 2.0f; }

void CheckSamples(const char* what, const float* samples, size_t count, float bound) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(samples[i]) || samples[i] < -bound || samples[i] > bound)
      Fault(std::string(what) + " sample " + std::to_string(samples[i]) + " reached the device");
}

SndChannelPtr Channel() {
  static SndChannelPtr channel = [] {
    fuzz::UseDesktop();
    audio_test::UseHeadlessAudio(kRate);
    SndChannelPtr made = nullptr;
    if (SndNewChannel(&made, sampledSynth, 0, nullptr) != noErr) abort();
    return made;
  }();
  return channel;
}

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  UInt32 packetSize;
  static OSStatus Pull(AudioConverterRef, UInt32* packets, AudioBufferList* io, AudioStreamPacketDescription**,
                       void* user) {
    auto* b = static_cast<Bytes*>(user);
    const size_t left = (b->size - b->at) / b->packetSize;
    const size_t n = left < *packets ? left : *packets;
    io->mBuffers[0].mData = const_cast<uint8_t*>(b->data + b->at);
    io->mBuffers[0].mDataByteSize = static_cast<UInt32>(n * b->packetSize);
    b->at += n * b->packetSize;
    *packets = static_cast<UInt32>(n);
    return noErr;
  }
};

// The file's sound data through the converter SndPlay uses, to the device's format.
void ConvertFile(const uint8_t* data, size_t size) {
  AiffLayout aiff;
  if (AiffParseBytes(data, size, &aiff) != 0 || aiff.format.mBytesPerPacket == 0) return;
  AudioConverterRef converter = nullptr;
  if (AudioConverterNew(&aiff.format, &kDevice, &converter) != noErr) return;
  Bytes source{data + aiff.dataOffset, static_cast<size_t>(aiff.dataByteCount), 0, aiff.format.mBytesPerPacket};
  std::vector<float> out(2 * kMaxFrames);
  AudioBufferList list{1, {{2, static_cast<UInt32>(out.size() * sizeof(float)), out.data()}}};
  UInt32 frames = kMaxFrames;
  AudioConverterFillComplexBuffer(converter, Bytes::Pull, &source, &frames, &list, nullptr);
  CheckSamples("a converted", out.data(), 2 * static_cast<size_t>(frames < kMaxFrames ? frames : kMaxFrames),
               Bound(aiff.format.mSampleRate));
  AudioConverterDispose(converter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SndChannelPtr channel = Channel();
  if (size == 0) return 0;
  Handle h = nullptr;
  if (PtrToHand(data, &h, static_cast<Size>(size)) != noErr) return 0;
  audio_test::ClearPlayed();
  SndSampled sound;
  const bool parsed = SndParse(data, size, &sound) == noErr;
  if (SndPlay(channel, reinterpret_cast<SndListHandle>(h), true) == noErr) {
    if (!parsed) Fault("a resource its reader refuses was played");
    audio_test::AdvanceAndRender(100000);
    const SndCommand quiet{quietCmd, 0, 0};
    SndDoImmediate(channel, &quiet);
    const std::vector<float> played = audio_test::PlayedSamples();
    CheckSamples("a played", played.data(), played.size(), Bound(sound.format.mSampleRate));
  }
  DisposeHandle(h);
  ConvertFile(data, size);
  return 0;
}
