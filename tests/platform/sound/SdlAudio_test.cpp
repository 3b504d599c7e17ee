// The SDL2 back end and capture, on SDL's own drivers that need no sound
// hardware: "dummy" calls the callback on its thread like a device, and
// "disk" captures from a file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SoundFixtures.h"
#include "platform/sound/output/AudioBackend.h"
#include "platform/sound/output/AudioCapture.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/output/AudioUnit.h"

namespace {

// Shared between the thread that runs the test and the thread that calls Render. The counter and
// the flag are atomic because both threads touch them; `caller` is plain, so it must be set before
// the unit starts.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<bool> onRenderThread{true};
  std::thread::id caller;
  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                         AudioBufferList*) {
    auto* c = static_cast<Calls*>(refCon);
    // The flag starts true and is only ever cleared, so one call on a wrong thread is remembered.
    // It is written before the count goes up, so a reader who sees five calls also sees the
    // verdict on those five.
    if (!AudioDeviceOnRenderThread() || std::this_thread::get_id() == c->caller) c->onRenderThread = false;
    ++c->count;
    return noErr;
  }
};

TEST(SdlAudio, TheCallbackThreadIsTheRenderThread) {
  ASSERT_EQ(StartAudio(AudioBackendChoice::kSdl, {"dummy"}), noErr);
  EXPECT_EQ(CurrentAudioBackend(), AudioBackendKind::kSdl);
  UInt32 frames = 0, size = sizeof frames;
  ASSERT_EQ(AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyBufferFrameSize, &size,
                                   &frames),
            noErr);
  Float64 rate = 0;
  size = sizeof rate;
  ASSERT_EQ(AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyNominalSampleRate, &size,
                                   &rate),
            noErr);
  EXPECT_EQ(frames, GrantedPeriodFrames(256, rate)) << "what the device granted";
  // At 44100 Hz, 5 ms allows at most 220 frames; a period of 256 would last 5.8 ms there.
  EXPECT_LE(frames / rate, 0.005);

  ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
  AudioUnit unit = nullptr;
  ASSERT_EQ(OpenAComponent(FindNextComponent(nullptr, &d), &unit), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  Calls calls;
  calls.caller = std::this_thread::get_id();
  AURenderCallbackStruct callback{Calls::Render, &calls};
  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                 sizeof callback),
            noErr);
  ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
  // The checks from here to CloseComponent are EXPECTs: an early return would destroy `calls`
  // while the unit may still call into it.
  EXPECT_EQ(StartAudio(AudioBackendChoice::kHeadless), kAudioHardwareIllegalOperationError)
      << "the back end stays while a unit runs";
  for (int i = 0; i < 2000 && calls.count < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(calls.count, 5);
  EXPECT_TRUE(calls.onRenderThread);
  CloseComponent(unit);
  // Read after the close, so calls made up to then are allowed. The 30 ms that follow span at
  // least six periods of 5 ms or less, enough for a device still running to show itself.
  const int after = calls.count;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls.count, after);
  ASSERT_EQ(StartAudio(AudioBackendChoice::kHeadless), noErr);
  EXPECT_EQ(CurrentAudioBackend(), AudioBackendKind::kHeadless);
}

TEST(SdlAudio, CaptureDeliversWhatTheInputHolds) {
  sound_fixtures::TempDir dir;
  std::vector<float> input(4096);
  // A ramp that repeats every 100 samples. Losing one block of 256 would shift it by 56 steps and
  // break the comparison at the end.
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 100) / 100.0f;
  std::vector<uint8_t> bytes(input.size() * 4);
  std::memcpy(bytes.data(), input.data(), bytes.size());
  const std::string path = dir.Write("in.raw", bytes);
  // SDL's disk driver takes its file and its delay from the environment when the device is opened,
  // so both are set before the open.
  setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  CaptureFormat granted{};
  ASSERT_EQ(AudioCaptureOpen(44100, 1, 256, &granted, "disk"), noErr);
  EXPECT_EQ(granted.channels, 1u);
  std::vector<float> got;
  for (int i = 0; i < 2000 && got.size() < 1024; ++i) {
    for (const CapturedBlock& b : AudioCaptureTake()) got.insert(got.end(), b.samples.begin(), b.samples.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  AudioCaptureClose();
  unsetenv("SDL_DISKAUDIOFILEIN");
  ASSERT_GE(got.size(), 1024u);
  for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(got[i], input[i]) << i;
}

}  // namespace
