// The engine road: loading once, durations, volume and channels as the
// headless device played them, clearing, the time queue.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "SoundDeviceSupport.h"

namespace {

class SoundPlayback : public SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Connect();
  }

  // Peak of each channel over what was played.
  static std::pair<float, float> Peaks() {
    const std::vector<float> s = audio_test::PlayedSamples();
    float left = 0, right = 0;
    // Samples are interleaved, left at even and right at odd places. The bound i + 1 keeps an
    // unpaired last sample from being read past the end, and with nothing played both peaks are 0.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      left = std::max(left, std::fabs(s[i]));
      right = std::max(right, std::fabs(s[i + 1]));
    }
    return {left, right};
  }
};

TEST_F(SoundPlayback, AStimulusIsReadOnceAndASecondLoadStillGetsItsDuration) {
  Tone("t.aiff", 4410);
  const SInt32 ref = Alloc("", "t.aiff");
  EXPECT_EQ(Load(ref, -7), 100);
  pSoundData engine = StimOf(ref).pSoundData;
  ASSERT_NE(engine, nullptr);
  // The second load doesn't touch the file, yet it must still replace -7: 4410 frames / 44100 Hz =
  // 100 ms.
  EXPECT_EQ(Load(ref, -7), 100);
  EXPECT_EQ(StimOf(ref).pSoundData, engine) << "not read again";
  EXPECT_EQ(Load(ref, 250), 250) << "a given duration stays";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPlayback, ChannelAndVolumeReachTheDevice) {
  Tone("t.aiff", 44100);
  struct Case {
    const char* name;
    std::map<std::string, std::string> attribs;
    bool left, right;
    float peak;  // of the sounding channels
  };
  // The tone peaks at 8000 of 32768, about 0.244 of full scale. Volume 128 of 255 brings that to
  // about 0.123, far enough off for the tolerance of 0.01 to tell them apart.
  const float full = 8000.0f / 32768.0f;
  // "soft" has no number and so plays at the full 255. The second row asks for both channels and
  // for the right one, and the right one wins.
  const Case cases[] = {
      {"both at 255 without a volume", {{"Volume", "soft"}}, true, true, full},
      {"parallel right", {{"Feature", "PARALLEL"}, {"Channel", "RIGHT"}}, false, true, full},
      {"left", {{"Channel", "LEFT"}}, true, false, full},
      {"half volume", {{"Volume", "128"}}, true, true, full * 128 / 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SInt32 ref = Alloc(c.name, "t.aiff", c.attribs);
    Load(ref);
    // The order isolates each case: old output is dropped first, and rendering goes on after Clear
    // so that this sound has stopped before the next starts. The tone lasts a second and wouldn't
    // end by itself in 20 ms.
    audio_test::ClearPlayed();
    Play(ref);
    Render(20);
    Clear(ref);
    Render(10);
    const auto [left, right] = Peaks();
    EXPECT_NEAR(left, c.left ? c.peak : 0.0f, 0.01f);
    EXPECT_NEAR(right, c.right ? c.peak : 0.0f, 0.01f);
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPlayback, FilesThatDoNotPlayFailAtPlay) {
  // A well-formed, uncompressed AIFC file of four samples. It loads without a message and fails
  // only when played.
  File("c.aifc", sound_fixtures::MakeAiff({true, 'NONE', 1, 16, kRate, 4, sound_fixtures::Pcm16({1, 2, 3, 4})}),
       'AIFC');
  Tone("t.aiff", 441);
  struct Case {
    const char* name;
    SInt32 ref;
    std::string text;
  };
  // The pairs are made while this array is built, before the loop clears the messages. An empty
  // label leaves two spaces in the text.
  const Case cases[] = {
      {"aifc", Alloc("lab", "c.aifc"), "Error -1 playing lab from file c.aifc {SND98}"},
      {"volume past 255", Alloc("", "t.aiff", {{"Volume", "300"}}), "Error -1 playing  from file t.aiff {SND98}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Runs after the clearing, so the count of one also shows that loading reported nothing.
    Load(c.ref);
    EXPECT_FALSE(Completes([&] { Play(c.ref); }));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(PairAt(c.ref).playing, 0);
  }
  EXPECT_EQ(queueHead, nullptr) << "nothing queued for a failed play";
}

TEST_F(SoundPlayback, PlayQueuesTheEndAndAnEarlyClearKeepsIt) {
  Tone("t.aiff", 4410);
  const SInt32 ref = Alloc("w", "t.aiff");
  Load(ref);
  EXPECT_EQ(Play(ref), 1000);
  EXPECT_EQ(PairAt(ref).playing, 1);
  SInt32 start = -1;
  EXPECT_EQ(GetSoundStartTime(&PairAt(ref), &start), 0);
  // Asking early is no error: the call returns 0 and leaves 0 as the start time, which replaces
  // the -1 set above.
  EXPECT_EQ(start, 0) << "before the device pulled";
  Render(5);
  EXPECT_EQ(GetSoundStartTime(&PairAt(ref), &start), 0);
  EXPECT_GE(start, 1000);
  // Clear returns the current time, which the 5 ms of rendering have moved on from 1000.
  EXPECT_GE(Clear(ref), 1005);
  EXPECT_EQ(PairAt(ref).playing, 0);
  ASSERT_NE(queueHead, nullptr);
  EXPECT_EQ(queueHead->type, END);
  // The time of the end is the sound's length, 100 ms, and isn't shortened to the 5 ms that really
  // played.
  EXPECT_EQ(queueHead->time, 100);
  EXPECT_STREQ(Sound_String(queueHead->name), "w");
  EXPECT_EQ(queueHead->pair, ref);
}

TEST_F(SoundPlayback, QueueItemsKeepTimeOrderAndArrivalOrder) {
  SoundTimeItem* a = addQueueItem(50, 1, END, 0);
  SoundTimeItem* b = addQueueItem(10, 2, CUE, 1);
  SoundTimeItem* c = addQueueItem(50, 3, END, 2);
  SoundTimeItem* d = addQueueItem(30, 4, CUE, 3);
  std::vector<SoundTimeItem*> order;
  for (SoundTimeItem* i = queueHead; i; i = i->next) order.push_back(i);
  // Times 10, 30, 50, 50. Item d goes in between two others, and a stays ahead of c because it was
  // added first.
  EXPECT_EQ(order, (std::vector<SoundTimeItem*>{b, d, a, c}));
  EXPECT_EQ(c->prev, a);
  // Takes an item from the middle, so both neighbours must be relinked; removing b below takes the
  // head, which must move queueHead and clear the new head's prev.
  removeQueueItem(a);
  EXPECT_EQ(d->next, c);
  EXPECT_EQ(c->prev, d);
  removeQueueItem(b);
  EXPECT_EQ(queueHead, d);
  EXPECT_EQ(d->prev, nullptr);
  Sound_EmptyQueue();
  removeQueueItem(nullptr);  // an empty queue takes nothing
  EXPECT_EQ(queueHead, nullptr);
}

TEST_F(SoundPlayback, UnloadKeepsWhatTheSetKeepsAndFreeReleasesEverything) {
  Tone("t.aiff", 441);
  // The labels differ, so the two pairs have separate stimuli and each holds its own engine object
  // for the same file.
  const SInt32 kept = Alloc("k", "t.aiff", {{"Feature", "KEEP_SOUND"}});
  const SInt32 dropped = Alloc("d", "t.aiff");
  Load(kept);
  Load(dropped);
  ODEVparams p{};
  p.unload.refNum = kept;
  Send('Ould', &p);
  p.unload.refNum = dropped;
  Send('Ould', &p);
  EXPECT_NE(StimOf(kept).pSoundData, nullptr);
  EXPECT_EQ(StimOf(dropped).pSoundData, nullptr);
  // KEEP_SOUND holds only against 'Ould'. After this the lists are gone, and no reference number
  // can be looked up.
  Send('Ofre', &p);
  EXPECT_EQ(Sound_PairList, nullptr);
  EXPECT_EQ(Sound_StringList, nullptr);
  EXPECT_EQ(Sound_ResFileList, nullptr);
}

}  // namespace

namespace {

// Paths of any length reach the engine.
TEST_F(SoundPlayback, AFileDeepInsideLongFolderNamesLoads) {
  std::string folder = dir_.File("");
  // Six names of 60 letters, each with its slash, add 366 characters, more than a one-byte length
  // can count.
  for (int i = 0; i < 6; ++i) folder += std::string(60, static_cast<char>('a' + i)) + "/";
  std::filesystem::create_directories(folder);
  ASSERT_GT(folder.size(), 300u);
  const std::vector<uint8_t> tone = sound_fixtures::Aiff16(1, 4410, kRate, [](uint32_t, uint16_t) { return 100; });
  {
    // The inner block closes the stream, so the bytes are on disk before Load opens the file.
    std::ofstream out(folder + "deep.aiff", std::ios::binary);
    out.write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
  }
  // Takes off the closing slash so that the path names the folder itself. That folder then becomes
  // the default one, and the event can give the bare file name.
  folder.pop_back();
  ASSERT_EQ(GetPOSIXFolderID(folder, &defaultVRefNum, &defaultProjectDir), noErr);
  const SInt32 ref = Alloc("", "deep.aiff");
  EXPECT_EQ(Load(ref, -7), 100);
  EXPECT_NE(StimOf(ref).pSoundData, nullptr);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPlayback, ClosingStopsEverySound) {
  Tone("t.aiff", 44100);
  // The tone lasts a second, so it is still sounding when the device is closed after 5 ms.
  const SInt32 ref = Alloc("", "t.aiff");
  Load(ref);
  Play(ref);
  Render(5);
  ODEVparams p{};
  Send('Ocls', &p);
  // The pair can still be looked up: closing stops the sounds but leaves the lists, unlike 'Ofre'.
  EXPECT_EQ(PairAt(ref).playing, 0);
  EXPECT_EQ(SoundFP, nullptr);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace
