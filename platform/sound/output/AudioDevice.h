// The audio hardware service: the default output device, its buffer size
// and rate, and the choice of back end that plays what the output units
// render.
//
// One device serves every output unit: each period the back end's render
// thread pulls one period from every running unit and mixes them. The
// buffer frame size asked for ('fsiz') is an upper bound: the device takes
// the largest power of two frames not above it nor above 5 ms at its rate,
// and answers the size granted.
//
// Without StartAudio the headless back end plays: a render thread paced by
// the platform clock, which keeps every period given to it (HeadlessAudio.h);
// movies and beeps are then not sent to it.
#pragma once

#include <string>

#include "platform/sound/output/AudioTypes.h"

using AudioDeviceID = UInt32;
using AudioHardwarePropertyID = UInt32;
using AudioDevicePropertyID = UInt32;

enum : AudioDeviceID {
  kAudioDeviceUnknown = 0,
  kDefaultOutputDeviceID = 1,  // the one device of this machine
};

enum : UInt32 {
  kAudioHardwarePropertyDefaultOutputDevice = 'dOut',
  kAudioDevicePropertyBufferFrameSize = 'fsiz',
  kAudioDevicePropertyNominalSampleRate = 'nsrt',
  kAudioDevicePropertyDeviceIsRunning = 'goin',
};

OSStatus AudioHardwareGetProperty(AudioHardwarePropertyID property, UInt32* ioSize, void* data);
// 'fsiz' (UInt32 frames, granted), 'nsrt' (Float64) and 'goin' (UInt32) of
// the output side.
OSStatus AudioDeviceGetProperty(AudioDeviceID device, UInt32 channel, Boolean isInput,
                                AudioDevicePropertyID property, UInt32* ioSize, void* data);
// 'fsiz' of the output side: 1 to 8192 frames, applied at once.
OSStatus AudioDeviceSetProperty(AudioDeviceID device, const AudioTimeStamp* when, UInt32 channel, Boolean isInput,
                                AudioDevicePropertyID property, UInt32 size, const void* data);

enum class AudioBackendKind { kNone, kHeadless, kSdl };
enum class AudioBackendChoice { kAuto, kHeadless, kSdl };

struct AudioOptions {
  // SDL's audio driver ("pulseaudio", "alsa", "dummy", ...); empty lets SDL
  // choose.
  std::string driver;
};

// Chooses the back end: kAuto takes SDL when its audio starts and falls
// back to headless. kSdl fails (-1) when SDL's audio does not start. A
// started back end also plays movies' sound tracks and the system's beeps:
// StartAudio installs the movie sound sink (MovieAudioSink.h) and the beep
// player (SystemSounds.h).
OSStatus StartAudio(AudioBackendChoice choice, const AudioOptions& options = {});
AudioBackendKind CurrentAudioBackend();

// The largest power of two frames not above `asked` nor above 5 ms at
// `rate` (at least 1).
UInt32 GrantedPeriodFrames(UInt32 asked, Float64 rate);
