// The engine's tests run on the headless device at 44.1 kHz under the
// virtual clock, with the engine opened as the sound device opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/SoundFixtures.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"
#include "stimuli/sound/SoundData.h"
#include "stimuli/sound/SoundStuff.h"

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kRate = 44100;
  static constexpr UInt32 kPeriod = 128;  // granted for the preset 256 at 44.1 kHz

  void SetUp() override {
    clock_test::UseVirtualClock();
    SetMillisecs(1000);
    audio_test::UseHeadlessAudio(kRate);
    ASSERT_EQ(SoundPreset_AUDBufFrameSz(256), 0);
    ASSERT_EQ(SoundStuff_Open(), 0);
    ASSERT_TRUE(dir_.ok());
  }

  void TearDown() override {
    for (pSoundData pSD : sounds_) SoundData_Delete(pSD);
    SoundStuff_Close();
    audio_test::WaitRendered();
    clock_test::UseRealClock();
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return dir_.Write(name, bytes); }

  // A new record named after `path`, initialised; deleted by the fixture.
  pSoundData Open(const std::string& path) {
    pSoundData pSD = SoundData_New();
    EXPECT_NE(pSD, nullptr);
    sounds_.push_back(pSD);
    EXPECT_EQ(SoundData_SetProperty(pSD, SD_FileName, const_cast<char*>(path.c_str())), 0);
    EXPECT_EQ(SoundData_Init(pSD), 0);
    return pSD;
  }

  // Loaded as the sound device loads: the feed, then the selection (-1: not set).
  pSoundData Loaded(const std::string& path, bool fromDisk = false, SInt64 start = -1, SInt64 end = -1) {
    pSoundData pSD = Open(path);
    Boolean disk = fromDisk;
    EXPECT_EQ(SoundData_SetProperty(pSD, SD_PlayFromDisk, &disk), 0);
    if (start >= 0) {
      EXPECT_EQ(SoundData_SetProperty(pSD, SD_SelectionStartFrame, &start), 0);
    }
    if (end >= 0) {
      EXPECT_EQ(SoundData_SetProperty(pSD, SD_SelectionEndFrame, &end), 0);
    }
    EXPECT_EQ(SoundData_Load(pSD), 0);
    return pSD;
  }

  static UInt32 StartTime(pSoundData pSD) {
    UInt32 t = 99;
    EXPECT_EQ(SoundData_GetProperty(pSD, SD_PlayStartTime, &t), 0);
    return t;
  }

  static bool Running(pSoundData pSD) {
    Boolean running = 2;
    EXPECT_EQ(SoundData_GetProperty(pSD, SD_Running, &running), 0);
    return running != 0;
  }

  // Waits (in real time) for a deferred stop to have stopped the unit.
  static void WaitStopped(pSoundData pSD) {
    for (int i = 0; i < 2000 && Running(pSD); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Plays `periods` device periods.
  static void Render(int periods) {
    audio_test::AdvanceAndRender(static_cast<UInt64>(periods * kPeriod * 1e6 / kRate) + 1);
  }

  sound_fixtures::TempDir dir_;
  std::vector<pSoundData> sounds_;
};
