// Building factor trials: which block and condition each trial comes from,
// the trial's name, the events' records, the errors that stop a build, the
// records shared between trials, and a run's order under a seed.
#include "FactorBuildSupport.h"
#include "foundations/system/ExpRandom.h"
#include "script/values/ValuePools.h"
#include "trials/factor/design/BlockChoice.h"
#include "trials/factor/design/StimulusReuse.h"

namespace {

using namespace factor;
using factor_build::Allocations;

// Each test opens a script, prepares it, asks for the trial count and builds trials onto IMS, then
// follows the indexes from trial to record to event to see what was compiled. Count normally comes
// between Prepare and Build, and again after a build to learn whether the run goes on. The fake
// output device logs its messages, which shows when a stimulus was allocated and when one was
// reused. Loops that prepare several scripts release the design and empty IMS in each round, so
// that index 0 is the new trial.
struct BuildTrialTest : FactorBuildTest {};

TEST_F(BuildTrialTest, LeafBlocksSupplyTheirTrialsInTurnAndTheRunEnds) {
  Open({"Exp::\r Blocks: A B\r", "A::\r FixedCycles: 3\r ConditionName: A\r Events: E\r",
        "B::\r FixedCycles: 2\r ConditionName: B\r Events: E\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  // Three fixed cycles of A and two of B, with one condition each, make 5 trials.
  ASSERT_EQ(Count(), 5);
  ASSERT_TRUE(Build(5));
  EXPECT_EQ(Conditions(), (std::vector<std::string>{"A", "A", "A", "B", "B"}));
  EXPECT_EQ(Count(), 5) << "the count after the fifth trial ends the run";
  EXPECT_EQ(actually_ran, 5);
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

TEST_F(BuildTrialTest, ConditionsAreChosenByTheirTrialsLeft) {
  Open({"Exp::\r Blocks: B\r", "B::\r Templates: T1 T2 T3\r  AccessType:> x\r FixedCycles: 4\r", "T1::\r", "T2::\r",
        "T3::\r"});
  ASSERT_TRUE(Prepare());
  BlockDef* def = &blockList[0];
  ASSERT_EQ(def->cCount, 3);
  // Trials left 0, 3 and 1.
  def->conditions[0].usedOnce = 4;
  // Trials left are the 4 fixed cycles less usedOnce, here 4 - 1 = 3. Condition 0 is used up, so
  // the first one still open is index 1.
  def->conditions[1].usedOnce = 1;
  def->conditions[2].usedOnce = 3;
  EXPECT_EQ(SelectTrialByCellsUsed(def, def->conditionList), 1) << "mode 0: the first with trials left";

  struct Case {
    const char* access;
    SInt16 mode;
  };
  // In these spellings a doubled r gives mode 2, a single r gives mode 1, and anything else gives
  // mode 0, in upper or lower case.
  for (const Case& c : {Case{"rr", 2}, Case{"RRandom", 2}, Case{"Random", 1}, Case{"r", 1}, Case{"seq", 0}}) {
    Open({(std::string("Exp::\r Blocks: B\r") ).c_str(),
          (std::string("B::\r Templates: T1 T2\r  AccessType:> ") + c.access + "\r").c_str(), "T1::\r", "T2::\r"});
    EntryRef* list = LocateAttrib(Entry("B"), "Templates");
    EXPECT_EQ(ConditionAccessMode(list), c.mode) << c.access;
  }
}

TEST_F(BuildTrialTest, AWeightedDrawPassesTheCountsBeforeIt) {
  Open({"Exp::\r Blocks: B\r", "B::\r Templates: T1 T2 T3\r  AccessType:> Random\r FixedCycles: 4\r", "T1::\r",
        "T2::\r", "T3::\r"});
  ASSERT_TRUE(Prepare());
  BlockDef* def = &blockList[0];
  def->conditions[0].usedOnce = 4;
  def->conditions[1].usedOnce = 1;
  def->conditions[2].usedOnce = 3;
  // Find a seed whose first draw from 4 is 3: the third condition.
  for (UInt32 seed = 1; seed < 200; ++seed) {
    // A separate generator tries the seeds, so the search draws nothing from scriptRandom. Seeding
    // scriptRandom with the seed found then repeats the same first draw.
    ExpRandomRec probe{};
    ExpSeedRandom(&probe, static_cast<SInt32>(seed));
    // Trials left are 0, 3 and 1, together 4. Draws 0 to 2 fall to condition 1 and draw 3 to
    // condition 2; condition 0 has no share.
    if (ExpRandomInt(&probe, 4) != 3) continue;
    ExpSeedRandom(scriptRandom, static_cast<SInt32>(seed));
    EXPECT_EQ(SelectTrialByCellsUsed(def, def->conditionList), 2);
    return;
  }
  // The loop returns from the test once a seed fits, so running out of seeds is a failure and not
  // a silent pass.
  FAIL() << "no seed draws 3";
}

TEST_F(BuildTrialTest, ABlockOfOneConditionNeedsNoDraw) {
  Open({"Exp::\r Blocks: B\r", "B::\r Templates: T1\r  AccessType:> rr\r FixedCycles: 2\r", "T1::\r"});
  ASSERT_TRUE(Prepare());
  // This is a copy of the whole generator state. Even one draw would change it and fail the byte
  // comparison below.
  ExpRandomRec before = *scriptRandom;
  EXPECT_EQ(SelectTrialByCellsUsed(&blockList[0], blockList[0].conditionList), 0);
  EXPECT_EQ(std::memcmp(&before, scriptRandom, sizeof before), 0) << "the generator did not move";
}

TEST_F(BuildTrialTest, TheNameFollowsThePatternAndTheLevels) {
  struct Case {
    const char* pattern;  // none: the default
    const char* name;
  };
  // `<` marks the place of the first factor's level and `>` that of the second, so "A<->B" with x
  // and y gives "Ax-yB". Without `>`, as in "P<+", the second level goes at the end. With neither
  // mark the pattern is the whole name, and with no pattern the levels are joined by a space.
  const Case cases[] = {{"\"A<->B\"", "Ax-yB"}, {nullptr, "x y"}, {"Plain", "Plain"}, {"\"<>\"", "xy"},
                        {"\"P<+\"", "Px+y"}};
  for (const Case& c : cases) {
    std::string exp = "Exp::\r Factors: F G\r Events: E\r";
    if (c.pattern) exp += std::string(" ConditionName: ") + c.pattern + "\r";
    Open({exp.c_str(), "F::\r Levels: x\r", "G::\r Levels: y\r", "E::\r EventType: NULL\r"});
    ASSERT_TRUE(Prepare()) << c.name;
    Count();
    ASSERT_TRUE(Build(1)) << c.name;
    EXPECT_EQ(ConditionOf(0), c.name) << (c.pattern ? c.pattern : "default");
    ASSERT_EQ(DeinitIMSBuilder(1), 1);
    --prepared;
    // ConditionOf(0) reads the first trial on the list, so a trial left from this round would
    // answer for the next.
    ZeroList(IMS);
  }
}

TEST_F(BuildTrialTest, ALongNamePatternIsCutToItsParts) {
  const std::string longText(400, 'p');
  const std::string exp = "Exp::\r ConditionName: \"" + longText + "<" + longText + ">" + longText + "\"\r Factors: F G\r Events: E\r";
  Open({exp.c_str(), "F::\r Levels: x\r", "G::\r Levels: y\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  Count();
  ASSERT_TRUE(Build(1));
  const std::string name = ConditionOf(0);
  // The text before, between and after the marks is limited to 255 characters each. With the two
  // one-letter levels that makes at most 3 * 255 + 2 = 767, against 1202 uncut.
  EXPECT_LE(name.size(), 3u * 255u + 2u);
  EXPECT_EQ(name.substr(0, 5), "ppppp");
}

TEST_F(BuildTrialTest, EventsWithoutADeviceAndOmittedEvents) {
  Open({"Exp::\r Events: In Gone Shown\r MinLoadTime: 7\r", "In::\r EventType: INPUT\r",
        "Gone::\r Onset: Omit\r EventType: Text\r Stimulus: never\r", "Shown::\r Stimulus: hello\r Duration: 500\r"});
  ASSERT_TRUE(Prepare());
  Count();
  ASSERT_TRUE(Build(1));
  // The three listed events plus the START event in front of them. Listed events are therefore
  // numbered from 1 in the checks below.
  EXPECT_EQ(TrialRecOf(0).NumEvents, 4);
  EXPECT_EQ(TrialRecOf(0).MinLoadTime, 7);
  EXPECT_EQ(EventOf(0, 0).EventNumber, 0) << "the START event";
  EXPECT_EQ(EventOf(0, 0).Rec, 0);

  // An INPUT event has no output device: its type is -1, its stimulus index stays 0 and its
  // duration text is "0".
  EXPECT_EQ(EventRecOf(0, 1).Type, -1);
  EXPECT_EQ(EventOf(0, 1).Stimulus, 0);
  EXPECT_EQ(Duration(0, 1), "0");
  EXPECT_EQ(EventName(0, 1), "In");

  // An omitted event keeps its slot under a placeholder name, so the event after it stays at index
  // 3.
  EXPECT_EQ(EventName(0, 2), "Omitted");
  EXPECT_EQ(Onset(0, 2), "None");
  EXPECT_EQ(Duration(0, 2), "0");
  EXPECT_EQ(EventRecOf(0, 2).Type, -1);
  EXPECT_EQ(EventRecOf(0, 2).Tag, -1);

  EXPECT_EQ(EventName(0, 3), "Shown");
  EXPECT_EQ(Duration(0, 3), "500");
  EXPECT_NE(EventOf(0, 3).Stimulus, 0);
  ASSERT_EQ(Allocations().size(), 1u) << "only the shown event asked the device";
  EXPECT_EQ(Allocations()[0].texts, std::vector<std::string>{"hello"});
  EXPECT_EQ(TrialRecOf(0).ActionArrayIndex, -1) << "no actions";
}

TEST_F(BuildTrialTest, ErrorsStopTheBuild) {
  struct Case {
    std::vector<Slot> script;
    const char* header;
    const char* text;
  };
  const Case cases[] = {
      {{"Exp::\r Stimulus: x\r"},
       "Factor Script Reader",
       "\"Events\" attribute or some other link missing in trial definition.{FACT5}"},
      {{"Exp::\r Events: E\r", "E::\r EventType: Nothing\r"}, "Trials Builder", "'ODEV' not found for type \"Nothing\".{FACT6}"},
  };
  for (const Case& c : cases) {
    Open(c.script);
    ASSERT_TRUE(Prepare());
    Count();
    // Clearing here ensures that the message examined below comes from the build, not from
    // preparing or counting.
    messages.clear();
    EXPECT_FALSE(Build(1)) << c.text;
    ASSERT_GE(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().header, c.header);
    EXPECT_EQ(messages.last().text, c.text);
    EXPECT_EQ(IMS->count, 0) << "the failed trial is removed";
    ASSERT_EQ(DeinitIMSBuilder(1), 1);
    --prepared;
  }
}

TEST_F(BuildTrialTest, EqualTrialsShareTheirRecordsAndANewStringMakesANewOne) {
  Open({"Exp::\r Events: E\r", "E::\r Stimulus: same\r Duration: 100\r"});
  ASSERT_TRUE(Prepare());
  Count(3);
  ASSERT_TRUE(Build(2));
  // Records are shared when their contents are equal, while each trial still gets a run of events
  // of its own.
  EXPECT_EQ(TrialAt(0).Rec, TrialAt(1).Rec);
  EXPECT_EQ(EventOf(0, 1).Rec, EventOf(1, 1).Rec);
  EXPECT_NE(TrialAt(0).FirstEvent, TrialAt(1).FirstEvent) << "events are never shared";
  EXPECT_EQ(Allocations().size(), 2u) << "without Optimize only constant events are reused";

  // The script is changed between builds. The next trial reads the new text, and the record no
  // longer matches the shared one.
  SetAttribTok(Entry("E"), "Duration", 0, const_cast<char*>("250"));
  // The second argument is the number of trials already built, so this adds the single trial at
  // index 2.
  ASSERT_TRUE(Build(1, 2));
  EXPECT_NE(EventOf(2, 1).Rec, EventOf(0, 1).Rec) << "a new duration text";
  EXPECT_EQ(Duration(2, 1), "250");
}

TEST_F(BuildTrialTest, ConstantEventsAreBuiltOncePerScope) {
  struct Case {
    const char* constant;
    size_t allocations;  // over 4 trials of blocks A A B A ... (A twice, then B twice)
  };
  // "TRUE" keeps one stimulus for all 4 trials, "Block" makes one for A and one for B, and "0"
  // makes one for each trial.
  const Case cases[] = {{"TRUE", 1}, {"Block", 2}, {"0", 4}};
  for (const Case& c : cases) {
    const std::string event = std::string("E::\r Stimulus: fix\r Constant: ") + c.constant + "\r";
    Open({"Exp::\r Blocks: A B\r", "A::\r FixedCycles: 2\r Events: E\r", "B::\r FixedCycles: 2\r Events: E\r",
          event.c_str()});
    ASSERT_TRUE(Prepare()) << c.constant;
    Count();
    Allocations().clear();
    ASSERT_TRUE(Build(4)) << c.constant;
    EXPECT_EQ(Allocations().size(), c.allocations) << c.constant;
    if (c.allocations < 4) {
      // Trials 0 and 1 both come from block A, so they share the stimulus under either scope.
      EXPECT_EQ(EventOf(0, 1).Stimulus, EventOf(1, 1).Stimulus) << c.constant;
    }
    ASSERT_EQ(DeinitIMSBuilder(1), 1);
    --prepared;
    ZeroList(IMS);
  }
}

TEST_F(BuildTrialTest, StandardReuseAsksTheDeviceOnlyForANewStimulus) {
  Open({"Exp::\r Optimize: Standard\r Events: E\r", "E::\r Stimulus: word\r Color: red\r"});
  ASSERT_TRUE(Prepare());
  Count(3);
  cellsChanged = 1;  // left by an earlier lookup: each event starts over
  ASSERT_TRUE(Build(2));
  // 'Oall' is the full allocation and is sent for the first trial only; the second gets 'Onsa'
  // instead.
  EXPECT_EQ(DeviceLog("Oall").size(), 1u);
  EXPECT_EQ(DeviceLog("Onsa").size(), 1u) << "the second trial remade the stimulus from the first";
  EXPECT_EQ(EventOf(0, 1).Rec, EventOf(1, 1).Rec);
  EXPECT_NE(EventOf(0, 1).Stimulus, EventOf(1, 1).Stimulus);
  ASSERT_EQ(Allocations().size(), 1u);
  EXPECT_EQ(Allocations()[0].colors, std::vector<std::string>{"red"}) << "the device read through the builder";

  SetAttribTok(Entry("E"), "Color", 0, const_cast<char*>("blue"));
  ASSERT_TRUE(Build(1, 2));
  // The device had asked for "Color" while allocating, so that attribute belongs to what must be
  // unchanged for reuse.
  EXPECT_EQ(DeviceLog("Oall").size(), 2u) << "an attribute the device read changed: built again";
  EXPECT_EQ(Allocations().back().colors, std::vector<std::string>{"blue"});

  infstr report = newinfstr(64);
  WriteIMSBCheckData(report);
  // Of the three trials, the second reused event 1 and the first and third built it, which gives 1
  // optimized and 2 not.
  EXPECT_EQ(std::string(inftext(report)), "\t\tNumber of Trials:\rEvent\tOptimized\tNot\r1\t\t1\t\t\t2\r");
  // The text is copied into a string for the comparison above before the buffer is given back
  // here.
  tossinfstr(report);
}

TEST_F(BuildTrialTest, AnEventThatReadAListItemIsNeverRecordedForReuse) {
  Open({"Exp::\r Optimize: Standard\r Events: E\r", "E::\r Stimulus: word\r"});
  // The fake device now sets scriptOperationsFlag at each 'Oall', which keeps the first trial from
  // serving as a model for the second. The fixture clears this switch before each test.
  factor_build::ReadsAListItem() = true;
  ASSERT_TRUE(Prepare());
  Count(3);
  ASSERT_TRUE(Build(2));
  EXPECT_EQ(DeviceLog("Oall").size(), 2u);
  EXPECT_TRUE(DeviceLog("Onsa").empty());
}

TEST_F(BuildTrialTest, ARerunIsReplayedAndANeverBuiltOneIsDropped) {
  Open({"Exp::\r Events: E\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  Count(3);
  ASSERT_TRUE(Build(2));
  // Trial numbers in the rerun lists start at 1, so this names TrialAt(0).
  SInt16 one = 1;
  AddToZYMList(endReinsertTrials, &one, 0);
  // The test adds to the list directly, so it raises the number of extra trials by hand. The count
  // then goes from 3 to 4.
  ++rerun_extras;
  EXPECT_EQ(Count(3), 4);
  const SInt16 ran = actually_ran;
  // This builds indexes 2 and 3: the last new trial first, then the rerun from the end list. Only
  // the new one raises actually_ran.
  ASSERT_TRUE(Build(2, 2));
  EXPECT_EQ(actually_ran, ran + 1) << "the rerun does not count as run";
  EXPECT_EQ(TrialAt(3).FirstEvent, TrialAt(0).FirstEvent) << "the last trial replays trial 1";

  // Only four trials exist, so number 40 has nothing to replay. It is taken off the list and an
  // ordinary trial is built in its place.
  SInt16 never = 40;
  AddToZYMList(randomReinsertTrials, &never, 0);
  ++rerun_extras;
  ASSERT_TRUE(Build(1, 4));
  EXPECT_GT(TrialAt(4).FirstEvent, TrialAt(3).FirstEvent) << "built as a new trial, not pointed at another's events";
  EXPECT_EQ(randomReinsertTrials->count, 0);
}

TEST_F(BuildTrialTest, TheSameSeedGivesTheSameOrder) {
  // The levels cross to 2 * 5 * 10 * 10 = 1000 cells, and the build below asks for 1000 trials.
  const std::vector<Slot> script = {"Exp::\r Factors: A B C D\r  AccessTypes:> Random\r Events: E\r",
                                    "A::\r Levels: a1 a2\r", "B::\r Levels: b1 b2 b3 b4 b5\r",
                                    "C::\r Levels: c0 c1 c2 c3 c4 c5 c6 c7 c8 c9\r",
                                    "D::\r Levels: d0 d1 d2 d3 d4 d5 d6 d7 d8 d9\r", "E::\r EventType: NULL\r"};
  auto order = [&](UInt32 seed) {
    Open(script);
    // The seed is set after opening and before Prepare, so random draws in preparing, counting or
    // building all follow from it.
    ExpSeedRandom(scriptRandom, static_cast<SInt32>(seed));
    EXPECT_TRUE(Prepare());
    Count(1000);
    EXPECT_TRUE(Build(1000));
    std::vector<std::string> names = Conditions();
    EXPECT_EQ(DeinitIMSBuilder(1), 1);
    --prepared;
    // Emptying the list lets the next call build from index 0 again, so its names are not appended
    // to these.
    ZeroList(IMS);
    return names;
  };
  const std::vector<std::string> first = order(12345);
  ASSERT_EQ(first.size(), 1000u);
  EXPECT_EQ(order(12345), first);
  EXPECT_NE(order(54321), first);
}

}  // namespace

namespace {

struct TableExperimentTest : FactorBuildTest {};

// A table experiment written by hand keeps its factors under "Tables":
// its crossings advance every trial, so each cell comes once and the run
// ends when the tables have no trials left.
TEST_F(TableExperimentTest, TrialsFollowTheCellsAndTheRunEnds) {
  // Cross holds two tables of two levels each, and one cycle of the single template covers 2 * 2 =
  // 4 cells.
  Open({"Exp::\r Format: Factor2\r Templates: One\r Cycles: 1\r", "One::\r Tables: Cross\r Events: E\r",
        "Cross::\r Tables: Color Size\r",
        "Color::\r Levels: red green\r", "Size::\r Levels: big small\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  // Both buffers are filled by the call below; only the mode line is checked.
  char info[256] = "";
  char mode[256] = "";
  factor::FactDoGetConsoleDef(info, mode, nullptr);
  EXPECT_EQ(std::string(mode), "Mode: Table (set table repeat)");
  ASSERT_EQ(Count(), 4);
  ASSERT_TRUE(Build(4));
  std::vector<std::string> names = Conditions();
  // Sorting removes the order of the cells from the test. What counts is that each of the four
  // comes exactly once.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"green big", "green small", "red big", "red small"}));
  EXPECT_EQ(Count(), 4) << "the count after the fourth trial ends the run";
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace
