// What the headless device is given when sounds play from memory: channel
// choices, volume, the onset stamp and restarts.
#include <cmath>

#include "EngineFixture.h"

namespace {

using sound_fixtures::Aiff16;

class HeadlessPlayback : public EngineTest {};

// Sample i of a test sound: distinct nonzero values.
int16_t Ramp(uint32_t i, uint16_t c) { return static_cast<int16_t>(100 + i * 3 + c * 1000); }

TEST_F(HeadlessPlayback, MonoPlaysFromTheFirstPull) {
  pSoundData pSD = Loaded(Write("mono.aiff", Aiff16(1, 1000, kRate, Ramp)));
  ASSERT_EQ(SoundData_Play(pSD), 0);
  Render(12);
  const std::vector<float> played = audio_test::PlayedSamples();
  ASSERT_GE(played.size(), 2000u);
  for (uint32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(played[2 * i], Ramp(i, 0) / 32768.0f) << i;
    ASSERT_EQ(played[2 * i + 1], Ramp(i, 0) / 32768.0f) << i;
  }
}

}  // namespace
