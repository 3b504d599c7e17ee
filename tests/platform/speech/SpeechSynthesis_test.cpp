// The speech service over espeak-ng, and the switch that makes it absent.
#include "platform/speech/SpeechSynthesis.h"

#include <gtest/gtest.h>

#include "platform/system/Gestalt.h"

namespace {

// The absent switch and the Gestalt table outlive a test, so the fixture restores both. Without
// the table reset, the speech selector announced by one test's StartSpeechService could still
// answer in the test that expects it to be missing.
class Speech : public ::testing::Test {
 protected:
  void SetUp() override { speech_test::UseAbsentSpeech(false); }
  void TearDown() override {
    speech_test::UseAbsentSpeech(false);
    gestalt_test::ResetGestaltTable();
  }
};

TEST_F(Speech, StartingAnnouncesTheServiceAndListsVoices) {
  ASSERT_TRUE(StartSpeechService());
  SInt32 attrs = 0;
  ASSERT_EQ(Gestalt(gestaltSpeechAttr, &attrs), noErr);
  EXPECT_EQ(attrs & 1, 1);
  SInt16 count = 0;
  ASSERT_EQ(CountVoices(&count), noErr);
  ASSERT_GT(count, 0);
  VoiceSpec voice{};
  EXPECT_EQ(GetIndVoice(count, &voice), noErr);
  // A voice's id is its index, counted from 1: the last of `count` voices has id `count`, while 0
  // and `count + 1` lie just outside the range.
  EXPECT_EQ(voice.id, static_cast<OSType>(count));
  EXPECT_EQ(GetIndVoice(0, &voice), voiceNotFound);
  EXPECT_EQ(GetIndVoice(static_cast<SInt16>(count + 1), &voice), voiceNotFound);
}

TEST_F(Speech, ChannelsOpenAndCloseAndNeverSpeak) {
  VoiceSpec voice{};
  ASSERT_EQ(GetIndVoice(1, &voice), noErr);
  SpeechChannel chan = nullptr;
  ASSERT_EQ(NewSpeechChannel(&voice, &chan), noErr);
  ASSERT_NE(chan, nullptr);
  EXPECT_EQ(speech_test::OpenChannels(), 1);
  EXPECT_EQ(SpeechBusy(), 0);
  EXPECT_EQ(StopSpeech(chan), noErr);
  EXPECT_EQ(DisposeSpeechChannel(chan), noErr);
  EXPECT_EQ(speech_test::OpenChannels(), 0);
  // `chan` still holds the disposed channel here, so the null check below shows that a refused
  // open clears the caller's variable.
  VoiceSpec bad{'espk', 30000};
  EXPECT_EQ(NewSpeechChannel(&bad, &chan), voiceNotFound);
  EXPECT_EQ(chan, nullptr);
}

TEST_F(Speech, AnAbsentServiceAnswersNothing) {
  speech_test::UseAbsentSpeech(true);
  EXPECT_FALSE(StartSpeechService());
  SInt32 attrs = 0;
  EXPECT_NE(Gestalt(gestaltSpeechAttr, &attrs), noErr);
  // Starts at 5 so that the zero below must have been written by the failing call.
  SInt16 count = 5;
  EXPECT_EQ(CountVoices(&count), noSynthFound);
  EXPECT_EQ(count, 0);
  SpeechChannel chan = nullptr;
  EXPECT_EQ(NewSpeechChannel(nullptr, &chan), noSynthFound);
}

}  // namespace
