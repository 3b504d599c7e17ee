// The speech road: voices, channels, the refused self-terminating
// duration, and plays that stamp the time and sound nothing.
#include "SoundDeviceSupport.h"

namespace {

using SpeechRoad = SoundDeviceTest;

TEST_F(SpeechRoad, ConnectingCountsTheVoices) {
  Connect("USE_PLAINTALK");
  ASSERT_TRUE(use_plaintalk);
  ASSERT_EQ(messages.count(), 0u) << LastText();
  SInt16 voices = 0;
  ASSERT_EQ(CountVoices(&voices), noErr);
  EXPECT_EQ(PlainTalk_voicesCnt, voices);
  // The tenth voice must exist for the index expected below: voices are numbered from 1, so index
  // 10 needs a count above 9.
  ASSERT_GT(voices, 9) << "espeak-ng brings many voices";
  EXPECT_EQ(PlainTalk_voicesIndex, 10);
  EXPECT_EQ(plainTalkInfo.name, -1);
}

TEST_F(SpeechRoad, WithoutASynthesiserConnectingIsRefused) {
  speech_test::UseAbsentSpeech(true);
  EXPECT_FALSE(Completes([&] { Connect("use_plaintalk"); }));
  EXPECT_EQ(LastText(), "PlainTalk is not installed.");
}

TEST_F(SpeechRoad, ASelfTerminatingDurationIsRefusedOnEveryLoad) {
  Connect("USE_PLAINTALK");
  FakeSource attribs;
  const SInt32 ref = Alloc({"hello"}, attribs);
  EXPECT_STREQ(Sound_String(StimOf(ref).filename), "Synthetic");
  // The second pass shows that a refused load leaves nothing behind that lets the next one
  // through. Messages are cleared first, so the text read is from this pass.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    messages.clear();
    EXPECT_FALSE(Completes([&] { Load(ref, -7); }));
    EXPECT_EQ(LastText(), "Can't use \"SELF_TERMINATE\" with \"USE_PLAINTALK.\"");
  }
}

TEST_F(SpeechRoad, PlayStampsTheStartAndSoundsNothing) {
  Connect("USE_PLAINTALK");
  FakeSource attribs;
  attribs.Set("Channel", {"LEFT"});
  const SInt32 ref = Alloc({"hello"}, attribs);
  EXPECT_EQ(Load(ref, 300), 300);
  EXPECT_NE(PairAt(ref).channel, nullptr) << "a set naming a channel gets a speech channel";
  EXPECT_EQ(speech_test::OpenChannels(), 1);
  // Emptied before the play, so the later check on played sound covers this play alone.
  audio_test::ClearPlayed();
  EXPECT_EQ(Play(ref), 1000);
  EXPECT_EQ(PairAt(ref).playing, 1);
  // After connecting, the name was -1; a play leaves the string number of its own text there.
  EXPECT_STREQ(Sound_String(plainTalkInfo.name), "hello");
  EXPECT_EQ(queueHead, nullptr) << "no end is queued for speech";
  Render(50);
  EXPECT_TRUE(audio_test::Played().empty());
  ODEVparams p{};
  p.unload.refNum = ref;
  // Unloading must close the channel that loading opened, or the count of open channels would stay
  // at 1.
  Send('Ould', &p);
  EXPECT_EQ(PairAt(ref).channel, nullptr);
  EXPECT_EQ(speech_test::OpenChannels(), 0);
  EXPECT_EQ(StimOf(ref).sound, nullptr);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace
