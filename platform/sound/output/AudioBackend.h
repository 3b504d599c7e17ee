// What an audio back end does: keep a stream open at the device's rate and
// a granted period, and pull periods from the device on its render thread
// (AudioDeviceRender). Internal to the sound service.
#pragma once

#include <memory>

#include "platform/sound/output/AudioDevice.h"

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual AudioBackendKind Kind() const = 0;
  // Opens, or reopens, the stream with periods of at most `maxFrames`;
  // false when the device cannot be had.
  virtual bool Configure(UInt32 maxFrames) = 0;
  virtual Float64 Rate() const = 0;
  virtual UInt32 PeriodFrames() const = 0;
  // Told when the first unit starts and when the last one stops.
  virtual void UnitsRunning(bool any) = 0;
};

std::unique_ptr<AudioBackend> MakeHeadlessAudioBackend(Float64 rate, bool realTimePriority = false);
// Null when SDL's audio does not start.
std::unique_ptr<AudioBackend> MakeSdlAudioBackend(const AudioOptions& options);

// Called by a back end's render thread for each period: mixes every running
// unit into `out` (interleaved stereo floats, zeroed first) and answers
// whether any unit was running. `pullMicros` is when the period is pulled,
// `sampleTime` the device's frame count at its start.
bool AudioDeviceRender(float* out, UInt32 frames, UInt64 pullMicros, Float64 sampleTime);

// Whether the calling thread is the render thread of the back end in use.
bool AudioDeviceOnRenderThread();
void AudioDeviceSetRenderThread();

namespace audio_device {
// Puts a back end in place of the one in use.
void ReplaceBackend(std::unique_ptr<AudioBackend> next);
}  // namespace audio_device
