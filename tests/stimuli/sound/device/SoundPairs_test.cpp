// Stimuli, attribute sets and pairs: sharing of reference numbers, the
// file type check, the attributes read, and reference numbers to and from
// text.
#include <functional>
#include <map>

#include "SoundDeviceSupport.h"

namespace {

// Both files exist before any Alloc, because an event naming a file that can't be found is
// refused. Messages are cleared last, so the counts in the tests start from zero.
class SoundPairs : public SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Tone("a.aiff");
    Tone("b.aiff");
    Connect();
    messages.clear();
  }
};

TEST_F(SoundPairs, EqualEventsShareAReferenceNumberAndAnyDifferenceMakesANewOne) {
  const SInt32 first = Alloc("hello", "a.aiff", {{"Volume", "100"}});
  EXPECT_EQ(Alloc("hello", "a.aiff", {{"Volume", "100"}}), first);
  const SInt32 otherLabel = Alloc("bye", "a.aiff", {{"Volume", "100"}});
  const SInt32 otherVolume = Alloc("hello", "a.aiff", {{"Volume", "90"}});
  const SInt32 otherFile = Alloc("hello", "b.aiff", {{"Volume", "100"}});
  EXPECT_NE(otherLabel, first);
  EXPECT_NE(otherVolume, first);
  EXPECT_NE(otherVolume, otherLabel);
  EXPECT_NE(otherFile, first);
  // A pair joins one stimulus index with one attribute set index. Changing only the volume adds a
  // set and a pair but reuses the stimulus.
  EXPECT_EQ(PairAt(otherVolume).stim, PairAt(first).stim) << "one stimulus, two sets";
  // Five calls made four pairs, the repeated one adding none.
  EXPECT_EQ(Sound_PairList->count, 4);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPairs, ANamedSetIsReusedWithoutReadingTheEventsOwnAttributes) {
  // The first event with a set label defines the set. Later events naming it get these values
  // whatever they carry themselves.
  const SInt32 named = Alloc("x", "a.aiff", {{"AttributeSetLabel", "Soft"}, {"Volume", "20"}, {"Channel", "LEFT"}});
  // "soft" finds "Soft", so set labels match without regard to case. Each of the other attributes
  // here would change the set if it were read.
  const SInt32 again = Alloc("x", "a.aiff",
                             {{"AttributeSetLabel", "soft"},
                              {"Volume", "200"},
                              {"Rate", "7"},
                              {"Feature", "KEEP_SOUND PLAY_FROM_DISK"},
                              {"Channel", "RIGHT"}});
  EXPECT_EQ(again, named);
  EXPECT_EQ(SetOf(again).volume, 20);
  EXPECT_EQ(SetOf(again).channel_init, SOUND_CHANNEL_LEFT);
  EXPECT_EQ(SetOf(again).keep_sound, 0);
  // The pair could be right while a spare set was still stored; the count rules that out.
  EXPECT_EQ(Sound_AttributesList->count, 1);
}

TEST_F(SoundPairs, AttributesAreReadIntoTheSet) {
  // The expected values mirror the fields of SoundAttributes, with -1 for a volume that wasn't
  // given and 0 for a rate that wasn't.
  struct Case {
    const char* name;
    std::map<std::string, std::string> attribs;
    SInt16 volume, rate;
    SInt32 channel;
    int keep, disk;
  };
  // A rate of "0" is stored as -1 to tell it from no rate, which is 0. Numbers are read from the
  // front of the text, so "22 kHz" gives 22 and "loud" counts as no volume. NONE cancels the other
  // features beside it, and a Channel value replaces the PARALLEL set by Feature.
  const Case cases[] = {
      {"nothing", {}, -1, 0, 0, 0, 0},
      {"volume without a number", {{"Volume", "loud"}}, -1, 0, 0, 0, 0},
      {"volume", {{"Volume", "128"}}, 128, 0, 0, 0, 0},
      {"rate zero", {{"Rate", "0"}}, -1, -1, 0, 0, 0},
      {"rate", {{"Rate", "22 kHz"}}, -1, 22, 0, 0, 0},
      {"none sets nothing", {{"Feature", "NONE KEEP_SOUND PARALLEL PLAY_FROM_DISK"}}, -1, 0, 0, 0, 0},
      {"features in any case", {{"Feature", "keep_sound,play_from_disk"}}, -1, 0, 0, 1, 1},
      {"parallel", {{"Feature", "PARALLEL"}}, -1, 0, SOUND_CHANNEL_PARALLEL, 0, 0},
      {"right overrides parallel", {{"Feature", "PARALLEL"}, {"Channel", "RIGHT"}}, -1, 0, SOUND_CHANNEL_RIGHT, 0, 0},
      {"left before right", {{"Channel", "right and left"}}, -1, 0, SOUND_CHANNEL_LEFT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the label, so each row makes its own pair, while rows with equal
    // attributes may still share a set.
    const SoundAttributes& set = SetOf(Alloc(c.name, "a.aiff", c.attribs));
    EXPECT_EQ(set.volume, c.volume);
    EXPECT_EQ(set.rate, c.rate);
    EXPECT_EQ(set.channel_init, c.channel);
    EXPECT_EQ(set.keep_sound, c.keep);
    EXPECT_EQ(set.play_from_disk, c.disk);
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPairs, RefusedEventsAreReportedAndCancelTheRun) {
  // This one holds real sound data but is typed 'TEXT', and is refused: a type from the Finder
  // information outranks the content. The next file is the reverse, with no type set and text
  // inside.
  Tone("wrong.aif", 10, 1, 'TEXT');
  File("notes.aif", {'h', 'e', 'l', 'l', 'o', '\r'});
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::map<std::string, std::string> attribs;
    std::string text;
  };
  // The first three failures name the entry after two carriage returns; the file type failure
  // comes without that tail.
  const Case cases[] = {
      {"two values", {"a", "b"}, {{"SoundFile", "a.aiff"}},
       "SoundLabel event type takes only one stimulus. {SND14}\r\rEntry: Beep"},
      {"no file", {"a"}, {}, "Sound has no SoundFile attribute {SND01}\r\rEntry: Beep"},
      {"missing file", {"a"}, {{"SoundFile", "gone.aiff"}}, "Unable to find sound file: gone.aiff {SND03}\r\rEntry: Beep"},
      {"a text file", {"a"}, {{"SoundFile", "notes.aif"}}, "Sound type TEXT not supported. {SND08}"},
      {"typed text", {"a"}, {{"SoundFile", "wrong.aif"}}, "Sound type TEXT not supported. {SND08}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Made anew for each case, so no attribute of one row is left over for the next.
    FakeSource attribs;
    for (auto& [k, v] : c.attribs) attribs.Set(k, {v});
    // Values go in as a list here, since the form of Alloc that takes a single label couldn't pass
    // two.
    EXPECT_FALSE(Completes([&] { Alloc(c.values, attribs); }));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Sound Manager Error");
    EXPECT_EQ(messages.last().text, c.text);
  }
}

TEST_F(SoundPairs, FileTypesFromFinderInformationOrContent) {
  Tone("plain.aiff");
  Tone("plain.aif");
  // Three bytes are enough, because Alloc settles the type without loading any sound.
  File("c.aifc", {1, 2, 3}, 'AIFC');
  File("typed.snd", {1, 2, 3}, 'TEXT');
  File("x.aiff", {'t', 'e', 'x', 't', '\r'});
  struct Case {
    const char* file;
    OSType type;
  };
  // The content decides for "plain.aif", yet "x.aiff" is taken as AIFF although it holds text.
  // Only the four-letter extension is believed without a look inside.
  const Case cases[] = {
      {"plain.aiff", 'AIFF'},
      {"plain.aif", 'AIFF'},  // guessed from the content
      {"c.aifc", 'AIFC'},
      {"x.aiff", 'AIFF'},  // the name's extension decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(StimOf(Alloc("", c.file)).fileType, c.type);
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundPairs, SplittingGivesTheTextsAndTheSetIndex) {
  const SInt32 unlabelled = Alloc("", "a.aiff", {{"Volume", "3"}});
  const SInt32 labelled = Alloc("word", "b.aiff");
  char buffer[kStimStringSize];
  ODEVparams p{};
  // The reference number is both input and output: it goes in as the pair and comes back as the
  // set index. It must therefore be filled in again before the second call.
  p.splitStimRefNum = {unlabelled, buffer, nullptr};
  Send('Ospl', &p);
  // With no label the file name stands alone, without a bar in front of it.
  EXPECT_STREQ(buffer, "a.aiff");
  EXPECT_EQ(p.splitStimRefNum.refNum, PairAt(unlabelled).attribs);
  p.splitStimRefNum = {labelled, buffer, nullptr};
  Send('Ospl', &p);
  EXPECT_STREQ(buffer, "word|b.aiff");
  EXPECT_EQ(p.splitStimRefNum.refNum, PairAt(labelled).attribs);
  // Guards the two checks above, which would prove little if both pairs had the same set.
  EXPECT_NE(PairAt(labelled).attribs, PairAt(unlabelled).attribs);
}

TEST_F(SoundPairs, TextAndNewStimuliTakeTheOldPairsSet) {
  const SInt32 old = Alloc("one", "a.aiff", {{"Volume", "7"}});
  // The text has the form that splitting gives, label, bar and file name. It is a writable array
  // because the parameter takes a plain char pointer.
  char text[] = "two|b.aiff";
  ODEVparams p{};
  // The old pair supplies only its attribute set; label and file both come from the text.
  p.makeStimRefNum = {nullptr, old, text};
  Send('Omks', &p);
  const SInt32 made = p.makeStimRefNum.refNum;
  EXPECT_NE(made, old);
  EXPECT_EQ(PairAt(made).attribs, PairAt(old).attribs);
  EXPECT_STREQ(Sound_String(StimOf(made).Label), "two");
  EXPECT_STREQ(Sound_String(StimOf(made).filename), "b.aiff");

  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "three", 0);
  p.newStimOldAttribs = {old, content};
  // Unlike 'Omks', this takes just a new label from the list and keeps the old pair's file as well
  // as its set.
  Send('Onsa', &p);
  const SInt32 fresh = p.newStimOldAttribs.refNum;
  EXPECT_EQ(PairAt(fresh).attribs, PairAt(old).attribs);
  EXPECT_STREQ(Sound_String(StimOf(fresh).Label), "three");
  EXPECT_STREQ(Sound_String(StimOf(fresh).filename), "a.aiff");
  // The list still holds "three", so it now has two entries and breaks the rule of one stimulus to
  // an event.
  AddToZYMList(content, "four", 0);
  // The earlier call wrote its result over the reference number, so the old pair has to be named
  // again.
  p.newStimOldAttribs = {old, content};
  EXPECT_FALSE(Completes([&] { Send('Onsa', &p); }));
  EXPECT_EQ(LastText(), "SoundLabel event type takes only one stimulus. {SND14}");
  // The list belongs to the test and is freed only after the last call that reads it.
  KillList(content);
}

// A compiled file's events may name pairs the device never made.
TEST_F(SoundPairs, EveryEntryReportsAPairItNeverMade) {
  // One real pair exists, so 5 lies past the end of a list that isn't empty.
  Alloc("one", "a.aiff");
  const SInt32 missing = 5;
  char buffer[kStimStringSize] = "";
  SInt32 duration = 100;
  // Each entry builds its own parameters inside the lambda, while buffer and duration are captured
  // by reference and must outlive the loop. 'Onsa' gets a null content list and still has to give
  // the same message, so the pair must be checked before the list is used.
  const std::vector<std::pair<const char*, std::function<void()>>> entries = {
      {"Olod", [&] { ODEVparams p{}; p.load = {missing, &duration}; Send('Olod', &p); }},
      {"Ould", [&] { ODEVparams p{}; p.unload = {missing}; Send('Ould', &p); }},
      {"Ospl", [&] { ODEVparams p{}; p.splitStimRefNum = {missing, buffer, nullptr}; Send('Ospl', &p); }},
      {"Omks", [&] { char t[] = "x|a.aiff"; ODEVparams p{}; p.makeStimRefNum = {nullptr, missing, t}; Send('Omks', &p); }},
      {"Onsa", [&] { ODEVparams p{}; p.newStimOldAttribs = {missing, nullptr}; Send('Onsa', &p); }},
      {"Oply", [&] { Play(missing); }},
      {"Oclr", [&] { Clear(missing); }},
      {"negative", [&] { Play(-1); }},
  };
  for (const auto& [name, entry] : entries) {
    SCOPED_TRACE(name);
    messages.clear();
    EXPECT_FALSE(Completes(entry));
    ASSERT_EQ(messages.count(), 1u);
    // The number in the text is the one passed in. The negative row shows that the check covers
    // both ends of the range.
    EXPECT_EQ(messages.last().text, std::string("Sound stimulus ") + (std::string(name) == "negative" ? "-1" : "5") +
                                        " not found {SND98}");
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL);
  }
}

}  // namespace
