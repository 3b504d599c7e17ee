// The writes of a trial type's events, read back from the script: onset and
// duration forms, renaming the trial type, pasting, deleting and
// re-enabling events, the trial-end warning and the position read.
#include "builder_layout/trial/TrialEvents.h"

#include <gtest/gtest.h>
#include <strings.h>

#include "TrialFixture.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_factors/grid/TableConnect.h"
#include "builder_layout/trial/TrialObjects.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "builder_layout/trial/TrialTiming.h"
#include "script/values/AttribLocation.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

const Events kTwo = {{"A", {"EventType: Text", "Onset: 250 after end of START", "Duration: 400"}},
                     {"B", {"EventType: Text", "Onset: 10 after end of START", "Duration: 100"}}};

TEST_F(TrialTest, OnsetsAreWrittenInTheFormsTheBuildersRead) {
  OpenTrial(kTwo);
  ASSERT_NE(Open(), nullptr);
  struct Case {
    // linkStartRef counts the events from 1, with 0 for no event: 1 is written as A, the first one
    // listed, while the rows with 0 give START or NONE.
    short linkStartRef, curLinkStart;
    SInt32 start;
    const char* text;
  } cases[] = {
      {1, sr_StartOf, 100, "100 after start of A"},
      {1, sr_EndOf, 100, "100 after end of A"},
      {0, sr_Start, 250, "250 after end of START"},
      {0, sr_None, 0, "NONE"},
  };
  for (const Case& c : cases) {
    TrialWindow* t = Win();
    const short b = Index("B");
    t->event[b].linkStartRef = c.linkStartRef;
    t->event[b].curLinkStart = c.curLinkStart;
    t->event[b].e.start = c.start;
    UpdateStartInEntry(t, b, 1);
    EXPECT_EQ(Values("B>>Onset"), Strings{c.text});
  }
}

TEST_F(TrialTest, DurationsAreWrittenInTheFormsTheBuildersRead) {
  OpenTrial(kTwo);
  ASSERT_NE(Open(), nullptr);
  struct Case {
    short type;
    const char* text;
  } cases[] = {
      {d_msecs, "400"}, {d_trial_end, "Trial_End"}, {d_self_terminate, "Self_Terminate"},
      {d_sched_end, "Sched_End"}, {d_input_mask, "Never"},
  };
  for (const Case& c : cases) {
    TrialWindow* t = Win();
    const short a = Index("A");
    t->event[a].e.durationType = c.type;
    // The 400 is set in each round but shows only in the d_msecs text; the other kinds write a
    // keyword alone.
    t->event[a].e.duration = 400;
    // The input list is freed first, then its pointer and count are cleared together, so that the
    // write finds an empty list and not freed memory. With no inputs, d_input_mask is written as
    // Never.
    FreeDurationInputs(t->event[a].e.durInputList, t->event[a].e.durListCount);
    t->event[a].e.durInputList = nullptr;
    t->event[a].e.durListCount = 0;
    UpdateDurationInEntry(t, a, 1);
    // The run-time reads its keywords in any case.
    const Strings got = Values("A>>Duration");
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(strcasecmp(got[0].c_str(), c.text), 0) << got[0] << " for " << c.text;
  }
}

TEST_F(TrialTest, RenamingATrialTypeRenamesPositionsOwnersAndItsCells) {
  // The name holds a blank and so has two spellings: quoted in the script, and with an underscore
  // in My_Trial_Position. The table also has a cell named like the trial type, which has to follow
  // the rename.
  OpenTrial({{"E", {"EventType: Text"}}, {"F", {"EventType: Text"}}},
            {}, "My Trial", {"FactorTable: x", "CrossingValues: x", "\t\"My Trial\":> 1"});
  ASSERT_NE(Open(), nullptr);  // places both events under the old name
  ASSERT_NE(Ref("BuilderData>>E>>My_Trial_Position"), nullptr);
  ASSERT_NE(Ref("My Trial>>CrossingValues>>My Trial"), nullptr);
  TrialClose(GetRefWindow(Ref("My Trial"), kTrialWindowCode, 0));
  char oldName[] = "My Trial", newName[] = "Your Trial";
  RenameTrial(Ref("My Trial"), oldName, newName);
  EXPECT_EQ(Values("Exp>>TrialTypes"), Strings{"Your Trial"});
  for (const char* e : {"E", "F"}) {
    EXPECT_EQ(Ref(std::string("BuilderData>>") + e + ">>My_Trial_Position"), nullptr);
    EXPECT_NE(Ref(std::string("BuilderData>>") + e + ">>Your_Trial_Position"), nullptr) << e;
    EXPECT_EQ(Values(std::string("BuilderData>>") + e + ">>Links"), Strings{"Your Trial"});
  }
  EXPECT_NE(Ref("Your Trial>>CrossingValues>>Your Trial"), nullptr);
  EXPECT_EQ(Ref("Your Trial>>CrossingValues>>My Trial"), nullptr);
}

TEST_F(TrialTest, RemovingFromOneOwnerKeepsTheOthers) {
  // X and T stand in Blk with weights 2 and 3, so the weight left after the removal tells which
  // token went.
  OpenTrial({{"A", {"EventType: Text"}}},
            {"Blk::", "\tTrialTypes: X T", "\t\tWeights:> 2 3", "X:: x"});
  EntryRef* links = Ref("BuilderData>>T>>Links");
  // OpenTrial records Exp as the only owner in Links, so Blk is added here to give T its second
  // one before the removal.
  char blk[] = "Blk";
  AddATok(links, -1, 0, blk);
  RemoveTrial(Ref("T"), Ref("Blk"));
  EXPECT_EQ(Values("Blk>>TrialTypes"), Strings{"X"});
  EXPECT_EQ(Values("Blk>>TrialTypes>>Weights"), Strings{"2"}) << "its weight goes with it";
  EXPECT_EQ(Values("Exp>>TrialTypes"), Strings{"T"});
  EXPECT_EQ(Values("BuilderData>>T>>Links"), Strings{"Exp"});
}

TEST_F(TrialTest, ConnectingTakesEventsAndFactorsOfATableThroughItsSetDialog) {
  OpenTrial({{"A", {"EventType: Text"}}}, {"E2::", "\tEventType: Text", "F:: x"}, "T", {"FactorTable: x"});
  char event[] = "Event", factor[] = "Factor", other[] = "Block";
  // The results differ by case: 1 when the event is appended, -2 when the factor goes to the set
  // dialog, -1 for the kind Block.
  EXPECT_EQ(ConnectToTrial(Ref("T"), Ref("E2"), event), 1);
  EXPECT_EQ(Values("T>>Events"), (Strings{"A", "E2"}));
  LaterSteps later;
  bool asked = false;
  // The step is queued before the call that needs it: ConnectToTrial does not return while its
  // dialog waits, so the Cancel click has to come during that wait. If the step never ran, asked
  // would stay false.
  later.At(TickCount() + 20, [&] {
    DialogPtr dial = GetDialogFromWindow(FrontWindow());
    asked = GetDialogPopupRec(dial) != nullptr;
    input->Click(ItemCentre(dial, tc_Cancel), 0, TickCount() + 2);
  });
  EXPECT_EQ(ConnectToTrial(Ref("T"), Ref("F"), factor), -2) << "a table template takes factors through its set dialog";
  EXPECT_TRUE(asked);
  EXPECT_EQ(ConnectToTrial(Ref("T"), Ref("F"), other), -1);
  EXPECT_EQ(Ref("T>>Factors"), nullptr) << "cancelled";
}

TEST_F(TrialTest, PositionNamesAreNeverCut) {
  const std::string longName(300, 'n');
  // Blank and comma each become one underscore, so the 300 letters and " a,b" give the 300
  // letters, _a_b and _Position.
  const std::string pos = MakePosName((longName + " a,b").c_str());
  EXPECT_EQ(pos, longName + "_a_b_Position");
}

TEST_F(TrialTest, PastingThreeAppendsThreeAndOneUndoTakesThemBack) {
  OpenTrial({{"A", {"EventType: Text", "Duration: 100"}}, {"B", {"EventType: Text", "Duration: 200"}},
             {"C", {"EventType: Text", "Duration: 300"}}});
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  Select({"A", "B", "C"});
  CopySelectedEvents(w);
  const std::string before = Saved();
  TrialEdit(w, edit_Paste, 0);
  const Strings events = Values("T>>Events");
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(Strings(events.begin(), events.begin() + 3), (Strings{"A", "B", "C"}));
  // The names of the pasted events are not fixed here, so they are taken from places 3 to 5 of the
  // list, and each is checked for a position of its own in T.
  for (size_t i = 3; i < 6; i++) EXPECT_NE(Ref("BuilderData>>" + events[i] + ">>T_Position"), nullptr) << events[i];
  ASSERT_EQ(CanScriptUndo(w, nullptr), 1);
  TrialEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), before);
}

TEST_F(TrialTest, DeletingPlacesOneAndTwoRemovesTokenOneTwice) {
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text"}}, {"C", {"EventType: Text"}},
             {"D", {"EventType: Text"}}});
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  // B and C stand at places 1 and 2, counted from 0. Once B is gone C is at 1 and D at 2, so
  // removing 1 and then 2 would leave A and C.
  Select({"B", "C"});
  const std::string before = Saved();
  TrialEdit(w, edit_Clear, 0);
  EXPECT_EQ(Values("T>>Events"), (Strings{"A", "D"}));
  EXPECT_EQ(Values("BuilderData>>B>>Links"), Strings{});
  TrialEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), before);
}

TEST_F(TrialTest, AnEventAlreadyListedIsReenabledNotAddedAgain) {
  // A and X both start with the onset OMIT, so what separates them is that T lists A and not X.
  OpenTrial({{"A", {"EventType: Text", "Onset: OMIT"}}, {"B", {"EventType: Text"}}},
            {"X::", "\tEventType: Text", "\tOnset: OMIT"});
  EXPECT_EQ(CheckEventAlreadyHere(Ref("T"), Ref("A"), nullptr), 1);
  EXPECT_EQ(Values("A>>Onset"), Strings{});
  EXPECT_EQ(Values("T>>Events"), (Strings{"A", "B"}));
  EXPECT_EQ(CheckEventAlreadyHere(Ref("T"), Ref("X"), nullptr), 0);
  EXPECT_EQ(Values("X>>Onset"), Strings{"OMIT"}) << "not listed: left alone";
}

TEST_F(TrialTest, FollowingAnEventThatLastsToTheTrialEndWarnsOnce) {
  OpenTrial({{"A", {"EventType: Text", "Duration: Trial_End"}},
             {"B", {"EventType: Text", "Onset: 0 after end of A", "Duration: 100"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  // The second call meets the same link again; the count below runs over everything in seen() and
  // still has to come to one.
  SetAllLinkReferences(t);
  SetAllLinkReferences(t);
  int warnings = 0;
  for (auto& m : seen()) warnings += m.text.find("\"B\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(TrialTest, APositionWrittenLaterIsNoticed) {
  OpenTrial({{"A", {"EventType: Text"}}});
  SBEventData evt{};
  Point pt{};
  // Starts at 1, so the 0 expected after the first read must have been written by GetEventPos.
  short inited = 1;
  VersionMarker* vm = nullptr;
  GetEventPos("T_Position", Ref("A"), &pt, &inited, &vm);
  EXPECT_EQ(inited, 0);
  ASSERT_TRUE(SameVersions(vm));
  // The marker is compared just before this write and just after it, so the difference comes from
  // the write. 7 is the horizontal place and 9 the vertical, as the second read confirms.
  LinkEventToTrial(Ref("A"), Ref("T"), 7, 9, 1);
  EXPECT_FALSE(SameVersions(vm)) << "the read recorded the event's builder data";
  ReleaseVersionMarkers(&vm);
  GetEventPos("T_Position", Ref("A"), &pt, &inited, nullptr);
  EXPECT_EQ(inited, 1);
  EXPECT_EQ(pt.h, 7);
  EXPECT_EQ(pt.v, 9);
  (void)evt;
}

}  // namespace
