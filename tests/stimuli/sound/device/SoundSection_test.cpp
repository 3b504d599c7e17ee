// The sound device's section of a compiled experiment file: its bytes,
// a write and a read back, refused and damaged sections, and the readable
// dump of the attribute sets.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "SoundDeviceSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a stream from its start.
Bytes StreamBytes(FILE* f) {
  // The stream was just written to. C requires a flush or a change of position before it may be
  // read.
  std::fflush(f);
  std::rewind(f);
  Bytes out;
  // The variable is an int, not a char, so that the byte 0xFF, frequent in these sections, isn't
  // taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
  return out;
}

void Append(Bytes* to, const Bytes& more) { to->insert(to->end(), more.begin(), more.end()); }

Bytes BE32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// A list as its archive, prefixed by its length, as a section holds it.
Bytes Prefixed(ZYMList list) {
  // Shrinks the caller's list before archiving it, so the list itself is changed. It stays the
  // caller's to free; only the archive handle is disposed of here.
  MinimizeList(list);
  Handle a = ArchiveList(list);
  const auto* p = reinterpret_cast<const uint8_t*>(*a);
  // The length counts the archive alone, without its own four bytes.
  Bytes out = BE32(static_cast<uint32_t>(GetHandleSize(a)));
  out.insert(out.end(), p, p + GetHandleSize(a));
  DisposeHandle(a);
  return out;
}

class SoundSection : public SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Connect();
  }

  // The section 'Owtb' writes.
  static Bytes Written() {
    FILE* f = std::tmpfile();
    ODEVparams p{};
    p.quickToDisk.file = f;
    EXPECT_EQ(Send('Owtb', &p), 1);
    Bytes out = StreamBytes(f);
    std::fclose(f);
    return out;
  }

  // 'Ordb' of these bytes; false when it cancelled the run.
  static bool ReadBack(const Bytes& section) {
    FILE* f = std::tmpfile();
    std::fwrite(section.data(), 1, section.size(), f);
    // Back to the start, or the device would begin reading at the end of what was just written.
    std::rewind(f);
    ODEVparams p{};
    p.quickFromDisk.file = f;
    // Completes returns even when the run is cancelled, so the file is closed on both paths.
    const bool done = Completes([&] { Send('Ordb', &p); });
    std::fclose(f);
    return done;
  }

  // A section of the given stimulus and set lists (which it frees) and
  // these texts.
  static Bytes Section(ZYMList stims, ZYMList sets, const std::vector<std::string>& texts) {
    // Texts get their indices in the order given, the first being 0, and the records refer to them
    // by these numbers.
    ZYMList strings = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
    for (const std::string& t : texts) AddToZYMList(strings, t.c_str(), 0);
    // Four version bytes, then stimuli, sets and texts. The order is fixed, since nothing but
    // position tells the three archives apart.
    Bytes out{0, 3, 0, 0};
    for (ZYMList list : {stims, sets, strings}) {
      Append(&out, Prefixed(list));
      KillList(list);
    }
    return out;
  }
  // The record size is a parameter so that tests can also build lists whose records are a byte too
  // long.
  static ZYMList Records(SInt16 size, const std::vector<Bytes>& records) {
    ZYMList list = InitZYMList(size, structure, 10);
    // Only an address is passed, so each record must hold at least size bytes.
    for (const Bytes& r : records) AddToZYMList(list, r.data(), 0);
    return list;
  }
  static Bytes StimRecord(SInt16 filename, SInt16 label) {
    Sound_t s;
    // Fills in all the fields that the test doesn't set; otherwise the record would be written
    // from uninitialised memory.
    Sound_SetUpDefaultStim(&s);
    s.filename = filename;
    s.Label = label;
    Bytes r(kSoundStimRecordSize);
    PutSoundStimRecord(&s, r.data());
    return r;
  }

  static const Sound_t& Stim(SInt16 i) { return *static_cast<Sound_t*>(GetFromList(Sound_StimulusList, i)); }
  static const SoundAttributes& Set(SInt16 i) {
    return *static_cast<SoundAttributes*>(GetFromList(Sound_AttributesList, i));
  }
};

TEST_F(SoundSection, WithoutSoundEventsTheSectionHoldsThreeEmptyArchives) {
  // From the archive layout: header length 26, count, flags and lock,
  // items, record size, text bytes, compare, text, growth step, free
  // slots, slot bytes; the text list adds its text bytes.
  const Bytes stims = {0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 10, 0, 0, 0, 0, 0, 0};
  // Apart from the record size this matches the stimulus archive: 0x020F is 527 bytes for a
  // stimulus and 0x000B is 11 for a set.
  const Bytes sets = {0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 10, 0, 0, 0, 0, 0, 0};
  // Flags 0x2C (strings in a text store, case-sensitive) over the lock.
  const Bytes texts = {0, 0, 0, 26, 0, 0, 0xB0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Version 3.0, followed by each archive behind its own length, in the order the device writes
  // them.
  Bytes golden{0x00, 0x03, 0x00, 0x00};
  for (const Bytes* a : {&stims, &sets, &texts}) {
    Append(&golden, BE32(static_cast<uint32_t>(a->size())));
    Append(&golden, *a);
  }
  EXPECT_EQ(Written(), golden);
}

TEST_F(SoundSection, RecordsAreStoredFieldByFieldBigEndian) {
  Tone("t.aiff", 441, 1, 'AIFF');
  Alloc("", "t.aiff", {{"Volume", "200"}, {"Feature", "KEEP_SOUND PLAY_FROM_DISK"}});
  const Bytes s = Written();
  constexpr size_t kFixed = 34;  // before an archive's first record
  // Four version bytes and four length bytes come before the first archive.
  const size_t stim = 8 + kFixed;
  ASSERT_GE(s.size(), stim + kSoundStimRecordSize);
  EXPECT_EQ(Bytes(s.begin() + stim, s.begin() + stim + 2), (Bytes{0, 0})) << "file text 0";
  // The name is read up to its terminating zero; its slot runs from byte 2 to byte 264 of the
  // record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data() + stim + 2)), "t.aiff");
  // Ten bytes: four of type, two of label index and four of duration. The last two fields are both
  // -1, since there is no label and nothing was loaded.
  EXPECT_EQ(Bytes(s.begin() + stim + 264, s.begin() + stim + 274),
            (Bytes{'A', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}))
      << "type, no label, not loaded";
  EXPECT_EQ(Bytes(s.begin() + stim + 274, s.begin() + stim + kSoundStimRecordSize),
            Bytes(kSoundStimRecordSize - 274, 0))
      << "run-time references and reserved fields";
  // The first archive's length is needed to find the second. With one record it is 34 + 527 = 561,
  // which puts the first set at 8 + 561 + 4 + 34 = 607.
  const size_t l1 = (s[4] << 24) | (s[5] << 16) | (s[6] << 8) | s[7];
  EXPECT_EQ(l1, kFixed + kSoundStimRecordSize);
  const size_t set = 8 + l1 + 4 + kFixed;
  ASSERT_GE(s.size(), set + kSoundAttribRecordSize);
  // Label index -1 in two bytes, volume 0x00C8 = 200, rate 0 in two bytes and channel 0 in four.
  // The last byte holds the flags: both features are on, so its two top bits are set, 0xC0.
  EXPECT_EQ(Bytes(s.begin() + set, s.begin() + set + kSoundAttribRecordSize),
            (Bytes{0xFF, 0xFF, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}));
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundSection, IndicesSurviveAWriteAndARead) {
  Tone("a.aiff", 441, 1, 'AIFF');
  Tone("b.aiff", 882, 2, 'AIFF');
  const SInt32 a = Alloc("first", "a.aiff", {{"AttributeSetLabel", "soft"}, {"Volume", "50"}});
  const SInt32 b = Alloc("", "b.aiff", {{"Rate", "3"}, {"Channel", "RIGHT"}, {"Feature", "KEEP_SOUND"}});
  // Only the first stimulus is loaded, so one record carries a duration and the other none, and
  // both kinds make the trip.
  Load(a, -7);
  ASSERT_NE(StimOf(a).pSoundData, nullptr);
  // Copies, not pointers, because the reset below does away with the lists they come from.
  std::vector<Sound_t> stims;
  std::vector<SoundAttributes> sets;
  std::vector<std::string> texts;
  for (SInt16 i = 0; i < Sound_StimulusList->count; ++i) stims.push_back(Stim(i));
  for (SInt16 i = 0; i < Sound_AttributesList->count; ++i) sets.push_back(Set(i));
  for (SInt16 i = 0; i < Sound_StringList->count; ++i) texts.push_back(Sound_String(i));
  ASSERT_EQ(stims.size(), 2u);
  const SoundandAttribsPair pairB = PairAt(b);
  const Bytes section = Written();

  // Starts from a fresh device, so that whatever is found afterwards must have come from the
  // section.
  sound_test::ResetSoundODEV();
  Connect();
  ASSERT_TRUE(ReadBack(section)) << LastText();
  ASSERT_EQ(Sound_StimulusList->count, 2);
  ASSERT_EQ(Sound_AttributesList->count, static_cast<SInt16>(sets.size()));
  ASSERT_EQ(Sound_StringList->count, static_cast<SInt16>(texts.size()));
  for (SInt16 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Stim(i).filename, stims[i].filename);
    EXPECT_EQ(Stim(i).Label, stims[i].Label);
    EXPECT_EQ(Stim(i).fileType, stims[i].fileType);
    EXPECT_EQ(Stim(i).durMsec, stims[i].durMsec);
    // The stored name is checked as well as the text index, since the two are separate fields of
    // the record.
    EXPECT_STREQ(Stim(i).file.name, stims[i].file.name);
    EXPECT_EQ(Stim(i).sound, nullptr);
    EXPECT_EQ(Stim(i).cues, nullptr);
    EXPECT_EQ(Stim(i).pSoundData, nullptr) << "engine objects are made afresh at load";
  }
  EXPECT_EQ(Stim(0).durMsec, 10) << "loaded before the write";
  for (size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    const SoundAttributes& s = Set(static_cast<SInt16>(i));
    EXPECT_EQ(s.attribs_label, sets[i].attribs_label);
    EXPECT_EQ(s.volume, sets[i].volume);
    EXPECT_EQ(s.rate, sets[i].rate);
    EXPECT_EQ(s.channel_init, sets[i].channel_init);
    EXPECT_EQ(s.keep_sound, sets[i].keep_sound);
    EXPECT_EQ(s.play_from_disk, sets[i].play_from_disk);
  }
  // The pair itself isn't stored, but its set index from before the write must still lead to the
  // set with the right channel.
  EXPECT_EQ(Set(pairB.attribs).channel_init, SOUND_CHANNEL_RIGHT);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(Sound_String(static_cast<SInt16>(i)), texts[i]);
  EXPECT_EQ(Sound_PairList->count, 0) << "the section holds no pairs";
  // A field that was lost or changed in reading without a check of its own would show here as
  // differing bytes.
  EXPECT_EQ(Written(), section) << "written again the same";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundSection, AnotherVersionIsRefused) {
  Bytes section = Written();
  section[3] = 1;  // 3.1
  Tone("t.aiff", 441, 1, 'AIFF');
  // The section was written while the lists were empty. One stimulus now makes a wrongly accepted
  // section visible, as the count would fall to 0.
  Alloc("", "t.aiff");
  // Comparing the pointer catches a list that was replaced by an equal one.
  ZYMList before = Sound_StimulusList;
  EXPECT_FALSE(ReadBack(section));
  EXPECT_EQ(messages.last().header, "Sound Manager Error");
  EXPECT_EQ(LastText(), "Incompatible Run File Version {SND15}");
  EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  EXPECT_EQ(Sound_StimulusList, before);
  EXPECT_EQ(Sound_StimulusList->count, 1) << "the lists stay";
}

TEST_F(SoundSection, AFileWhoseFolderVanishedIsReported) {
  // A full colon path ("Macintosh HD:tmp:...:sub:t.aiff"), as scripts may name.
  const std::filesystem::path folder = dir_.File("sub");
  std::filesystem::create_directory(folder);
  // A single byte will do, because the type is entered by hand below and the file is never loaded.
  File("sub/t.aiff", {1});
  FileRec rec{};
  ASSERT_EQ(GetPOSIXFolderID(folder.string(), &rec.vRefNum, &rec.parID), noErr);
  std::strcpy(rec.name, "t.aiff");
  std::string colonPath;
  ASSERT_EQ(FileRecToStr(&colonPath, &rec), noErr);
  Sound_t s;
  Sound_SetUpDefaultStim(&s);
  // The stimulus goes straight into the list, without Alloc, so its file text is the full path.
  // The text must be added first, as the record holds its index.
  s.filename = Sound_AddString(colonPath.c_str());
  s.fileType = 'AIFF';
  AddToZYMList(Sound_StimulusList, &s, 0);
  const Bytes section = Written();
  // Reading works while the folder exists, which ties the later failure of the same bytes to its
  // removal.
  ASSERT_TRUE(ReadBack(section)) << LastText();
  EXPECT_STREQ(Stim(0).file.name, "t.aiff");
  EXPECT_EQ(messages.count(), 0u) << LastText();

  std::filesystem::remove_all(folder);
  EXPECT_FALSE(ReadBack(section));
  EXPECT_EQ(messages.last().header, "Sound Manager Error");
  EXPECT_EQ(LastText(), "Unable to find sound file: " + colonPath + " {SND03}");
}

TEST_F(SoundSection, DamagedSectionsAreRefusedAndTheListsStay) {
  const Bytes good = Section(Records(kSoundStimRecordSize, {StimRecord(0, 1)}), Records(kSoundAttribRecordSize, {}),
                             {"t.aiff", "a", "b"});
  Bytes pastTheEnd = good;
  // One byte less makes the last archive's length reach past the end, while everything before it
  // stays valid.
  pastTheEnd.resize(pastTheEnd.size() - 1);
  Bytes hugeLength = good;
  // This is the top byte of the first length. 0x7F makes it a positive number of about two
  // thousand million, and 0xFF below sets the sign bit.
  hugeLength[4] = 0x7F;  // L1 far beyond the file
  Bytes negative = good;
  negative[4] = 0xFF;
  Bytes truncatedVersion = {0, 3, 0};

  struct Case {
    const char* name;
    Bytes section;
    size_t asserts;  // assertion reports before SND15
  };
  // Each row has one fault. The 12-byte set is filled with 0xFF so that its label index is a valid
  // -1 and only the size is wrong; 0xFE bytes give the index -258. Only the short version also
  // raises an assertion report.
  std::vector<Case> cases = {
      {"a length past the file's end", pastTheEnd, 0},
      {"a length far past it", hugeLength, 0},
      {"a negative length", negative, 0},
      {"a short version", truncatedVersion, 1},
      {"attribute records of 12 bytes",
       Section(Records(kSoundStimRecordSize, {}), Records(12, {Bytes(12, 0xFF)}), {}), 0},
      {"stimulus records of 528 bytes", Section(Records(528, {}), Records(kSoundAttribRecordSize, {}), {}), 0},
      {"texts in the sets' place",
       Section(Records(kSoundStimRecordSize, {}), InitZYMList(0, Cstring, 5), {}), 0},
      {"a text index of 99 in a list of 3",
       Section(Records(kSoundStimRecordSize, {StimRecord(0, 99)}), Records(kSoundAttribRecordSize, {}),
               {"t.aiff", "a", "b"}),
       0},
      {"a set's text index below -1",
       Section(Records(kSoundStimRecordSize, {}), Records(kSoundAttribRecordSize, {Bytes(11, 0xFE)}), {"a"}), 0},
  };
  // Proves that the base section is accepted, so the rows fail by their damage alone. It also
  // fills the lists with one stimulus and three texts.
  ASSERT_TRUE(ReadBack(good)) << LastText();
  // A fourth text marks these lists as older than any section: reading one again would give at
  // most three.
  Sound_AddString("kept");
  ZYMList texts = Sound_StringList;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    EXPECT_FALSE(ReadBack(c.section));
    // Assertion reports come first and the refusal last, so the number of messages differs by row
    // while the last text is the same.
    ASSERT_EQ(messages.count(), c.asserts + 1);
    EXPECT_EQ(LastText(), "Incompatible Run File Version {SND15}");
    EXPECT_EQ(Sound_StringList, texts);
    EXPECT_EQ(Sound_StringList->count, 4);
    EXPECT_EQ(Sound_StimulusList->count, 1);
  }
}

TEST_F(SoundSection, TheDumpListsEverySetOnItsOwnLines) {
  SoundAttributes set;
  Sound_SetUpDefaultAttribs(&set);
  set.volume = 200;
  set.rate = 0;
  // Added directly, so the dump can be checked without a sound file or a stimulus.
  AddToZYMList(Sound_AttributesList, &set, 0);
  FILE* f = std::tmpfile();
  ODEVparams p{};
  p.readableToDisk.file = f;
  EXPECT_EQ(Send('Owtt', &p), 1);
  const Bytes text = StreamBytes(f);
  std::fclose(f);
  // The numbering starts at 0 and each level is one tab deeper. This set has no label and gets no
  // line for one, whereas a rate of 0 is still printed.
  EXPECT_EQ(std::string(text.begin(), text.end()), "NumSoundAttributeSets: 1\n\tAttribute#: 0\n\t\tVolume: 200\n\t\tRate: 0\n");
}

}  // namespace
