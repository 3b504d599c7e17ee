// The timing model read from a trial type's script: starts through onset
// links, loops, unscheduled and omitted events, unplaced icons, the trial
// end, and the view's zoom, scroll bar and time step.
#include "builder_layout/trial/TrialTiming.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TrialFixture.h"
#include "builder_layout/trial/TrialEvents.h"
#include "foundations/memory/MemoryLayer.h"

namespace {

using Events = std::vector<std::pair<std::string, edit_test::Strings>>;

// A start is the linked event's start or end plus the offset. In the second case A starts at 250
// and ends at 650, so B starts at 750. In the third, A ends at 350 and B, with no onset, runs from
// there to 550, where C begins.
TEST_F(TrialTest, StartsFollowOnsetLinks) {
  struct Case {
    const char* what;
    Events events;
    const char* event;
    SInt32 start;
  } cases[] = {
      {"from the start of A",
       {{"A", {"EventType: Text", "Onset: 250 after end of START", "Duration: 400"}},
        {"B", {"EventType: Text", "Onset: 100 after start of A", "Duration: 100"}}},
       "B", 350},
      {"from the end of A",
       {{"A", {"EventType: Text", "Onset: 250 after end of START", "Duration: 400"}},
        {"B", {"EventType: Text", "Onset: 100 after end of A", "Duration: 100"}}},
       "B", 750},
      {"no onset follows the previous end",
       {{"A", {"EventType: Text", "Onset: 50 after end of START", "Duration: 300"}},
        {"B", {"EventType: Text", "Duration: 200"}},
        {"C", {"EventType: Text", "Duration: 10"}}},
       "C", 550},
      {"an onset naming no event of the trial counts from the start",
       {{"A", {"EventType: Text", "Onset: 40 after end of Missing", "Duration: 300"}}},
       "A", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTrial(c.events);
    ASSERT_NE(Open(), nullptr);
    const short i = Index(c.event);
    ASSERT_GE(i, 0);
    EXPECT_EQ(GetEvtStart(Win(), i), c.start);
    // Each case opens a trial window of its own, so it is closed here before the next case sets up
    // another script.
    TrialClose(GetRefWindow(Ref(trial), kTrialWindowCode, 0));
  }
}

TEST_F(TrialTest, UnscheduledAndLoopedEventsSitTwelvePixelsIn) {
  OpenTrial({{"N", {"EventType: Text", "Onset: NONE", "Duration: 100"}},
             {"P", {"EventType: Text", "Onset: 30 after start of Q", "Duration: 100"}},
             {"Q", {"EventType: Text", "Onset: 20 after start of P", "Duration: 100"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  // The view is set by hand so that the scale is known: 2000 ms over 300 px makes 12 px worth 12 *
  // 2000 / 300 = 80 ms. The links are resolved again afterwards, because a start given in pixels
  // depends on that scale.
  t->start_time = 0;
  t->end_time = t->view_time = 2000;
  t->time_width = 300;
  SetAllLinkReferences(t);
  EXPECT_EQ(GetEvtStart(t, Index("N")), 80) << "12 px of 2000 ms over 300 px";
  // P is reached first and cut: it starts at its offset plus 12 px, Q from it.
  EXPECT_TRUE(t->event[Index("P")].unscheduled);
  // Only the event where the loop is cut is marked. Q keeps its link to P, so its start is P's 110
  // plus its own 20, which is 130.
  EXPECT_FALSE(t->event[Index("Q")].unscheduled);
  EXPECT_EQ(GetEvtStart(t, Index("P")), 30 + 80);
  EXPECT_EQ(GetEvtStart(t, Index("Q")), 30 + 80 + 20);
}

TEST_F(TrialTest, OmittedEventsAreNotShownButKeepTheirPlace) {
  OpenTrial({{"A", {"EventType: Text", "Onset: OMIT", "Duration: 100"}},
             {"B", {"EventType: Text", "Onset: 10 after end of START", "Duration: 100"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  // The shown events fill the front of the array and count covers just those, while real_count
  // takes in the omitted one. A loop that runs up to count therefore passes A by, though its
  // record is still there at index 1.
  EXPECT_EQ(t->count, 1);
  EXPECT_EQ(t->real_count, 2);
  EXPECT_STREQ(t->event[0].e.name, "B");
  EXPECT_EQ(t->event[0].place, 1);
  EXPECT_EQ(t->event[1].place, 0) << "the omitted event moves behind with its token position";
}

TEST_F(TrialTest, UnplacedEventsLineUpBelowThePlacedOnes) {
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text"}}, {"C", {"EventType: Text"}},
             {"D", {"EventType: Text"}}});
  // A has a place; the others none.
  EntryRef* mirror = Ref("BuilderData>>A");
  ASSERT_NE(mirror, nullptr);
  // The position holds the horizontal value first, then the vertical. It has to be in the script
  // before the window opens, since opening works out the missing places: 37 px further down for
  // each event, so 100 is followed by 137, 174 and 211.
  EntryRef* pos = AddAttribType(mirror, "T_Position", 1);
  char h[] = "5", v[] = "100";
  AddATok(pos, -1, 0, h);
  AddATok(pos, -1, 0, v);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Values("BuilderData>>B>>T_Position"), (edit_test::Strings{"5", "137"}));
  EXPECT_EQ(Values("BuilderData>>C>>T_Position"), (edit_test::Strings{"5", "174"}));
  EXPECT_EQ(Values("BuilderData>>D>>T_Position"), (edit_test::Strings{"5", "211"}));
}

TEST_F(TrialTest, TrialEndTiesDurationsAndFillsTrialEndEvents) {
  // A and B start together and end on the same key: both show the smaller.
  OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: Keyboard", "\t\"Keyboard\": a"}},
             {"B", {"EventType: Text", "Onset: 100 after end of START", "Duration: Keyboard", "\t\"Keyboard\": a"}},
             {"C", {"EventType: Text", "Onset: 0 after end of START", "Duration: Trial_End"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  const short a = Index("A"), b = Index("B"), c = Index("C");
  // The durations and their type are put straight into the table, so the tie and the trial end
  // come from FigureTrialEndTime alone. With 300 taken for both, the trial ends at 100 + 300 =
  // 400, and C, which starts at 0, lasts all 400.
  t->event[a].e.duration = 700;
  t->event[b].e.duration = 300;
  t->event[a].e.durationType = t->event[b].e.durationType = d_input_mask;
  FigureTrialEndTime(t);
  EXPECT_EQ(t->event[a].e.duration, 300);
  EXPECT_EQ(t->event[b].e.duration, 300);
  EXPECT_EQ(t->trial_end, 400);
  EXPECT_EQ(t->event[c].e.duration, 400) << "trial end less its start";
}

// A tie needs the same start and the same input list: equal in number, device and key, with the
// key's case ignored. All three events start at 100 here, so the lists alone decide.
TEST_F(TrialTest, OnlyTheSameInputConditionsTieDurations) {
  OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START"}},
             {"B", {"EventType: Text", "Onset: 100 after end of START"}},
             {"C", {"EventType: Text", "Onset: 0 after start of A"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  // Replaces an event's input list and sets its duration. The old list is freed before its pointer
  // is overwritten. Each mask is a Pascal string, with its length in byte 0 and the text from byte
  // 1.
  auto Give = [&](short i, std::vector<std::pair<short, std::string>> conds, SInt32 duration) {
    SBEventData& e = t->event[i].e;
    FreeDurationInputs(e.durInputList, e.durListCount);
    // The codec frees the list through the memory layer.
    const SInt32 bytes = static_cast<SInt32>(conds.size() * sizeof(InDevMaskListRec));
    e.durInputList = reinterpret_cast<InDevMaskListRec*>(Malloc(bytes));
    // The block is cleared first, so whatever the loop below does not fill in is zero and not
    // left-over memory.
    std::memset(e.durInputList, 0, static_cast<size_t>(bytes));
    e.durListCount = static_cast<short>(conds.size());
    for (size_t k = 0; k < conds.size(); k++) {
      e.durInputList[k].dev = conds[k].first;
      e.durInputList[k].mask[0] = static_cast<unsigned char>(conds[k].second.size());
      std::memcpy(e.durInputList[k].mask + 1, conds[k].second.data(), conds[k].second.size());
    }
    e.durationType = d_input_mask;
    e.duration = duration;
  };
  const short a = Index("A"), b = Index("B"), c = Index("C");
  struct Case {
    const char* what;
    std::vector<std::pair<short, std::string>> bConds;
    SInt32 wantA;
  } cases[] = {
      {"the same key, any case", {{0, "A"}}, 300},
      {"another key", {{0, "b"}}, 700},
      {"another device", {{1, "a"}}, 700},
      {"one condition more", {{0, "a"}, {1, "x"}}, 700},
  };
  for (const Case& k : cases) {
    // All three events are set again in each case, because FigureTrialEndTime writes the tied
    // value over the durations. After the first case A holds 300 and would no longer stand for an
    // untied 700.
    Give(a, {{0, "a"}}, 700);
    Give(b, k.bConds, 300);
    Give(c, {{0, "a"}}, 900);
    SetAllLinkReferences(t);
    FigureTrialEndTime(t);
    EXPECT_EQ(t->event[a].e.duration, k.wantA) << k.what;
    // C starts at A's start: it ties with A whatever B does.
    EXPECT_EQ(t->event[c].e.duration, std::min<SInt32>(k.wantA, 700)) << k.what;
  }
}

TEST_F(TrialTest, NoEventsGiveATrialEndOfZeroAndAWholeTrialOfFive) {
  OpenTrial({});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  EXPECT_EQ(t->trial_end, 0);
  ZoomTimeline(t->wind, -1);
  EXPECT_EQ(t->start_time, 0);
  EXPECT_EQ(t->end_time, 5);
}

TEST_F(TrialTest, ZoomKeepsItsLimits) {
  OpenTrial({});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  // Zooming out doubles the view about its middle and moves it right if it would begin below 0:
  // 1000..1800 becomes 600..2200, and 0..800 becomes 0..1600. Zooming in halves it and keeps the
  // start: 100..300 becomes 100..200. The view stays between 5 and 1000000 ms long.
  struct Case {
    SInt32 start, end;
    short zoomIn;
    SInt32 wantStart, wantEnd;
  } cases[] = {
      {0, 5, 1, 0, 5}, {0, 800, 0, 0, 1600}, {1000, 1800, 0, 600, 2200}, {100, 300, 1, 100, 200},
      {0, 900000, 0, 0, 1000000},
  };
  for (const Case& c : cases) {
    // The three fields describe one view, so they are set together: view_time must equal end_time
    // less start_time, and the last check wants the same of the result.
    t->start_time = c.start;
    t->end_time = c.end;
    t->view_time = c.end - c.start;
    ZoomTimeline(t->wind, c.zoomIn);
    EXPECT_EQ(t->start_time, c.wantStart) << c.start << ".." << c.end;
    EXPECT_EQ(t->end_time, c.wantEnd) << c.start << ".." << c.end;
    EXPECT_EQ(t->view_time, c.wantEnd - c.wantStart);
  }
}

TEST(TrialTimeStep, DraggedTimesSnapToTheStepHalfRoundingDown) {
  // The options are shared by the whole program, so the step is saved here and put back at the
  // end.
  const short saved = options.tempTimeStep;
  options.tempTimeStep = 50;
  EXPECT_EQ(SnapToTimeStep(124), 100);
  EXPECT_EQ(SnapToTimeStep(126), 150);
  EXPECT_EQ(SnapToTimeStep(125), 100);
  EXPECT_EQ(SnapToTimeStep(150), 150);
  EXPECT_EQ(SnapToTimeStep(-20), 0);
  options.tempTimeStep = 0;
  EXPECT_EQ(SnapToTimeStep(123), 123) << "no step";
  options.tempTimeStep = saved;
}

TEST_F(TrialTest, FarTimesClampPixelsAndTheScrollBarRange) {
  // Onset and duration add up to 4000000000, more than a signed 32-bit time can hold. The 5 ms
  // view then puts the start far beyond the 16-bit range of Rect fields and control values, so
  // both must stop at 32767.
  OpenTrial({{"A", {"EventType: Text", "Onset: 2000000000 after end of START", "Duration: 2000000000"}}});
  ASSERT_NE(Open(), nullptr);
  TrialWindow* t = Win();
  t->start_time = 0;
  t->end_time = t->view_time = 5;
  ResetHScroll(t);
  EXPECT_EQ(GetControlMaximum(t->hscroll), 32767) << "clamped, never wrapped";
  EXPECT_GE(GetControlValue(t->hscroll), 0);
  Rect inbox{0, 0, 100, 300}, bar{};
  GetTimelineBox(t, 0, &inbox, &bar, nullptr, 0);
  EXPECT_EQ(bar.left, 32767);
  EXPECT_EQ(bar.right, 32767);
}

TEST_F(TrialTest, TheEventMenuTakesNamesLiterally) {
  // The name is made of characters that AppendMenu takes as item codes. The semicolon alone would
  // split it into two items, so the count of 2 for two events shows that none of them was acted
  // on.
  OpenTrial({{"A", {"EventType: Text", "EventName: \"(x;y/z<B!\""}}, {"B", {"EventType: Text"}}});
  ASSERT_NE(Open(), nullptr);
  MenuHandle menu = Win()->evtMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMenuItems(menu), 2);
  Str255 text;
  GetMenuItemText(menu, 1, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "(x;y/z<B!");
}

}  // namespace
