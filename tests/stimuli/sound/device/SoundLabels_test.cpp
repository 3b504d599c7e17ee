// Sound files with labels and regions in their resource forks: Sound
// Designer II on the engine road, SoundEdit and SoundEdit Pro on the
// classic road.
#include "SoundDeviceSupport.h"

namespace {

using sound_device_test::Fork;
using sound_device_test::PStr;
using sound_device_test::Put32;
using sound_device_test::PutName;
using sound_device_test::Region;
using sound_device_test::Regions;
using sound_device_test::Res;

// The remainder by 251, a prime, keeps the sequence out of step with powers of two and round track
// sizes. Bytes taken from a wrong offset therefore differ from the expected ones, unless the error
// is a multiple of 251.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 251);
  return v;
}

class SoundDesigner : public SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Connect();
  }
  // 1000 frames of 16-bit mono at 44.1 kHz.
  void Sd2(const std::string& name, const std::vector<Region>& regions, const std::string& sampleSize = "2") {
    // The numbers travel as text: 1000 is the sample size in bytes, 1001 the rate and 1002 the
    // channel count. Only the size can be varied, which is how a test gets a malformed one in.
    std::vector<Res> res{{'STR ', 1000, PStr(sampleSize)}, {'STR ', 1001, PStr("44100")}, {'STR ', 1002, PStr("1")}};
    // With no regions the fork gets no 'ddRL' at all, so that case is a missing resource and not
    // an empty list.
    if (!regions.empty()) res.push_back({'ddRL', 1000, Regions(regions)});
    File(name, Pattern(2000), 'Sd2f', Fork(res));
  }
  // The value starts at -1, which is no valid frame, so a property call that writes nothing can't
  // pass for frame 0.
  static SInt64 Selection(pSoundData pSD, eSoundDataProperty which) {
    SInt64 frame = -1;
    EXPECT_EQ(SoundData_GetProperty(pSD, which, &frame), 0);
    return frame;
  }
};

TEST_F(SoundDesigner, WithoutALabelTheWholeDataForkPlays) {
  Sd2("s.sd2", {{"Intro", 0, 500}});
  const SInt32 ref = Alloc("", "s.sd2");
  EXPECT_EQ(StimOf(ref).fileType, OSType('Sd2f'));
  // Given -7, the load puts the sound's own length in its place: 1000 frames / 44100 Hz = 22.7 ms,
  // rounded to 23.
  EXPECT_EQ(Load(ref, -7), 23);
  pSoundData pSD = StimOf(ref).pSoundData;
  ASSERT_NE(pSD, nullptr);
  EXPECT_EQ(Selection(pSD, SD_SelectionStartFrame), 0);
  EXPECT_EQ(Selection(pSD, SD_SelectionEndFrame), 1000);
  // Drops earlier output, so the check for samples below can only be met by this Play.
  audio_test::ClearPlayed();
  Play(ref);
  Render(10);
  EXPECT_FALSE(audio_test::PlayedSamples().empty());
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundDesigner, ARegionSelectsItsFrames) {
  Sd2("s.sd2", {{"Intro", 0, 500}, {"Outro", 500, 1000}});
  const SInt32 ref = Alloc("Outro", "s.sd2");
  // Only the region counts towards the duration: 500 frames / 44100 Hz = 11.3 ms, so 11 and not
  // 23.
  EXPECT_EQ(Load(ref, -7), 11);
  EXPECT_EQ(Selection(StimOf(ref).pSoundData, SD_SelectionStartFrame), 500);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundDesigner, BadLabelsAndResourcesAreRefused) {
  Sd2("case.sd2", {{"Intro", 0, 500}});
  Sd2("long.sd2", {{"Intro", 0, 500, 200}});  // a length byte past its slot
  // The region is well formed, but its end lies beyond the 1000 frames of the file. The label is
  // found and the failure comes one step later, as SND05 instead of SND04.
  Sd2("past.sd2", {{"Intro", 0, 5000}});
  Sd2("back.sd2", {{"Intro", 600, 500}});
  Sd2("none.sd2", {});
  Sd2("size.sd2", {{"Intro", 0, 500}}, "two");
  Sd2("zero.sd2", {{"Intro", 0, 500}}, "0");
  // A region cut short by the end of its resource.
  std::vector<uint8_t> cut = Regions({{"Intro", 0, 500}});
  // The bytes that remain are unchanged, so what the front of the resource says about its contents
  // no longer fits its size.
  cut.resize(18 + 40);
  // Built by hand because Sd2 makes its 'ddRL' from well-separated regions and takes no ready-made
  // bytes. The three strings match those of Sd2, which leaves the cut as the only fault.
  File("cut.sd2", Pattern(2000), 'Sd2f',
       Fork({{'STR ', 1000, PStr("2")}, {'STR ', 1001, PStr("44100")}, {'STR ', 1002, PStr("1")}, {'ddRL', 1000, cut}}));
  struct Case {
    const char* label;
    const char* file;
    std::string text;
    short icon;
  };
  // The first case differs from the stored name only in its capital, so region names match by
  // case. Label failures carry icon 2, while failures to read the sound or its format strings
  // carry icon 0.
  const Case cases[] = {
      {"intro", "case.sd2", "Error getting sound label intro from file case.sd2 {SND04}", 2},
      {"Intro", "long.sd2", "Error getting sound label Intro from file long.sd2 {SND04}", 2},
      {"Intro", "back.sd2", "Error getting sound label Intro from file back.sd2 {SND04}", 2},
      {"Intro", "none.sd2", "Error getting sound label Intro from file none.sd2 {SND04}", 2},
      {"Intro", "cut.sd2", "Error getting sound label Intro from file cut.sd2 {SND04}", 2},
      {"Intro", "past.sd2", "Load Error: Unable to read sound Intro from file past.sd2 {SND05}", 0},
      {"Intro", "size.sd2", "Load Error: Unable to get STR  resource from size.sd2 {SND06}", 0},
      {"Intro", "zero.sd2", "Load Error: Unable to get STR  resource from zero.sd2 {SND06}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SInt32 ref = Alloc(c.label, c.file);
    // Cleared after Alloc, so the single message counted below comes from Load.
    messages.clear();
    EXPECT_FALSE(Completes([&] { Load(ref, -7); }));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(messages.last().icon, c.icon);
    EXPECT_EQ(StimOf(ref).pSoundData, nullptr);
  }
}

class ClassicRoad : public SoundDeviceTest {
 protected:
  // The order matters: the Gestalt answer has to be in place before Connect, which settles the
  // road. If the last assertion fails, the test body doesn't run, so no test here can pass on the
  // engine road by mistake.
  void SetUp() override {
    SoundDeviceTest::SetUp();
    ASSERT_EQ(ReplaceGestaltValue(gestaltSoundAttr, 0), noErr);  // no double-buffering
    Connect();
    ASSERT_TRUE(useSys6);
  }

  // Only the last of the 32 bytes matters to these tests. Code 1 gives 22254.5 Hz and code 2 gives
  // 11127.3 Hz, as the durations below show; code 5 is refused.
  static std::vector<uint8_t> Info(uint8_t rateCode) {
    std::vector<uint8_t> v(32, 0);
    v[31] = rateCode;
    return v;
  }
  // The size sits at byte 4 and the track's offset at byte 8, both 32-bit; the first four bytes
  // stay zero.
  static std::vector<uint8_t> Track(uint32_t sizeBytes, uint32_t offsetSamples) {
    std::vector<uint8_t> v(12, 0);
    Put32(&v, 4, sizeBytes);
    Put32(&v, 8, offsetSamples);
    return v;
  }
  // A SoundEdit Pro file of three tracks with one label on track 3.
  void Pro(const std::string& name, uint8_t rateCode, int lengthByte = -1, size_t track2Size = 12) {
    // The record is 14 bytes of fields and a 32-byte name slot. It starts at sample 10, ends at 60
    // and names track 3 at byte 10, so the label covers 50 samples.
    std::vector<uint8_t> label(46, 0);
    Put32(&label, 0, 10);
    Put32(&label, 4, 60);
    Put32(&label, 10, 3);
    // A lengthByte of -1 leaves the name its real length; another value is stored as it is, such
    // as 200 for a 32-byte slot.
    PutName(&label, 14, "Beat", 32, lengthByte);
    File(name, Pattern(3000), 'jB1 ',
         Fork({{'INFO', 1000, Info(rateCode)},
               {'INFO', 1001, Track(1000, 0)},
               {'INFO', 1002, [&] {
                  // At the default of 12 the resize changes nothing. At 6 it keeps just two bytes
                  // of the size field.
                  std::vector<uint8_t> t = Track(800, 0);
                  t.resize(track2Size);
                  return t;
                }()},
               {'INFO', 1003, Track(500, 100)},
               {'LABS', 1001, label}}));
  }
};

TEST_F(ClassicRoad, ASoundEditProLabelIsOffsetByTheTracksBeforeIt) {
  Pro("p.sep", 1);
  const SInt32 ref = Alloc("Beat", "p.sep");
  EXPECT_EQ(Load(ref, -7), 2);  // 50 frames at 22254.5 Hz
  Handle sound = StimOf(ref).sound;
  ASSERT_NE(sound, nullptr);
  // The samples begin at byte 22, after the standard sound header, so 50 of them end at 72 and two
  // more bytes follow.
  ASSERT_EQ(GetHandleSize(sound), 50 + 24);
  const auto* bytes = reinterpret_cast<const uint8_t*>(*sound);
  EXPECT_EQ(bytes[21], 60) << "base note of the standard header";
  const std::vector<uint8_t> data = Pattern(3000);
  // The label's start, plus the sizes of tracks 1 and 2, less track 3's own offset: 1710. Leaving
  // out the offset would give 1810, where the pattern has other values (53 instead of 204).
  const size_t start = 10 + 1000 + 800 - 100;
  EXPECT_TRUE(std::equal(bytes + 22, bytes + 22 + 50, data.begin() + start));
  audio_test::ClearPlayed();
  // The classic road starts on a tick of about 16.7 ms, so the onset is given a range, while the
  // engine road's test expects exactly 1000.
  const SInt32 onset = Play(ref);
  EXPECT_GE(onset, 1000);
  EXPECT_LE(onset, 1017) << "within a tick";
  Render(20);
  EXPECT_TRUE(audio_test::Played().empty()) << "the classic road issues no sound";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(ClassicRoad, ASoundEditLabelAndTheWholeFile) {
  // A SoundEdit label has no track number, so its name starts at byte 10 and the record is 42
  // bytes instead of 46. It also lives in 'LABS' 1000, where the Pro file uses 1001.
  std::vector<uint8_t> label(42, 0);
  Put32(&label, 0, 100);
  Put32(&label, 4, 1100);
  PutName(&label, 10, "Chirp", 32);
  File("e.se", Pattern(2000), 'FSSD', Fork({{'INFO', 1000, Info(2)}, {'LABS', 1000, label}}));
  EXPECT_EQ(Load(Alloc("Chirp", "e.se"), -7), 90);  // 1000 frames at 11127.3 Hz
  // Without a label all 2000 samples count: 2000 / 11127.3 Hz = 179.7 ms, rounded to 180.
  EXPECT_EQ(Load(Alloc("", "e.se"), -7), 180);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(ClassicRoad, RefusedFilesAndLabels) {
  Pro("rate.sep", 5);
  Pro("long.sep", 1, 200);
  Pro("short.sep", 1, -1, 6);  // track 2's record ends before its offset field
  // The rate and channel strings are left out on purpose. The file type alone is refused on this
  // road, so the answer is SND11 and not a complaint about a resource.
  File("s.sd2", Pattern(10), 'Sd2f', Fork({{'STR ', 1000, PStr("2")}}));
  struct Case {
    const char* label;
    const char* file;
    std::string text;
  };
  const Case cases[] = {
      {"Beat", "rate.sep", "Load Error: Unable to get INFO resource from rate.sep {SND06}"},
      {"Beat", "long.sep", "Error getting sound label Beat from file long.sep {SND04}"},
      {"Beat", "short.sep", "Error getting sound label Beat from file short.sep {SND04}"},
      {"", "s.sd2", "Insufficient hardware or system software to play Sound Designer or SoundEdit Pro Files {SND11}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SInt32 ref = Alloc(c.label, c.file);
    messages.clear();
    EXPECT_FALSE(Completes([&] { Load(ref, -7); }));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(StimOf(ref).sound, nullptr);
  }
  // The same label and file as the first case, so Alloc gives back the pair whose load failed.
  // Play must then stop on the absent sound.
  const SInt32 unloaded = Alloc("Beat", "rate.sep");
  messages.clear();
  EXPECT_FALSE(Completes([&] { Play(unloaded); }));
  EXPECT_EQ(LastText(), "Unable to play Beat.  Sound not loaded {SND98}");
}

}  // namespace
