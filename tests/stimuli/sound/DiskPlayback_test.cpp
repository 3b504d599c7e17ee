// Disk playback: blocks read ahead by the engine's request manager (or by
// the render thread when the engine is closed), the kept first block, and
// selections ending inside a block; what plays equals memory playback.
#include <mutex>

#include "EngineFixture.h"
#include "platform/sound/output/AudioBackend.h"
#include "stimuli/sound/DiskFeed.h"

namespace {

using sound_fixtures::Aiff16;

struct Read {
  UInt64 packet;
  bool onRenderThread;
};

std::mutex g_readsMutex;
std::vector<Read> g_reads;

void Observe(UInt64 packet) {
  std::lock_guard lock(g_readsMutex);
  g_reads.push_back({packet, AudioDeviceOnRenderThread()});
}

std::vector<Read> Reads() {
  std::lock_guard lock(g_readsMutex);
  return g_reads;
}

class DiskPlayback : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    {
      std::lock_guard lock(g_readsMutex);
      g_reads.clear();
    }
    disk_feed_test::SetReadObserver(Observe);
  }
  void TearDown() override {
    EngineTest::TearDown();
    disk_feed_test::SetReadObserver(nullptr);
  }

  // What a sound plays in `periods` periods from its start.
  std::vector<float> PlayAll(pSoundData pSD, int periods) {
    audio_test::ClearPlayed();
    EXPECT_EQ(SoundData_Play(pSD), 0);
    Render(periods);
    EXPECT_EQ(SoundData_Stop(pSD), 0);
    WaitStopped(pSD);
    std::vector<float> played = audio_test::PlayedSamples();
    played.resize(size_t{2} * kPeriod * periods);
    return played;
  }

  // Waits (in real time) until the serving thread has read `count` blocks.
  static void WaitForReads(size_t count) {
    for (int i = 0; i < 2000 && Reads().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// Frame i of channel c; never 0, so silence shows.
int16_t Ramp(uint32_t i, uint16_t c) { return static_cast<int16_t>(1 + (i * 7) % 30000 - c * 7000); }

// Blocks hold one second of one byte per channel: 22,050 packets of a
// 16-bit file at 44.1 kHz.
constexpr uint32_t kBlockPackets = 22050;

TEST_F(DiskPlayback, PlaysWhatMemoryPlays) {
  struct Case {
    const char* name;
    uint16_t channels;
    uint32_t frames;
    SInt64 start, end;  // -1: not set
  };
  const Case cases[] = {
      {"whole mono file, several blocks", 1, 3 * kBlockPackets + 100, -1, -1},
      {"stereo selection", 2, 60000, 1000, 50000},
      {"selection inside the first block", 1, 30000, 7, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("p.aiff", Aiff16(c.channels, c.frames, kRate, Ramp));
    const int periods = static_cast<int>(c.frames / kPeriod) + 4;
    const std::vector<float> memory = PlayAll(Loaded(path, false, c.start, c.end), periods);
    const std::vector<float> disk = PlayAll(Loaded(path, true, c.start, c.end), periods);
    ASSERT_EQ(memory.size(), disk.size());
    for (size_t i = 0; i < memory.size(); ++i) ASSERT_EQ(disk[i], memory[i]) << "sample " << i;
    // Both begin at the selection's first frame.
    const uint32_t first = c.start > 0 ? static_cast<uint32_t>(c.start) : 0;
    EXPECT_EQ(disk[0], Ramp(first, 0) / 32768.0f);
  }
}

TEST_F(DiskPlayback, TheFirstBlockIsReadAtLoadAndKeptForLaterStarts) {
  pSoundData pSD = Loaded(Write("k.aiff", Aiff16(1, 3 * kBlockPackets, kRate, Ramp)), true);
  WaitForReads(1);
  ASSERT_EQ(Reads().size(), 1u);
  EXPECT_FALSE(Reads()[0].onRenderThread) << "read ahead by the serving thread";
  EXPECT_EQ(Reads()[0].packet, 0u);

  const std::vector<float> first = PlayAll(pSD, 200);  // past half the first block: the next one was asked for
  WaitForReads(2);
  const size_t readsBefore = Reads().size();
  audio_test::ClearPlayed();
  ASSERT_EQ(SoundData_Play(pSD), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Reads().size(), readsBefore) << "a second start reads nothing before the unit starts";
  Render(200);
  const std::vector<float> again = audio_test::PlayedSamples();
  ASSERT_GE(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i], first[i]) << i;
}

TEST_F(DiskPlayback, WithTheEngineClosedBlocksAreReadOnTheRenderThread) {
  ASSERT_EQ(SoundStuff_Close(), 0);
  const uint32_t frames = 2 * kBlockPackets + 500;
  const std::string path = Write("c.aiff", Aiff16(1, frames, kRate, Ramp));
  const std::vector<float> memory = PlayAll(Loaded(path), static_cast<int>(frames / kPeriod) + 2);
  pSoundData pSD = Loaded(path, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Reads().empty()) << "nothing is queued while the engine is closed";
  const std::vector<float> disk = PlayAll(pSD, static_cast<int>(frames / kPeriod) + 2);
  ASSERT_EQ(disk, memory);
  const std::vector<Read> reads = Reads();
  ASSERT_EQ(reads.size(), 3u);
  for (size_t i = 0; i < reads.size(); ++i) {
    EXPECT_TRUE(reads[i].onRenderThread) << i;
    EXPECT_EQ(reads[i].packet, i * kBlockPackets) << i;
  }
}

TEST_F(DiskPlayback, ASelectionEndingInsideABlockStopsAfterItsPackets) {
  const SInt64 end = kBlockPackets + 7000;  // inside the second block
  pSoundData pSD = Loaded(Write("e.aiff", Aiff16(1, 3 * kBlockPackets, kRate, Ramp)), true, 0, end);
  const std::vector<float> played = PlayAll(pSD, static_cast<int>(end / kPeriod) + 10);
  const size_t packets = static_cast<size_t>(end + 1);
  for (size_t i = 0; i < packets; ++i) ASSERT_EQ(played[2 * i], Ramp(static_cast<uint32_t>(i), 0) / 32768.0f) << i;
  for (size_t i = 2 * packets; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f) << i;
  for (const Read& r : Reads()) EXPECT_LT(r.packet, 2u * kBlockPackets) << "no block past the selection";
}

TEST_F(DiskPlayback, StoppingWithdrawsTheBlockAskedForAhead) {
  SoundPreset_AUDBufFrameSz(16);  // many short pulls
  pSoundData pSD = Loaded(Write("w.aiff", Aiff16(1, 3 * kBlockPackets, kRate, Ramp)), true);
  WaitForReads(1);
  ASSERT_EQ(SoundData_Play(pSD), 0);
  audio_test::AdvanceAndRender(260000);  // past half of the first block
  ASSERT_EQ(SoundData_Stop(pSD), 0);
  WaitStopped(pSD);
  audio_test::ClearPlayed();
  ASSERT_EQ(SoundData_Play(pSD), 0);
  Render(4);
  const std::vector<float> played = audio_test::PlayedSamples();
  ASSERT_GE(played.size(), 2u * 64);
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(played[2 * i], Ramp(i, 0) / 32768.0f) << i;
}

}  // namespace
