// What the builder holds goes back: after a run's builds with every cache
// on, its reset leaves no source chain, marker or value array taken; a
// build stopped by a script error keeps none of its events.
#include "OriginalTestSupport.h"
#include "script/values/ValuePools.h"

namespace {

struct OriginalReleaseTest : OriginalTest {
  struct Counts {
    SInt32 chains, markers, values;
    bool operator==(const Counts&) const = default;
  };
  static Counts Now() { return {infoAllocCount, markAllocCount, tvAlloc}; }
  // The devices connect with the builder's defaults source, which the
  // module keeps until it is deinitialised: connect them before counting.
  static void ConnectOutputs() {
    ASSERT_EQ(ODEVNameToRef("Text"), 0);
    ASSERT_EQ(ODEVNameToRef("Tone"), 1);
  }
};

TEST_F(OriginalReleaseTest, AResetGivesBackEverythingTheBuildsTook) {
  for (const bool revised : {false, true}) {
    const std::string exp = std::string("Exp:: ^B1 ^B2\r BlockMode: TRUE\r Optimize: TRUE\r Format: ") +
                            (revised ? "EventList" : "Original") + "\r";
    const std::string b1 = std::string("B1:: ") + (revised ? "^Ev ^Ev ^Other" : "S1.* S2.* S1.*") + "\r TrialCount: 2\r";
    const std::string b2 = std::string("B2:: ") + (revised ? "^Other" : "S2.*") + "\r TrialCount: 1\r";
    Open({exp.c_str(), b1.c_str(), b2.c_str(), "Ev:: S1.* S2.*\r", "Other:: S2.*\r Tag: o\r", "S1:: a\r Tag: t\r",
          "S2:: b\r Duration: 300\r"});
    Hold();
    ConnectOutputs();
    const Counts before = Now();
    ASSERT_TRUE(Prepare()) << revised;
    for (SInt16 n = 1; n <= 6; ++n) EXPECT_EQ(Build(n), 1) << revised << " " << n;
    EXPECT_GT(original::trialPatterns->count, 0) << revised;
    EXPECT_GT(original::eventPatterns->count, 0) << revised;
    Release();
    EXPECT_EQ(Now(), before) << revised;
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalReleaseTest, AScriptErrorInTheEventActionsGoesOnOrCancelsTheWholeTrial) {
  // No caching: a cached event of the cancelled trial would rightly stay.
  Open({"Exp:: S1.* S2.*\r Format: Original\r", "S1:: a\r", "S2:: b\r EventActions: ^States ^List\r",
        "States:: START\r", "START::\r", "List:: QuitTrial\r", "QuitTrial::\r"});
  ASSERT_TRUE(Prepare());
  ConnectOutputs();
  const Counts before = Now();
  const SInt16 events = Experiment.Events->count;
  const SInt16 depth = CancelDepth();

  // Cancel unwinds the build: none of the trial's events stay.
  static short answer = 0;
  MsgPrintHook saved = MsgPrintStartHook;
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = answer;
    return 1;
  };
  answer = MSG_CANCEL;
  EXPECT_EQ(Build(1), 0);
  EXPECT_EQ(CancelDepth(), depth);
  EXPECT_EQ(Experiment.Events->count, events);
  EXPECT_EQ(Now(), before);

  // OK goes on without the broken actions.
  answer = MSG_OK;
  TrialType t{};
  EXPECT_EQ(Build(1, &t), 1);
  MsgPrintStartHook = saved;
  EXPECT_EQ(t.FirstEvent, events);
  EXPECT_EQ(RecOf(t, 2).ActionArrayIndex, -1);
  Release();
  EXPECT_EQ(Now(), before);
}

}  // namespace
