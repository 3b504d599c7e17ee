// SndPlay of 'snd ' resources on the headless device, in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "SoundFixtures.h"
#include "platform/memory/Memory.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/channels/SoundManager.h"

namespace {

using sound_fixtures::Bytes;

// Format 2, an extended header of 16-bit mono samples at 44.1 kHz.
Handle SoundHandle(const std::vector<int16_t>& samples) {
  // The command list takes 14 bytes and the extended header 64, so the samples start at byte 78
  // and 441 of them make a handle of 78 + 882 = 960 bytes.
  Bytes b;
  b.U16(2).U16(0).U16(1).U16(0x8000 | bufferCmd).U16(0).U32(14);
  b.U32(0).U32(1).U32(44100u << 16).U32(0).U32(0).U8(extSH).U8(60);
  b.U32(static_cast<uint32_t>(samples.size())).Extended(44100).U32(0).U32(0).U32(0).U16(16).U16(0).U32(0).U32(0).U32(0);
  for (int16_t s : samples) b.U16(static_cast<uint16_t>(s));
  Handle h = NewHandle(static_cast<Size>(b.size()));
  std::memcpy(*h, b.vec().data(), b.size());
  return h;
}

TEST(SoundManager, SndPlayWaitsUntilTheSoundHasPlayed) {
  audio_test::UseHeadlessAudio(44100);
  std::vector<int16_t> samples(441);
  // The values pass 32767 from the 328th on and wrap to negative ones, but none is zero. The first
  // sample that is not silence in the output is therefore samples[0].
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(100 * (i + 1));
  Handle h = SoundHandle(samples);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(SndPlay(nullptr, h, false), noErr);
  // 441 samples at 44100 Hz last 10 ms; the bound leaves 1 ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(9));
  DisposeHandle(h);
  const std::vector<float> played = audio_test::PlayedSamples();
  size_t first = 0;
  while (first < played.size() && played[first] == 0.0f) ++first;
  // The device plays interleaved stereo, so the mono sound takes two floats per sample, 882 in
  // all, with the same value left and right.
  ASSERT_LE(first + 2 * samples.size(), played.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(played[first + 2 * i], samples[i] / 32768.0f) << i;
    ASSERT_EQ(played[first + 2 * i + 1], samples[i] / 32768.0f) << i;
  }
}

TEST(SoundManager, AChannelPlaysAsynchronouslyAndStopsWhenDisposedQuietly) {
  audio_test::UseHeadlessAudio(44100);
  SndChannelPtr chan = nullptr;
  ASSERT_EQ(SndNewChannel(&chan, sampledSynth, 0, nullptr), noErr);
  Handle h = SoundHandle(std::vector<int16_t>(44100 * 5, 1000));  // five seconds
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(SndPlay(chan, h, true), noErr);
  // Disposing quietly must cut the sound off: waiting for its end would take five seconds and fail
  // the limit below. The handle is released only once the channel playing it is gone.
  ASSERT_EQ(SndDisposeChannel(chan, true), noErr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  DisposeHandle(h);

  // Ten zero bytes give format 0, which is neither 1 nor 2.
  Handle bad = NewHandleClear(10);
  EXPECT_EQ(SndPlay(nullptr, bad, false), badFormat);
  DisposeHandle(bad);
}

}  // namespace
