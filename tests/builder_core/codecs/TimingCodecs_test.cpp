// The onset, duration and access-type texts: reading and writing each form,
// the input conditions of a duration, the texts shown for a duration, and
// the pop-up menus.
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/edit/editing/EditFixture.h"
#include "script/values/AttribLocation.h"

namespace {

using edit_test::Strings;

// Checks the texts for onsets, durations and access types, mostly by writing a value into a small
// script, comparing the stored tokens and reading the value back through the matching reader.
// Several tests run a table of cases and stream the case's own text or code into the failure
// message. The fixture installs an input device catalogue with one entry before each test, because
// the conditions of a duration are resolved to an index into it. Texts for display come back as
// Pascal strings and are converted before they are compared.
class CodecTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // One input device type, so that conditions can name it.
    static InDevRec keys{};
    // The record is static because sbIdevs is left pointing at it when SetUp returns.
    std::strcpy(keys.name, "Keyboard");
    // The catalogue is never freed; one read by an earlier test gives way.
    if (sbIdevs && sbIdevs != &keys) Free(sbIdevs);
    // From the second test on the pointer may already be &keys. The condition above skips the Free
    // then, since static storage must not be freed.
    sbIdevs = &keys;
    // Pointer and count must agree: index 0 is the one valid entry, and it is the value the tests
    // expect for Keyboard in inputs[].dev.
    sbIdevCount = 1;
  }
  // The first byte holds the length, read as unsigned so that 128 to 255 do not turn negative. The
  // bytes 3, 'a', 'b', 'c' give "abc".
  static std::string Pascal(const char* text) { return std::string(text + 1, static_cast<unsigned char>(text[0])); }
};

// The reader fills an offset, an event name and a flag that is 1 for after start and 0 for after
// end. The texts omit and "" both return 0 with an empty name, and differ in the offset: -1
// against 0.
TEST_F(CodecTest, OnsetTextsRead) {
  struct Case {
    const char* text;
    SInt32 start;
    const char* ref;
    short fromStart;
    short result;
  };
  // Missing parts have defaults: "x" alone reads as offset 0 after the end of x. A bare keyword is
  // given back in capitals, so start becomes START and none becomes NONE.
  const Case cases[] = {
      {"0 after end of START", 0, "START", 0, 1},
      {"250 after start of Fixation", 250, "Fixation", 1, 1},
      {"100 after end of \"Target Name\"", 100, "Target Name", 0, 1},
      {"-20 after start of Cue, \t\r\n", -20, "Cue", 1, 1},
      {"omit", -1, "", 0, 0},
      {"none", 0, "NONE", 0, 1},
      {"start", 0, "START", 0, 1},
      // Keywords are whole words: events named like their beginnings.
      {"0 after end of Ending", 0, "Ending", 0, 1},
      {"0 after start of Start of Day", 0, "Start of Day", 1, 1},
      {"Ending", 0, "Ending", 0, 1},
      {"30 Afterglow", 30, "Afterglow", 0, 1},
      {"Nonesuch", 0, "Nonesuch", 0, 1},
      {"x", 0, "x", 0, 1},
      {"", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    // The reader shortens its text in place, so each literal is copied into a writable buffer
    // first.
    char text[256];
    std::strcpy(text, c.text);
    // No case expects 99, "junk" or 7, so these starting values show that each output is set even
    // when the result is 0.
    SInt32 start = 99;
    char ref[256] = "junk";
    short fromStart = 7;
    EXPECT_EQ(ReadOnsetString(text, &start, ref, &fromStart), c.result) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_STREQ(ref, c.ref) << c.text;
    EXPECT_EQ(fromStart, c.fromStart) << c.text;
  }
  char trailing[] = "500 after end of Cue ,\r";
  SInt32 start = 0;
  char ref[256];
  short fromStart = 0;
  ReadOnsetString(trailing, &start, ref, &fromStart);
  EXPECT_STREQ(trailing, "500 after end of Cue") << "the caller's text loses its trailing separators";

  // An onset longer than a reference fills the reference and no further.
  std::string longer = "0 after end of " + std::string(400, 'n');
  // The text is 15 + 400 = 415 characters plus the terminator added next, far more than the 256
  // bytes a reference may take.
  std::vector<char> text(longer.begin(), longer.end());
  text.push_back(0);
  char guarded[300];
  // The fill makes an overrun visible. A full reference uses indices 0 to 255, 255 characters and
  // the terminator, so index 256 must still hold '#'.
  std::memset(guarded, '#', sizeof guarded);
  EXPECT_EQ(ReadOnsetString(text.data(), &start, guarded, &fromStart), 1);
  EXPECT_EQ(std::strlen(guarded), 255u);
  EXPECT_EQ(guarded[256], '#');
}

// The attribute starts with two tokens, and each write must leave exactly one, so a write replaces
// the whole value.
TEST_F(CodecTest, OnsetsWrittenReadBack) {
  OpenLines({"Ev::", "\tOnset: old more"});
  struct Case {
    SInt32 start;
    const char* relTo;
    short fromStart;
    const char* text;
  };
  // An empty anchor becomes START and forces after end: the first case asks for after start with
  // 1, yet "0 after end of START" is written. The word none drops the offset and the relation, so
  // the 10 and the 1 of the last case leave no trace.
  const Case cases[] = {
      {0, "", 1, "0 after end of START"},
      {250, "Fixation", 1, "250 after start of Fixation"},
      {-40, "Start of Day", 0, "-40 after end of Start of Day"},
      {10, "none", 1, "NONE"},
  };
  for (const Case& c : cases) {
    // With 1 as the first argument the entry is the object and the write goes to its Onset. With
    // 0, as after the loop, the entry is the attribute itself.
    WriteOnsetString(1, Ref("Ev"), c.start, c.relTo, c.fromStart, nullptr);
    ASSERT_EQ(Values("Ev>>Onset"), (Strings{c.text})) << c.relTo;
    char text[256];
    std::strcpy(text, Values("Ev>>Onset")[0].c_str());
    SInt32 start = 0;
    char ref[256];
    short fromStart = 0;
    EXPECT_EQ(ReadOnsetString(text, &start, ref, &fromStart), 1);
    // NONE no longer holds the offset or relation that was passed, so only the successful read can
    // be checked.
    if (std::strcmp(c.text, "NONE") == 0) continue;
    EXPECT_EQ(start, c.start);
    EXPECT_STREQ(ref, c.relTo[0] ? c.relTo : "START");
    EXPECT_EQ(fromStart, c.relTo[0] ? c.fromStart : 0);
  }
  // Written into the attribute itself.
  WriteOnsetString(0, Ref("Ev>>Onset"), 5, "Cue", 0, nullptr);
  EXPECT_EQ(Values("Ev>>Onset"), (Strings{"5 after end of Cue"}));
}

TEST_F(CodecTest, DurationsWithInputConditions) {
  OpenLines({"Ev::", "\tDuration: ^Wait ^Keys", "Wait:: 2000", "\tInputType: TIME", "Keys:: \"a\"",
             "\tInputType: Keyboard", "Plain::", "\tDuration: 750"});
  InDevMaskListRec* inputs = nullptr;
  // Starting at 9 shows that the reader itself sets inherited to 0 when the event has its own
  // duration.
  short inCount = 0, menuID = 0, type = 0, inherited = 9;
  SInt32 maxDur = 0;
  char shown[64];
  ReadEvtDuration(1, Ref("Ev"), shown, &menuID, &type, &inputs, &inCount, nullptr, &maxDur, &inherited, nullptr, 0);
  EXPECT_EQ(type, d_input_mask);
  EXPECT_EQ(menuID, d_input_mask);
  EXPECT_EQ(inherited, 0);
  ASSERT_EQ(inCount, 2);
  // The TIME condition has no index in the catalogue. It is marked -2, and its value of 2000
  // arrives in maxDur.
  EXPECT_EQ(inputs[0].dev, -2);
  EXPECT_EQ(inputs[1].dev, 0) << "the catalogue's Keyboard";
  EXPECT_EQ(maxDur, 2000);
  char text[256];
  // The limit picks the wording: 2000 adds the timeout, while the -1 in the next call stands for
  // no limit.
  WriteDurationToString(text, "", 0, maxDur, menuID, inputs, inCount);
  EXPECT_EQ(Pascal(text), "Input or timeout at 2000 msec");
  WriteDurationToString(text, "", 0, -1, d_input_mask, nullptr, 0);
  EXPECT_EQ(Pascal(text), "Input-terminated");
  WriteDurationToString(text, "Speed", 0, -1, d_factored, nullptr, 0);
  EXPECT_EQ(Pascal(text), "Factored(Speed)");
  // The list filled by the reader belongs to the caller, who gives it back with its count after
  // the last use.
  FreeDurationInputs(inputs, inCount);

  // The condition outputs may be null. A plain time sets maxDur to -1, which also clears the 2000
  // left from the read above.
  EXPECT_EQ(ReadEvtDuration(1, Ref("Plain"), shown, &menuID, &type, nullptr, nullptr, nullptr, &maxDur, nullptr,
                            nullptr, 0),
            750);
  EXPECT_EQ(menuID, d_msecs);
  EXPECT_STREQ(shown, "750");
  EXPECT_EQ(maxDur, -1);
}

// A condition without an input type is named by its entry: that is no
// fault to report, however often the duration is read again.
TEST_F(CodecTest, ConditionNamedByItsEntryReadsQuietly) {
  OpenLines({"Ev::", "\tDuration: ^Keyboard", "Keyboard:: \"a\""});
  for (int pass = 0; pass < 3; ++pass) {
    InDevMaskListRec* inputs = nullptr;
    short inCount = 0, menuID = 0, type = 0;
    ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, &inputs, &inCount, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(inCount, 1);
    EXPECT_EQ(inputs[0].dev, 0) << "the catalogue's Keyboard, by the entry's name";
    FreeDurationInputs(inputs, inCount);
  }
  EXPECT_EQ(Messages(), "");
}

// Scripts hold these words in whatever case their writer chose.
TEST_F(CodecTest, DurationWordsReadInAnyCase) {
  // The word never reads as d_input_mask, the same type that a list of conditions gets.
  const struct {
    const char* word;
    short type;
  } cases[] = {{"TRIAL_END", d_trial_end}, {"trial_end", d_trial_end}, {"SELF_TERMINATE", d_self_terminate},
               {"SCHED_END", d_sched_end}, {"never", d_input_mask}};
  for (const auto& c : cases) {
    OpenLines({"Ev::", std::string("\tDuration: ") + c.word});
    short menuID = 0, type = 0;
    ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(type, c.type) << c.word;
  }
}

TEST_F(CodecTest, DurationCodesWrittenReadBack) {
  OpenLines({"Ev::", "\tDuration: 1 2 3"});
  struct Case {
    short code;
    const char* token;
    SInt32 shown;
    short type;  // as read back
  };
  // The number is returned even where the token is a word: d_trial_end with 1200 stores Trial_End
  // as the value, and the read still gives 1200. A linked code is written as a plain number, so it
  // comes back as d_msecs.
  const Case cases[] = {
      {d_msecs, "300", 300, d_msecs},
      {d_trial_end, "Trial_End", 1200, d_trial_end},
      {d_sched_end, "Sched_End", 1300, d_sched_end},
      {d_self_terminate, "Self_Terminate", 1400, d_self_terminate},
      {d_input_mask, "Never", 1500, d_input_mask},
      {d_linked, "1600", 1600, d_msecs},
  };
  for (const Case& c : cases) {
    WriteEvtDuration(1, Ref("Ev"), c.shown, c.code, nullptr, 0, -1, nullptr, 0);
    EXPECT_EQ(Values("Ev>>Duration"), (Strings{c.token})) << c.code;
    short menuID = 0, type = 0;
    EXPECT_EQ(ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0),
              c.shown)
        << c.code;
    EXPECT_EQ(type, c.type) << c.code;
  }
  // The default without a hierarchy removes the attribute.
  WriteEvtDuration(1, Ref("Ev"), 0, d_default, nullptr, 0, -1, nullptr, 0);
  EXPECT_EQ(Ref("Ev>>Duration"), nullptr);
  short menuID = 0, type = 0;
  // With neither an attribute nor a path to inherit through, the read falls back to 500.
  EXPECT_EQ(ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0),
            500);
  EXPECT_EQ(type, d_msecs);
}

TEST_F(CodecTest, ConditionsAddedAndRemoved) {
  OpenLines({"Ev::", "\tDuration: Never"});
  EntryRef* dur = Ref("Ev>>Duration");
  // 0x8000 does not fit a signed 16-bit short, so the cast turns it into -32768. Lookups and
  // removals must use the same cast to find the condition again.
  AddNewMaskType(dur, static_cast<short>(0x8000), nullptr);
  EXPECT_EQ(CountTokens(dur), 1) << "Never is replaced";
  AddNewMaskType(dur, 0, nullptr);
  EXPECT_EQ(CountTokens(dur), 2);
  EXPECT_NE(GetMaskReference(dur, 0), nullptr);
  EXPECT_NE(GetMaskReference(dur, static_cast<short>(0x8000)), nullptr);
  RemoveMaskReference(dur, static_cast<short>(0x8000));
  EXPECT_EQ(GetMaskReference(dur, static_cast<short>(0x8000)), nullptr);
  RemoveMaskReference(dur, 0);
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"Never"})) << "the last condition leaves Never";

  // A plain time written over conditions replaces them all.
  AddNewMaskType(dur, 0, nullptr);
  AddNewMaskType(dur, static_cast<short>(0x8000), nullptr);
  // The first argument is 0 because dur is the attribute and not the event.
  WriteEvtDuration(0, dur, 900, d_msecs, nullptr, 0, -1, nullptr, 0);
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"900"}));
}

TEST_F(CodecTest, AccessTypesWrittenReadBack) {
  OpenLines({"Block::", "\tTrialTypes: a b"});
  struct Case {
    short code;
    const char* value;
    const char* crossing;  // null: no Crossing sub-attribute
    short shortRead;
  };
  // The cases run in order on one block, and the order matters. The last writes access_Seq over
  // the Crossing left by access_StatSeq and turns it into Always; the second wrote the same code
  // with no Crossing present and made none.
  const Case cases[] = {
      {access_Rand, "Random", nullptr, access_Rand},
      {access_Seq, "Sequential", nullptr, access_Seq},
      {access_RRand, "RRandom", nullptr, access_RRand},
      {access_LeastRand, "Random", "Least", access_Rand},
      {access_IndepRand, "Random", "Indep", access_Rand},
      {access_StatRand, "Random", "Force", access_Rand},
      // Sequential with Force, which is what reads back as code 5.
      {access_StatSeq, "Sequential", "Force", access_Seq},
      {access_Seq, "Sequential", "Always", access_Seq},
  };
  for (const Case& c : cases) {
    WriteAccessType(Ref("Block"), c.code);
    EXPECT_EQ(Values("Block>>Access"), (Strings{c.value})) << c.code;
    if (c.crossing)
      EXPECT_EQ(Values("Block>>Access>>Crossing"), (Strings{c.crossing})) << c.code;
    else
      EXPECT_EQ(Ref("Block>>Access>>Crossing"), nullptr) << c.code;
    EXPECT_EQ(ReadAccessType(Ref("Block"), 0, nullptr), c.code) << c.code;
    // The short read leaves Crossing out of account, so access_LeastRand, stored as Random with
    // Least, comes back as access_Rand.
    EXPECT_EQ(ReadAccessType(Ref("Block"), 1, nullptr), c.shortRead) << c.code;
  }
  VersionMarker* vm = nullptr;
  EXPECT_EQ(ReadAccessType(Ref("Block>>TrialTypes"), 0, &vm), access_Seq) << "no access attribute";
  EXPECT_NE(vm, nullptr);
  ReleaseVersionMarkers(&vm);
}

TEST_F(CodecTest, MenusHoldTheCodesAsItems) {
  MenuHandle full = GetAccessTypeMenu();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(GetAccessTypeMenu(), full) << "loaded once";
  // Codes serve as item numbers, so the item count equals the highest code in the menu. A new code
  // needs its item at the same position.
  EXPECT_EQ(CountMenuItems(full), access_LeastRand);
  ASSERT_NE(GetShortAccessTypeMenu(), nullptr);
  EXPECT_EQ(CountMenuItems(GetShortAccessTypeMenu()), access_RRand);
  char text[256];
  // This call must stay ahead of the durationMenu checks, since nothing else in the test deals
  // with durations.
  WriteDurationToString(text, "", 0, -1, d_sched_end, nullptr, 0);
  EXPECT_EQ(Pascal(text), "Schedule end");
  ASSERT_NE(durationMenu, nullptr);
  EXPECT_EQ(CountMenuItems(durationMenu), d_sched_end);
}

}  // namespace
