// Files made by other programs at test time: sox's AIFF (a comment chunk
// before the common chunk) reads as sox says it holds, and ffmpeg's 'ima4'
// AIFC, which has no fixed bytes per frame, is refused for selection and
// loading.
#include "EngineFixture.h"

namespace {

using sound_fixtures::HaveTool;
using sound_fixtures::RunOutput;

// Both tests have a command-line tool write a file into the fixture's temporary folder, then put
// it through the record calls. An absent tool fails the test instead of skipping it.
class IndependentFiles : public EngineTest {};

TEST_F(IndependentFiles, SoxSineReadsAndPlaysItsSamples) {
  ASSERT_TRUE(HaveTool("sox")) << "sox is listed in scripts/packages.txt";
  const std::string path = dir_.File("t.aiff");
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.5 sine 440").c_str()), 0);
  const std::vector<uint8_t> raw = RunOutput("sox " + path + " -t raw -e signed -b 16 -B -");
  // Half a second at 44,100 Hz is 22,050 frames of two bytes. The size is pinned first because the
  // loop below reads raw up to its last byte.
  ASSERT_EQ(raw.size(), 2u * 22050);

  pSoundData pSD = Loaded(path);
  UInt64 frames = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_TotalFrames, &frames), 0);
  EXPECT_EQ(frames, 22050u);
  UInt32 ms = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_SoundDuration, &ms), 0);
  EXPECT_EQ(ms, 500u);

  ASSERT_EQ(SoundData_Play(pSD), 0);
  Render(175);  // 22,400 frames
  const std::vector<float> played = audio_test::PlayedSamples();
  // Two floats are recorded for each frame; the loop compares the first of each pair.
  ASSERT_GE(played.size(), 2u * 22050);
  for (size_t i = 0; i < 22050; ++i) {
    // The high byte comes first (-B), and the cast restores the sign: bytes FF 00 give 65280,
    // which becomes -256.
    const auto sample = static_cast<int16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
    ASSERT_EQ(played[2 * i], sample / 32768.0f) << i;
  }
}

TEST_F(IndependentFiles, FfmpegIma4HasNoFixedFrameSize) {
  ASSERT_TRUE(HaveTool("ffmpeg")) << "ffmpeg is listed in scripts/packages.txt";
  const std::string path = dir_.File("i.aifc");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.5 -ar 44100 -ac 1 "
                         "-c:a adpcm_ima_qt " + path).c_str()),
            0);
  pSoundData pSD = Open(path);
  UInt32 type = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_FileType, &type), 0);
  EXPECT_EQ(type, UInt32{'ima4'});
  // Frames 0 and 100 both lie inside the sound, so the refusal cannot come from a range check.
  for (eSoundDataProperty which : {SD_SelectionStartFrame, SD_SelectionEndFrame}) {
    for (SInt64 frame : {SInt64{0}, SInt64{100}}) {
      EXPECT_EQ(SoundData_SetProperty(pSD, which, &frame), -1) << which << " " << frame;
    }
  }
  UInt32 ms = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_SoundDuration, &ms), 0);
  // Packets hold 64 frames, so 22,050 frames need 345 packets, which hold 22,080 frames or about
  // 500.7 ms.
  EXPECT_NEAR(ms, 500.0, 2.0) << "the frames the packets hold";
  EXPECT_EQ(SoundData_Load(pSD), -1);
  EXPECT_EQ(SoundData_Play(pSD), -1);
}

}  // namespace
