// Sound capture from the default input device through SDL2 audio, for the
// timing program (a loopback device measures output-to-input delay).
//
// Each captured block is kept with the microsecond at which SDL handed it
// over, which is about when its last frame was captured.
#pragma once

#include <string>
#include <vector>

#include "platform/sound/output/AudioTypes.h"

struct CapturedBlock {
  UInt64 micros;
  std::vector<float> samples;  // interleaved, `channels` per frame
};

struct CaptureFormat {
  Float64 rate;
  UInt32 channels;
  UInt32 frames;  // per block, as granted
};

// Opens and starts the default input device (or the named one); -1 when
// SDL's audio or the device cannot be had. `driver` as in AudioOptions.
OSStatus AudioCaptureOpen(Float64 rate, UInt32 channels, UInt32 frames, CaptureFormat* granted,
                          const std::string& driver = "", const std::string& deviceName = "");
// The blocks captured since the last call, oldest first.
std::vector<CapturedBlock> AudioCaptureTake();
void AudioCaptureClose();
