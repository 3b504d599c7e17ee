// Every onset the builder writes is read by the run-time's onset reader
// into the same offset, anchor and event as the builder's own reader.
#include <cstring>

#include "builder_core/codecs/TimingCodecs.h"
#include "runtime/trials/TrialTestSupport.h"

namespace {

struct RoundTripTest : TrialTest {
  // Events 1 "Fixation", 2 "Ending", 3 "Start of Day", 4 "C".
  void OpenTrial() {
    Open({"Trial::\r Events: ^Fixation ^Ending ^SD ^C\r", "Fixation::\r Onset: start\r", "Ending::\r Onset: none\r",
          "SD::\r Name: Start of Day\r Onset: none\r", "C::\r Onset: none\r"});
    ASSERT_TRUE(Build(1)) << Texts().back();
    tr = 0;
  }
};

TEST_F(RoundTripTest, WrittenOnsetsReadTheSameInTheRunTime) {
  OpenTrial();
  struct Case {
    SInt32 start;
    const char* relTo;
    short fromStart;
    SInt16 event;  // as the run-time numbers it
  };
  const Case cases[] = {
      {0, "", 1, 0},
      {250, "Fixation", 1, 1},
      {-30, "Fixation", 0, 1},
      {100, "Ending", 0, 2},
      {40, "Start of Day", 1, 3},
  };
  for (const Case& c : cases) {
    EntryRef* onset = LocateAttrib(trial_test::Locate("C"), "Onset");
    ASSERT_NE(onset, nullptr);
    WriteOnsetString(0, onset, c.start, c.relTo, c.fromStart, nullptr);
    const char* written = GetATokWithInfoAndVersions(onset, 0, nullptr, nullptr);
    ASSERT_NE(written, nullptr);
    char text[256];
    std::strcpy(text, written);

    event_dependency_list dep{};
    messages.clear();
    ASSERT_EQ(parse_onset_ref(4, text, &dep), 1) << text;
    EXPECT_EQ(messages.count(), 0u) << text;
    EXPECT_EQ(dep.reference, c.event) << text;
    EXPECT_EQ(dep.delay, c.start) << text;
    const short anchor = c.relTo[0] ? c.fromStart : 0;
    EXPECT_EQ(dep.dependency_type, anchor ? kAfterStart : kAfterEnd) << text;

    SInt32 start = 0;
    char ref[256];
    short fromStart = 0;
    EXPECT_EQ(ReadOnsetString(text, &start, ref, &fromStart), 1);
    EXPECT_EQ(start, c.start) << text;
    EXPECT_STREQ(ref, c.relTo[0] ? c.relTo : "START") << text;
    EXPECT_EQ(fromStart, anchor) << text;
  }
}

}  // namespace
