// The system's alert sounds: sound resources the Sound Manager plays, and
// the beep player that makes SysBeep and named sounds heard on the device.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/files/SndResource.h"
#include "platform/sound/files/SoundBytes.h"
#include "platform/sound/channels/SystemSounds.h"

namespace {

// The 16-bit samples of a system sound, as floats, without the silence it
// starts with.
std::vector<float> SoundingSamples(const std::string& name) {
  const std::vector<uint8_t> bytes = SystemSoundBytes(name);
  SndSampled sound;
  EXPECT_EQ(SndParse(bytes.data(), bytes.size(), &sound), noErr) << name;
  std::vector<float> out;
  for (UInt32 i = 0; i < sound.frames; ++i) {
    const auto s = static_cast<SInt16>(BigU16(bytes.data() + sound.dataOffset + 2 * i));
    if (out.empty() && s == 0) continue;
    out.push_back(s / 32768.0f);
  }
  return out;
}

// Waits until the device has played `count` frames that are not silence;
// answers the left channel from the first of them.
std::vector<float> HeardLeft(size_t count) {
  std::vector<float> left;
  for (int i = 0; i < 300; ++i) {
    const std::vector<float> all = audio_test::PlayedSamples();
    left.clear();
    for (size_t k = 0; k + 1 < all.size(); k += 2) {
      EXPECT_EQ(all[k], all[k + 1]);
      if (!left.empty() || all[k] != 0) left.push_back(all[k]);
    }
    if (left.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return left;
}

// Whether the device stops being pulled within a second and a half: no
// unit is left running.
bool DeviceFallsIdle() {
  for (int i = 0; i < 50; ++i) {
    const size_t before = audio_test::Played().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (audio_test::Played().size() == before) return true;
  }
  return false;
}

TEST(SystemSounds, EachKnownNameIsAShortSoundResource) {
  for (const char* name : {"Simple Beep", "Indigo", "Quack", "Sosumi", "Wild Eep", "Droplet", "simple beep",
                           "QUACK"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = SystemSoundBytes(name);
    SndSampled sound;
    ASSERT_EQ(SndParse(bytes.data(), bytes.size(), &sound), noErr);
    EXPECT_EQ(sound.encode, extSH);
    EXPECT_EQ(sound.format.mSampleRate, 44100.0);
    EXPECT_EQ(sound.format.mChannelsPerFrame, 1u);
    EXPECT_EQ(sound.format.mBitsPerChannel, 16u);
    EXPECT_GT(sound.frames, 44100u / 20);
    EXPECT_LT(sound.frames, 44100u / 2);
  }
  EXPECT_NE(SystemSoundBytes("Quack"), SystemSoundBytes("Indigo"));
  for (const char* unknown : {"", "Quack ", "Quac", "../Quack", "Glass"})
    EXPECT_TRUE(SystemSoundBytes(unknown).empty()) << unknown;
}

TEST(SystemSounds, ThePlayerSoundsBeepsAndNamedSoundsAndTheyAreStillRecorded) {
  audio_test::UseHeadlessAudio(44100);
  SetBeepPlayer(AudioBeepPlayer());
  struct Case {
    const char* name;
    void (*sound)();
    const char* heard;  // null: nothing
  };
  const Case cases[] = {
      {"SysBeep", [] { SysBeep(30); }, kSysBeepSoundName},
      {"named", [] { PlaySystemSoundNamed("wild eep"); }, "Wild Eep"},
      {"unknown", [] { PlaySystemSoundNamed("Nothing Such"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    audio_test::ClearPlayed();
    beep_test::ClearBeeps();
    c.sound();
    EXPECT_EQ(beep_test::Beeps().size(), 1u) << "recorded as before";
    if (!c.heard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_TRUE(audio_test::PlayedSamples().empty());
      continue;
    }
    const std::vector<float> want = SoundingSamples(c.heard);
    const std::vector<float> heard = HeardLeft(want.size());
    ASSERT_GE(heard.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(heard[i], want[i]) << i;
    EXPECT_TRUE(DeviceFallsIdle()) << "the unit it played on stops with the sound";
  }
  SetBeepPlayer(nullptr);
}

}  // namespace
