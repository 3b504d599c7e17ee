// The sound record's life cycle and property table: what each call refuses
// in each state, and that a refused set keeps what was there.
#include <cstdlib>
#include <filesystem>

#include "EngineFixture.h"
#include "platform/sound/output/AudioDevice.h"

namespace {

using sound_fixtures::Aiff16;
using sound_fixtures::AiffSpec;
using sound_fixtures::MakeAiff;

// Drives sound records straight through the SoundData calls, in the order name, init, load, play,
// stop, close, delete, and tries calls out of that order. Most checks pair a refused call with a
// read of the same property, so that a set which fails but still changes the record is caught.
class SoundDataLifeCycle : public EngineTest {
 protected:
  // The frame count is part of the file name, so sounds of different lengths can stand side by
  // side, while a second call with the same count writes the same path again.
  std::string Sound(uint32_t frames = 22050) {
    return Write("s" + std::to_string(frames) + ".aiff",
                 Aiff16(1, frames, kRate, [](uint32_t i, uint16_t) { return static_cast<int16_t>(i); }));
  }

  // Gives a record with no name and no init, and lists it in sounds_ so that the test does not
  // delete it. A test that deletes its own record has to call SoundData_New directly.
  pSoundData Fresh() {
    pSoundData pSD = SoundData_New();
    sounds_.push_back(pSD);
    return pSD;
  }

  // Asks the audio device itself, not the engine, so the answer is the buffer size that really
  // took effect.
  static UInt32 Granted() {
    UInt32 frames = 0, size = sizeof frames;
    EXPECT_EQ(AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyBufferFrameSize, &size,
                                     &frames),
              noErr);
    return frames;
  }
};

TEST_F(SoundDataLifeCycle, InitNeedsAReadableNamedFile) {
  pSoundData unnamed = Fresh();
  EXPECT_EQ(SoundData_Init(unnamed), -1);
  EXPECT_EQ(SoundData_Init(nullptr), -1);

  pSoundData missing = Fresh();
  std::string path = dir_.File("missing.aiff");
  ASSERT_EQ(SoundData_SetProperty(missing, SD_FileName, path.data()), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SoundData_Init(missing), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  // -43 is the File Manager's file-not-found code, and FFFFFFD5 is the same value as 32-bit
  // hexadecimal. Searching backwards from position 0 makes this a test of the prefix.
  EXPECT_EQ(out.rfind("Error: -43 (FFFFFFD5) (...") , 0u) << out;
  EXPECT_NE(out.find(") ->  AudioFileData.cpp: "), std::string::npos) << out;
  // A single newline means that the failure is reported once, not again by each caller on the way
  // out.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST_F(SoundDataLifeCycle, ASecondInitReadsNothingAndTheNameIsFixed) {
  const std::string path = Sound();
  pSoundData pSD = Open(path);
  // With the file gone a second read would have to fail, so the success below shows that init
  // returned early.
  std::filesystem::remove(path);
  EXPECT_EQ(SoundData_Init(pSD), 0) << "already initialised: the file is not read again";
  std::string other = dir_.File("other.aiff");
  EXPECT_EQ(SoundData_SetProperty(pSD, SD_FileName, other.data()), -1);
  char* name = nullptr;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_FileName, &name), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), path);
  // The name is handed back in memory that the caller owns and releases with free.
  std::free(name);
}

TEST_F(SoundDataLifeCycle, ASecondLoadFailsTheRecord) {
  pSoundData pSD = Loaded(Sound());
  // A repeated load is not a harmless no-op: it puts the record into its failed state, so the play
  // below is refused although the first load succeeded.
  EXPECT_EQ(SoundData_Load(pSD), -1);
  EXPECT_EQ(SoundData_Play(pSD), -1);
  EXPECT_EQ(SoundData_Stop(pSD), 0) << "a failed record stops as nothing";
  pSoundData early = Fresh();
  EXPECT_EQ(SoundData_Load(early), -1) << "not initialised";
}

TEST_F(SoundDataLifeCycle, VolumeIsSetOnlyWhenLoadedAndWithinRange) {
  pSoundData pSD = Open(Sound());
  SInt16 volume = 100;
  // The record is initialised but not loaded. The read below must still give the starting volume
  // of 255, not the refused 100.
  EXPECT_EQ(SoundData_SetProperty(pSD, SD_Volume, &volume), -1);
  SInt16 stored = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_Volume, &stored), 0);
  EXPECT_EQ(stored, 255);
  ASSERT_EQ(SoundData_Load(pSD), 0);
  ASSERT_EQ(SoundData_SetProperty(pSD, SD_Volume, &volume), 0);
  // These are the nearest values outside 0 to 255. The accepted 100 has to survive both.
  for (SInt16 bad : {SInt16{256}, SInt16{-1}}) {
    EXPECT_EQ(SoundData_SetProperty(pSD, SD_Volume, &bad), -1) << bad;
    ASSERT_EQ(SoundData_GetProperty(pSD, SD_Volume, &stored), 0);
    EXPECT_EQ(stored, 100) << bad;
  }
}

TEST_F(SoundDataLifeCycle, ChannelChoiceNeedsInitAndAKnownValue) {
  pSoundData unnamed = Fresh();
  SInt32 right = SD_CHANNEL_RIGHT;
  // Setting needs an initialised record, but reading does not: the default choice comes back
  // below.
  EXPECT_EQ(SoundData_SetProperty(unnamed, SD_ChannelsMap, &right), -1);
  SInt32 stored = 0;
  ASSERT_EQ(SoundData_GetProperty(unnamed, SD_ChannelsMap, &stored), 0);
  EXPECT_EQ(stored, SD_CHANNEL_BOTH);
  pSoundData pSD = Loaded(Sound());
  ASSERT_EQ(SoundData_SetProperty(pSD, SD_ChannelsMap, &right), 0);
  for (SInt32 bad : {0, 4, -1}) {
    // An unknown channel value answers 1, whereas the wrong state above answers -1, so callers can
    // tell the two apart.
    EXPECT_EQ(SoundData_SetProperty(pSD, SD_ChannelsMap, &bad), 1) << bad;
    ASSERT_EQ(SoundData_GetProperty(pSD, SD_ChannelsMap, &stored), 0);
    EXPECT_EQ(stored, SD_CHANNEL_RIGHT);
  }
}

TEST_F(SoundDataLifeCycle, DeviceBufferPresetAcceptsSixteenTo512) {
  // Puts the device at a known 64 frames, against which the refused sizes below are compared.
  ASSERT_EQ(SoundPreset_AUDBufFrameSz(64), 0);
  EXPECT_EQ(Granted(), 64u);
  // 15 and 513 lie just outside the accepted range, and 0 covers the empty request.
  for (UInt32 bad : {15u, 513u, 0u}) {
    EXPECT_EQ(SoundPreset_AUDBufFrameSz(bad), -1) << bad;
    EXPECT_EQ(Granted(), 64u) << "the device is untouched";
  }
  struct Case {
    UInt32 asked, granted;
  };
  // The largest power of two not above the size nor above 5 ms (220 frames).
  for (Case c : {Case{16, 16}, Case{100, 64}, Case{256, 128}, Case{512, 128}}) {
    // 5 ms at 44,100 Hz is 220.5 frames. Asking for 100 gives 64, and asking for 256 gives 128
    // because 256 is above that limit. The call succeeds even when the device gets less than was
    // asked.
    ASSERT_EQ(SoundPreset_AUDBufFrameSz(c.asked), 0) << c.asked;
    EXPECT_EQ(Granted(), c.granted) << c.asked;
  }
  EXPECT_EQ(OutputAuid, kDefaultOutputDeviceID);
}

TEST_F(SoundDataLifeCycle, SelectionIsCheckedAgainstTheFileAndTheOtherEnd) {
  const uint32_t frames = 1000;
  // One row sets an optional end, then an optional start. A value of -1 leaves that end alone when
  // its expected result is 0, which is why the negative start case uses -5.
  struct Case {
    const char* name;
    SInt64 end;    // set first when not negative
    SInt64 start;  // then set
    short endResult, startResult;
    SInt64 startFrame, endFrame;  // read back
  };
  // A start equal to the end is accepted and gives an empty selection. With no end set, the end
  // reads back as the frame count. A start of 401 is inside the file but is refused against an end
  // of 400.
  const Case cases[] = {
      {"start 0, no end", -1, 0, 0, 0, 0, 1000},
      {"start at the frame count", -1, 1000, 0, 0, 1000, 1000},
      {"start past the frame count", -1, 1001, 0, -1, 0, 1000},
      {"negative start", -1, -5, 0, -1, 0, 1000},
      {"end past the frame count", 1001, -1, -1, 0, 0, 1000},
      {"start above a set end", 400, 401, 0, -1, 0, 400},
      {"start at a set end", 400, 400, 0, 0, 400, 400},
  };
  const std::string path = Sound(frames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own record, so an end set by one row cannot limit the start of the next.
    pSoundData pSD = Open(path);
    if (c.end >= 0 || c.endResult != 0) {
      SInt64 end = c.end;
      EXPECT_EQ(SoundData_SetProperty(pSD, SD_SelectionEndFrame, &end), c.endResult);
    }
    if (c.start != -1 || c.startResult != 0) {
      SInt64 start = c.start;
      EXPECT_EQ(SoundData_SetProperty(pSD, SD_SelectionStartFrame, &start), c.startResult);
    }
    // No row expects -9, so a read that leaves its output unwritten shows up.
    SInt64 start = -9, end = -9;
    ASSERT_EQ(SoundData_GetProperty(pSD, SD_SelectionStartFrame, &start), 0);
    ASSERT_EQ(SoundData_GetProperty(pSD, SD_SelectionEndFrame, &end), 0);
    EXPECT_EQ(start, c.startFrame);
    EXPECT_EQ(end, c.endFrame);
  }
}

TEST_F(SoundDataLifeCycle, SelectionOfALoadedMemorySoundIsFixed) {
  pSoundData memory = Loaded(Sound(1000));
  SInt64 start = 10;
  EXPECT_EQ(SoundData_SetProperty(memory, SD_SelectionStartFrame, &start), -1);
  // The second argument loads the sound for playing from disk; there the same start of 10 is
  // accepted after loading.
  pSoundData disk = Loaded(Sound(1000), true);
  EXPECT_EQ(SoundData_SetProperty(disk, SD_SelectionStartFrame, &start), 0);
  Boolean fromDisk = false;
  EXPECT_EQ(SoundData_SetProperty(disk, SD_PlayFromDisk, &fromDisk), -1) << "the feed is chosen before loading";
}

TEST_F(SoundDataLifeCycle, DurationAndFramesOfTheSelection) {
  pSoundData pSD = Open(Sound(22050));
  UInt32 ms = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_SoundDuration, &ms), 0);
  EXPECT_EQ(ms, 500u);
  UInt64 total = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_TotalFrames, &total), 0);
  EXPECT_EQ(total, 22050u);
  UInt32 type = 0;
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_FileType, &type), 0);
  EXPECT_EQ(type, UInt32{'lpcm'});
  // Half the frames: 11,025 at 44,100 Hz is 250 ms, so the duration follows the selection and not
  // the whole file.
  SInt64 end = 11025;
  ASSERT_EQ(SoundData_SetProperty(pSD, SD_SelectionEndFrame, &end), 0);
  ASSERT_EQ(SoundData_GetProperty(pSD, SD_SoundDuration, &ms), 0);
  EXPECT_EQ(ms, 250u);
  // The record is initialised and has just accepted a selection end, so these refusals come from
  // the properties, not from its state.
  for (eSoundDataProperty readOnly : {SD_FileType, SD_SoundDuration, SD_PlayStartTime, SD_Running, SD_TotalFrames}) {
    UInt64 value = 1;
    EXPECT_EQ(SoundData_SetProperty(pSD, readOnly, &value), -1) << readOnly;
  }
  pSoundData unnamed = Fresh();
  EXPECT_EQ(SoundData_GetProperty(unnamed, SD_SoundDuration, &ms), -1);
  EXPECT_EQ(SoundData_GetProperty(unnamed, SD_FileName, nullptr), -1);
}

// Files without fixed bytes per packet or per frame: compressed AIFC.
TEST_F(SoundDataLifeCycle, FilesWithoutFixedFrameSizesRefuseSelectionAndLoad) {
  AiffSpec ima;
  ima.aifc = true;
  ima.compression = 'ima4';
  ima.frames = 4;  // packets of 64 frames, 34 bytes a channel
  // Four packets of 34 bytes for one channel, 136 bytes in all.
  ima.data.assign(4 * 34, 0);
  // Only the compression code differs between the two files, so a difference in outcome could come
  // from nothing else.
  AiffSpec unknown = ima;
  unknown.compression = 'ACE2';
  for (const AiffSpec& spec : {ima, unknown}) {
    SCOPED_TRACE(spec.compression);
    pSoundData pSD = Open(Write("c.aifc", MakeAiff(spec)));
    for (eSoundDataProperty which : {SD_SelectionStartFrame, SD_SelectionEndFrame}) {
      SInt64 frame = 0;
      EXPECT_EQ(SoundData_SetProperty(pSD, which, &frame), -1);
    }
    // Refused by the record itself, before any platform call could fail.
    testing::internal::CaptureStdout();
    // A failing platform call prints an error line, as the init test shows, so silence here places
    // the refusal before such a call.
    EXPECT_EQ(SoundData_Load(pSD), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(SoundData_Play(pSD), -1) << "the failed load fails every start";
  }
}

TEST_F(SoundDataLifeCycle, CloseThenDeleteAndDeleteAlone) {
  pSoundData pSD = Loaded(Sound());
  ASSERT_EQ(SoundData_Play(pSD), 0);
  ASSERT_EQ(SoundData_Stop(pSD), 0);
  ASSERT_EQ(SoundData_Close(pSD), 0);
  UInt32 ms = 0;
  // Close undoes the init but keeps the record itself, so it can still be asked.
  EXPECT_EQ(SoundData_GetProperty(pSD, SD_SoundDuration, &ms), -1) << "no longer initialised";
  // A playing record deleted without a close is closed first.
  pSoundData playing = SoundData_New();
  // Built step by step and not listed in sounds_, because this test deletes the record itself.
  std::string path = Sound();
  ASSERT_EQ(SoundData_SetProperty(playing, SD_FileName, path.data()), 0);
  ASSERT_EQ(SoundData_Init(playing), 0);
  ASSERT_EQ(SoundData_Load(playing), 0);
  ASSERT_EQ(SoundData_Play(playing), 0);
  Render(2);
  SoundData_Delete(playing);
  // Rendering after the delete gives the device the chance to call back; it must no longer reach
  // the freed record.
  Render(2);
}

}  // namespace
