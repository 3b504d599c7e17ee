// What the headless device is given when sounds play from memory: channel
// choices, volume, the onset stamp and restarts.
#include <cmath>

#include "EngineFixture.h"

namespace {

using sound_fixtures::Aiff16;

// Plays sounds from memory under the virtual clock and compares what the headless device received
// with the samples written to the file. A test loads a sound, starts it, advances the clock with
// Render and reads PlayedSamples, where left and right alternate: frame i is at 2 * i and 2 * i +
// 1. ClearPlayed empties that record, so its place relative to Play and Stop decides which output
// is checked.
class HeadlessPlayback : public EngineTest {
 protected:
  // Advances exactly to the next pull, so the clock reads the pull's time.
  static void RenderOnePull() {
    // Render adds a microsecond and so ends past the pull; the exact difference leaves the clock
    // on it, which the onset comparison needs.
    const UInt64 next = audio_test::NextPullMicros();
    audio_test::AdvanceAndRender(next - MicrosecondsNow());
  }
};

// Sample i of channel c of a test sound: distinct and never 0.
int16_t HeadlessRamp(uint32_t i, uint16_t c) { return static_cast<int16_t>(1 + (i * 7) % 20000 + c * 5000); }

// Dividing a 16-bit sample by a power of two is exact in a float, so the tests can compare for
// equality.
float Level(int16_t sample) { return sample / 32768.0f; }

TEST_F(HeadlessPlayback, ChannelChoicesPlaceTheFirstChannel) {
  struct Case {
    const char* name;
    uint16_t channels;
    eChannelMap choice;
    int leftFrom;  // file channel heard on the left, -1 silence
    int rightFrom;
  };
  const Case cases[] = {
      {"mono both", 1, SD_CHANNEL_BOTH, 0, 0},
      {"mono right", 1, SD_CHANNEL_RIGHT, -1, 0},
      {"mono left", 1, SD_CHANNEL_LEFT, 0, -1},
      {"stereo both", 2, SD_CHANNEL_BOTH, 0, 1},
      {"stereo left", 2, SD_CHANNEL_LEFT, 0, -1},
      {"stereo right", 2, SD_CHANNEL_RIGHT, -1, 0},
  };
  const uint32_t frames = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    audio_test::ClearPlayed();
    pSoundData pSD = Loaded(Write(std::string(c.name) + ".aiff", Aiff16(c.channels, frames, kRate, HeadlessRamp)));
    SInt32 choice = c.choice;
    ASSERT_EQ(SoundData_SetProperty(pSD, SD_ChannelsMap, &choice), 0);
    SInt32 stored = 0;
    ASSERT_EQ(SoundData_GetProperty(pSD, SD_ChannelsMap, &stored), 0);
    EXPECT_EQ(stored, c.choice);
    ASSERT_EQ(SoundData_Play(pSD), 0);
    // Eight periods of 128 are 1024 frames, more than the 600 in the file, so the silence after
    // the end is rendered too.
    Render(8);
    ASSERT_EQ(SoundData_Stop(pSD), 0);
    WaitStopped(pSD);
    const std::vector<float> played = audio_test::PlayedSamples();
    ASSERT_GE(played.size(), 2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
      ASSERT_EQ(played[2 * i], c.leftFrom < 0 ? 0.0f : Level(HeadlessRamp(i, static_cast<uint16_t>(c.leftFrom)))) << i;
      ASSERT_EQ(played[2 * i + 1], c.rightFrom < 0 ? 0.0f : Level(HeadlessRamp(i, static_cast<uint16_t>(c.rightFrom))))
          << i;
    }
    // The default selection is one frame longer than the file: silence after.
    for (size_t i = 2 * frames; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f) << i;
  }
}

TEST_F(HeadlessPlayback, VolumeScalesBy255ths) {
  pSoundData pSD = Loaded(Write("v.aiff", Aiff16(1, 300, kRate, HeadlessRamp)));
  SInt16 volume = 128;
  ASSERT_EQ(SoundData_SetProperty(pSD, SD_Volume, &volume), 0);
  ASSERT_EQ(SoundData_Play(pSD), 0);
  Render(4);
  const std::vector<float> played = audio_test::PlayedSamples();
  ASSERT_GE(played.size(), 600u);
  // Volume 128 gives a gain of about 0.502, not exactly one half.
  const float gain = 128.0f / 255.0f;
  for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(played[2 * i], Level(HeadlessRamp(i, 0)) * gain) << i;
}

TEST_F(HeadlessPlayback, OnsetIsTheFirstPullAfterEachStart) {
  pSoundData pSD = Loaded(Write("onset.aiff", Aiff16(1, 44100, kRate, HeadlessRamp)));
  EXPECT_EQ(StartTime(pSD), 0u);
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    // A period lasts about 2902 microseconds, so a step of 1700 puts the start between two pulls.
    audio_test::AdvanceAndRender(1700);  // off the grid
    ASSERT_EQ(SoundData_Play(pSD), 0);
    // Lets pending rendering finish first, so a stamp of 0 means that no pull has reached the
    // sound yet.
    audio_test::WaitRendered();
    EXPECT_EQ(StartTime(pSD), 0u) << "before the first pull";
    RenderOnePull();
    // The virtual clock still stands at the pull, so this reading is the time the onset must
    // carry.
    const UInt32 pulled = GetMillisecs();
    EXPECT_EQ(StartTime(pSD), pulled);
    Render(3);
    EXPECT_EQ(StartTime(pSD), pulled) << "later pulls keep the onset";
  }
}

TEST_F(HeadlessPlayback, StartingAPlayingSoundRestartsTheSelection) {
  pSoundData pSD = Loaded(Write("restart.aiff", Aiff16(1, 44100, kRate, HeadlessRamp)), false, 500);
  ASSERT_EQ(SoundData_Play(pSD), 0);
  Render(10);
  ASSERT_TRUE(Running(pSD));
  // Cleared between the two starts, so the record begins with the restart. Its first sample must
  // be that of frame 500; had the sound simply gone on after ten periods, it would be that of
  // frame 1780.
  audio_test::ClearPlayed();
  ASSERT_EQ(SoundData_Play(pSD), 0);
  EXPECT_EQ(StartTime(pSD), 0u);
  Render(3);
  const std::vector<float> played = audio_test::PlayedSamples();
  ASSERT_GE(played.size(), 2 * 3 * kPeriod);
  for (uint32_t i = 0; i < 3 * kPeriod; ++i) ASSERT_EQ(played[2 * i], Level(HeadlessRamp(500 + i, 0))) << i;
  EXPECT_TRUE(Running(pSD)) << "the deferred stop was cancelled by the start";
}

TEST_F(HeadlessPlayback, StopSilencesAtOnceAndStopsTheUnitLater) {
  pSoundData pSD = Loaded(Write("stop.aiff", Aiff16(1, 44100, kRate, HeadlessRamp)));
  EXPECT_EQ(SoundData_Stop(pSD), 0) << "never played";
  EXPECT_FALSE(Running(pSD));
  ASSERT_EQ(SoundData_Play(pSD), 0);
  EXPECT_TRUE(Running(pSD));
  Render(2);
  ASSERT_EQ(SoundData_Stop(pSD), 0);
  // Cleared after the stop, so everything recorded from here on must be silence even if the unit
  // is still running.
  audio_test::ClearPlayed();
  Render(2);
  for (float s : audio_test::PlayedSamples()) ASSERT_EQ(s, 0.0f);
  // The unit is stopped later and in real time, so the test polls before it checks.
  WaitStopped(pSD);
  EXPECT_FALSE(Running(pSD));
}

TEST_F(HeadlessPlayback, TwoSoundsMix) {
  pSoundData a = Loaded(Write("a.aiff", Aiff16(1, 400, kRate, [](uint32_t, uint16_t) { return int16_t{1000}; })));
  pSoundData b = Loaded(Write("b.aiff", Aiff16(1, 400, kRate, [](uint32_t, uint16_t) { return int16_t{-300}; })));
  ASSERT_EQ(SoundData_Play(a), 0);
  ASSERT_EQ(SoundData_Play(b), 0);
  // Both sounds are started before the clock moves, so they share the first pull and its first
  // sample is the sum: 1000 - 300 = 700, over 32768.
  Render(2);
  const std::vector<float> played = audio_test::PlayedSamples();
  ASSERT_GE(played.size(), 2u);
  EXPECT_EQ(played[0], Level(1000) + Level(-300));
}

}  // namespace
