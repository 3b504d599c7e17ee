// The compiled experiment: what creation leaves, how the shared lists
// match their items, what release gives back, and the two queries.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ExperimentTestSupport.h"
#include "runtime/experiment/DefaultDurations.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/variables/EMVariables.h"

namespace {

// Builds small compiled experiments in the shared lists and checks creation, sharing of equal
// items, clean-up and the two text queries. A trial in IMS points to a shared trial record and to
// a run of entries in Events, and each of those entries points to a shared event record whose name
// is again an index into a string list. Adding with 1 as the last argument returns the index of an
// equal item if there is one, which is how trials come to share records. The last tests compare
// that search with a plain one over randomly made records.
struct CompiledExperimentTest : ExperimentTest {
  // Adds a trial of the given events to the lists and to `IMS`; an event
  // is a name ("" for none) and an output device (-1 for none).
  SInt16 AddTrial(SInt16 number, const char* condition, const std::vector<std::pair<const char*, SInt32>>& events) {
    if (!IMS) IMS = InitZYMList(sizeof(TrialType), structure, 1);
    TrialRec rec{};
    // Counts event 0, the trial's start, along with the events given.
    rec.NumEvents = static_cast<SInt16>(events.size() + 1);
    rec.Condition = *condition ? AddToZYMList(Experiment.ConditionNames, condition, 1) : -1;
    // The first event's index is the length of Events before this trial adds to it. If the first
    // trial has one named event it takes entries 0 and 1, and the next trial starts at 2, so no
    // other entries may be added until the loop below is done.
    TrialType t{number, AddToZYMList(Experiment.TrialRecs, &rec, 1), Experiment.Events->count, TRIAL_NOT_RUN};
    NewItem(Experiment.Events);  // event 0, the trial's start
    for (const auto& [name, type] : events) {
      EventRec er{};
      er.Name = *name ? AddToZYMList(Experiment.EventNames, name, 1) : -1;
      er.Type = type;
      Qor_EventType ev{};
      // The record may be shared with other trials, but the entry in Events is appended without a
      // search, since each trial needs an unbroken run of its own.
      ev.Rec = AddToZYMList(Experiment.EventRecs, &er, 1);
      AddToZYMList(Experiment.Events, &ev, 0);
    }
    AddToZYMList(IMS, &t, 0);
    return static_cast<SInt16>(IMS->count - 1);
  }

  // The text in `before` shows what the query does with the string it is given: replace it, add to
  // it or leave it alone.
  static std::string Line(SInt16 which, const char* before = "") {
    infstr inf = newinfstr(32);
    infstrcpy(inf, before);
    GetEventsInTrial(which, inf);
    // Copies the text out, because the string is released on the next line.
    std::string s = inftext(inf);
    tossinfstr(inf);
    return s;
  }
};

TEST_F(CompiledExperimentTest, CreationLeavesTheDefaultRecordsAndEmptyLists) {
  ASSERT_NE(imsZone, nullptr);
  // Event records start with one default item and trial records with two, so the first record a
  // trial adds does not land at index 0.
  ASSERT_EQ(Experiment.EventRecs->count, 1);
  ASSERT_EQ(Experiment.TrialRecs->count, 2);
  EXPECT_EQ(static_cast<EventRec*>(GetFromList(Experiment.EventRecs, 0))->Flags.Inited, 0);
  for (SInt16 i : {0, 1}) EXPECT_EQ(static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, i))->Flags.Inited, 0);
  const std::vector<std::pair<const char*, ZYMList>> empty = {
      {"EventNames", Experiment.EventNames},
      {"ConditionNames", Experiment.ConditionNames},
      {"EventRefStrings", Experiment.EventRefStrings},
      {"FlagStrings", Experiment.FlagStrings},
      {"ParamStrings", Experiment.ParamStrings},
      {"FileNames", Experiment.FileNames},
      {"ParamIndexLists", Experiment.ParamIndexLists},
      {"KeyMaskArrays", Experiment.KeyMaskArrays},
      {"Events", Experiment.Events},
      {"EventIndexArrays", Experiment.EventIndexArrays},
      {"Actions", Experiment.Actions},
      {"ActionIndexArrays", Experiment.ActionIndexArrays},
      {"InputMasks", Experiment.InputMasks},
      {"InputMaskIndexArrays", Experiment.InputMaskIndexArrays},
      {"ResourceFiles", Experiment.ResourceFiles},
      {"Data", Experiment.Data},
  };
  for (const auto& [name, list] : empty) {
    ASSERT_NE(list, nullptr) << name;
    EXPECT_EQ(list->count, 0) << name;
  }
  EXPECT_EQ(IMS, nullptr);
  ASSERT_NE(defaultDurations, nullptr);
  EXPECT_EQ(defaultDurations->count, 0);
  EXPECT_STREQ(FunctionTable[RUN_EVENT].name, "RunEvent");
  EXPECT_STREQ(FunctionTable[QORX_FUNC].name, "Extension");
  EXPECT_NE(EM_Variables, nullptr);
}

// Compiled experiment files keep each record's one flag as its flag
// byte's top bit.
TEST(RecordFlagBytes, TheFlagIsTheTopBit) {
  RecordFlags trial{};
  trial.Inited = 1;
  EventFlags event{};
  event.expr_duration = 1;
  // A bit-field has no address, so each one-byte record is copied out whole to see where its flag
  // lies.
  UInt8 bytes[2];
  std::memcpy(&bytes[0], &trial, 1);
  std::memcpy(&bytes[1], &event, 1);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x80);
}

TEST_F(CompiledExperimentTest, StringListsMatchIgnoringCaseOrNot) {
  const std::vector<std::pair<ZYMList, SInt16>> lists = {
      {Experiment.EventNames, 1},  {Experiment.ConditionNames, 1}, {Experiment.EventRefStrings, 1},
      {Experiment.ResourceFiles, 1}, {Experiment.FlagStrings, 2},  {Experiment.ParamStrings, 2},
      {Experiment.FileNames, 2},
  };
  // The number beside each list is its length after both spellings are added: 1 where case is
  // ignored and the second add finds the first, 2 where the spellings stay apart.
  for (const auto& [list, stored] : lists) {
    const SInt16 first = AddToZYMList(list, "Cue", 1);
    const SInt16 second = AddToZYMList(list, "CUE", 1);
    EXPECT_EQ(list->count, stored);
    EXPECT_EQ(first == second, stored == 1);
  }
}

TEST_F(CompiledExperimentTest, SharedRecordsCompareOnlyTheFieldsThatCount) {
  Action base{};
  base.qf.name = 3;
  base.qf.paramIndIndex = 1;
  base.qf.paramInfoIndex = 2;
  base.qf.EventRefIndex = 4;
  base.qf.EventRef = 5;
  base.instances = 1;
  base.maskIndicesIndex = 0;
  base.start = -1;
  base.end = -1;
  struct Case {
    const char* change;
    void (*apply)(Action&);
    bool same;
  };
  // Static, so that the lambdas below can name them without a capture and still convert to plain
  // function pointers.
  static Ptr params[2];
  static InputMask masks[1];
  const Case cases[] = {
      {"call pointer", [](Action& a) { a.qf.ptr = [](SInt16, Ptr*, SInt16, SInt16) {}; }, true},
      {"parameter values", [](Action& a) { a.qf.params = params; }, true},
      {"parameter count", [](Action& a) { a.qf.paramc = 2; }, true},
      {"put up by", [](Action& a) { a.qf.PutUpByEvent = 7; }, true},
      {"masks made per trial", [](Action& a) { a.numMasks = 1, a.masks = masks; }, true},
      {"instances", [](Action& a) { a.instances = 2; }, false},
      {"name", [](Action& a) { a.qf.name = 9; }, false},
      {"parameter indices", [](Action& a) { a.qf.paramIndIndex = 9; }, false},
      {"parameter infos", [](Action& a) { a.qf.paramInfoIndex = 9; }, false},
      {"active-until text", [](Action& a) { a.qf.EventRefIndex = 9; }, false},
      {"active-until event", [](Action& a) { a.qf.EventRef = 9; }, false},
      {"mask indices", [](Action& a) { a.maskIndicesIndex = 9; }, false},
      {"start mask", [](Action& a) { a.start = 9; }, false},
      {"end mask", [](Action& a) { a.end = 9; }, false},
  };
  for (const Case& c : cases) {
    // Starts each case with an empty list, so that the changed record can match only `base` and
    // not one left by an earlier case.
    ZeroList(Experiment.Actions);
    Action other = base;
    c.apply(other);
    const SInt16 one = AddToZYMList(Experiment.Actions, &base, 1);
    const SInt16 two = AddToZYMList(Experiment.Actions, &other, 1);
    // Equal indices mean that the second add found the first record and stored nothing.
    EXPECT_EQ(one == two, c.same) << c.change;
  }

  TrialRec trial{4, 1, 100, 2, {}};
  TrialRec inited = trial;
  inited.Flags.Inited = 1;
  // The two adds may run in either order; whichever comes second has to find the other's record.
  EXPECT_EQ(AddToZYMList(Experiment.TrialRecs, &trial, 1), AddToZYMList(Experiment.TrialRecs, &inited, 1));
  TrialRec longer = trial;
  longer.MinLoadTime = 200;
  EXPECT_NE(AddToZYMList(Experiment.TrialRecs, &trial, 1), AddToZYMList(Experiment.TrialRecs, &longer, 1));

  EventRec event{1, 2, 3, 50, 0, 1, 2, 3, 4, 0, {}};
  EventRec derived = event;
  // ClearType and the Inited flag are filled in after the record is shared, so a difference in
  // them must not split it in two.
  derived.ClearType = 6;
  derived.Flags.Inited = 1;
  EXPECT_EQ(AddToZYMList(Experiment.EventRecs, &event, 1), AddToZYMList(Experiment.EventRecs, &derived, 1));
  EventRec otherDuration = event;
  otherDuration.DurationIndex = 8;
  EXPECT_NE(AddToZYMList(Experiment.EventRecs, &event, 1), AddToZYMList(Experiment.EventRecs, &otherDuration, 1));

  InputMask mask{'KEY ', 5, 0};
  // The time of a response is not part of what the mask waits for, so the two masks count as
  // equal.
  InputMask matched{'KEY ', 5, 1234};
  InputMask otherKey{'KEY ', 6, 0};
  EXPECT_EQ(AddToZYMList(Experiment.InputMasks, &mask, 1), AddToZYMList(Experiment.InputMasks, &matched, 1));
  EXPECT_NE(AddToZYMList(Experiment.InputMasks, &mask, 1), AddToZYMList(Experiment.InputMasks, &otherKey, 1));
}

TEST_F(CompiledExperimentTest, CleanUpGivesEverythingBackAndPurgesUnheldModules) {
  Register({{"Held(HELD)", ModuleMain<0>}, {"Idle(IDLE)", ModuleMain<1>}});
  ASSERT_TRUE(SecureQORX('HELD'));
  // Clears away what the fixture created, so that the two counts below are taken with no
  // experiment in place.
  IMSCleanUp();
  const SInt16 lists = listAllocCount;
  const SInt16 zones = expZoneCount;

  // Loads the module without securing it, which makes it one that the clean-up may purge.
  ASSERT_NE(LoadQORX("Idle", 0), 0);
  const size_t idleDinis = Module(1).Count('DINI');
  Init_ZYM_IMS();
  AddTrial(1, "Easy", {{"Cue", -1}});
  // 2000 blocks of 200 bytes come to 400,000 bytes, more than the first zone holds, so the
  // clean-up has a chain of zones to free and not just one.
  for (int i = 0; i < 2000; ++i) ASSERT_NE(IMSMalloc(200), nullptr) << "the zone chains further zones";
  EXPECT_GT(expZoneCount, zones + 1);
  IMSCleanUp();

  EXPECT_EQ(listAllocCount, lists);
  EXPECT_EQ(expZoneCount, zones);
  EXPECT_EQ(IMS, nullptr);
  EXPECT_EQ(imsZone, nullptr);
  EXPECT_EQ(EM_Variables, nullptr);
  EXPECT_EQ(defaultDurations, nullptr);
  // Compared with the count taken after loading, so exactly one closing message came from the
  // clean-up.
  EXPECT_EQ(Module(1).Count('DINI'), idleDinis + 1);
  EXPECT_EQ(Module(0).Count('DINI'), 0u) << "a secured module stays";
  EXPECT_EQ(Experiment.Data, nullptr);
  IMSCleanUp();  // a start that failed, then the end: nothing is freed twice
  EXPECT_EQ(listAllocCount, lists);
  ReleaseQORX('HELD');
  Init_ZYM_IMS();  // for the fixture's own clean-up
}

TEST_F(CompiledExperimentTest, TrialLinesNameTheConditionAndEachEvent) {
  const SInt16 start = AddTrial(0, "", {{"Cue", -1}});
  const SInt16 hidden = AddTrial(-1, "Easy", {{"Cue", -1}});
  const SInt16 plain = AddTrial(1, "Easy", {{"Cue", -1}, {"", -1}, {"Target", 0}});
  const SInt16 bare = AddTrial(2, "", {});
  // Trial number 0 writes over the text that was there, while a negative number leaves it as it
  // was.
  EXPECT_EQ(Line(start, "earlier text"), "<StartTrial>");
  EXPECT_EQ(Line(hidden, "kept"), "kept");
  // The line is the condition, a colon and a tab, then for each event its name, the stimulus text
  // in brackets and a tab. An event with no name shows as "-", and event 0 is left out.
  EXPECT_EQ(Line(plain), "Easy:\tCue(NULL)\t-(NULL)\tTarget(NULL)\t")
      << "no connected device gives a stimulus text";
  // An ordinary trial is added behind the existing text. A missing condition also shows as "-".
  EXPECT_EQ(Line(bare, "> "), "> -:\t");
  EXPECT_EQ(Line(99, "kept"), "kept") << "no such trial";
}

TEST_F(CompiledExperimentTest, ErrorContextNamesTheTrialAndEventOrTheSource) {
  AddTrial(1, "Easy", {{"Cue", -1}});
  AddTrial(2, "Easy", {{"Cue", -1}});
  AddTrial(3, "Hard", {{"Fixation", -1}, {"Probe", -1}});
  // Events count from the trial's start at 0, so event 2 of trial 3 is Probe, the second one given
  // to AddTrial.
  const char* context = GetErrorContext(kErrorContextEvent, 3, 2);
  ASSERT_NE(context, nullptr);
  EXPECT_STREQ(context, "Trial 3, Event Probe");
  TrialList = IMS;
  EXPECT_STREQ(GetErrorContext(kErrorContextEvent, 3, 1), "Trial 3, Event Fixation");
  // Leaves no second pointer to the list, which the clean-up frees through IMS.
  TrialList = nullptr;

  EXPECT_STREQ(GetErrorContext(kErrorContextSource, nullptr, 0), "Entry: ") << "no builder, no source name";
  builder_test::MakeBuilder(0);
  Register({{"Original(ORIG)", ModuleMain<0>}});
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  // From here on the source's name comes from the bound builder.
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_STREQ(GetErrorContext(kErrorContextSource, nullptr, 0), "Entry: Block1");
  // A kind of context that is neither of the two above has no text.
  EXPECT_EQ(GetErrorContext(2), nullptr);
}

// The shared record lists find an equal record by a hash once they are
// long: over random adds, and records changed in place through their
// addresses as binding a trial does, every add's answer is the one a plain
// search of the records with the list's compare procedure gives.
template <typename Record>
void CheckAgainstAPlainSearch(ZYMList list, std::mt19937& random, Record (*make)(std::mt19937&),
                              void (*change)(Record&, std::mt19937&), const char* what) {
  ZeroList(list);
  for (int step = 0; step < 600; ++step) {
    // About one step in four changes a stored record through its address, without telling the
    // list. A hash noted when the record was added can then be out of date, and the next adds must
    // still give the right answer.
    if (list->count > 0 && random() % 4 == 0) {
      auto* stored = static_cast<Record*>(GetFromList(list, static_cast<SInt16>(random() % list->count)));
      change(*stored, random);
      continue;
    }
    const Record item = make(random);
    // Stays at the list's length if nothing matches, which is the index the appended record will
    // get.
    SInt16 expected = list->count;
    for (SInt16 i = 0; i < list->count; ++i) {
      if (list->compare(&item, *list->items + static_cast<SInt32>(i) * list->size) == 0) {
        // Changes in place can make two stored records equal, so the rule has to be that the
        // lowest index wins.
        expected = i;
        break;
      }
    }
    ASSERT_EQ(AddToZYMList(list, &item, 1), expected) << what << ", step " << step;
  }
}

TEST_F(CompiledExperimentTest, SharedRecordListsAgreeWithAPlainSearch) {
  // The fixed seed gives the same run each time, so a failing step can be reproduced. One
  // generator serves the four lists in turn, so adding or reordering checks changes the data of
  // those that follow.
  std::mt19937 random(104);
  CheckAgainstAPlainSearch<Action>(
      Experiment.Actions, random,
      [](std::mt19937& r) {
        Action a{};
        // Small ranges make repeats common: 3 * 2 * 3 * 2 * 2 = 72 different keys over 600 steps,
        // so both finding and appending are exercised.
        a.qf.name = static_cast<SInt16>(r() % 3);
        a.qf.paramIndIndex = static_cast<SInt16>(r() % 2);
        a.qf.EventRef = static_cast<SInt16>(r() % 3) - 1;
        a.instances = static_cast<SInt16>(1 + r() % 2);
        a.start = r() % 2 ? -1 : 4;
        a.qf.paramc = static_cast<SInt16>(r() % 5);  // not compared
        return a;
      },
      [](Action& a, std::mt19937& r) {
        // This field is compared, so the change alters which later records are equal to this one.
        a.qf.EventRef = static_cast<SInt16>(r() % 3) - 1;  // binding resolves an event
        a.qf.PutUpByEvent = static_cast<SInt16>(r() % 9);
      },
      "actions");
  CheckAgainstAPlainSearch<EventRec>(
      Experiment.EventRecs, random,
      [](std::mt19937& r) {
        EventRec e{};
        // 4 * 2 * 3 = 24 different keys, so the list soon answers mostly with records it already
        // holds.
        e.Name = static_cast<SInt16>(r() % 4);
        e.Type = static_cast<SInt32>(r() % 2);
        e.DurationIndex = static_cast<SInt16>(r() % 3);
        e.ClearType = static_cast<SInt16>(r() % 7);  // derived, not compared
        return e;
      },
      [](EventRec& e, std::mt19937& r) {
        e.ClearType = static_cast<SInt16>(r() % 7);
        e.Flags.Inited = 1;
        // Made records leave this index at 0, so setting it to 1 takes a stored record out of
        // reach of later adds and setting it to 0 brings it back.
        if (r() % 2) e.ActionArrayIndex = static_cast<SInt16>(r() % 2);
      },
      "event records");
  CheckAgainstAPlainSearch<TrialRec>(
      Experiment.TrialRecs, random,
      [](std::mt19937& r) {
        TrialRec t{};
        // 3 * 2 * 3 = 18 different keys. The change below touches only the Inited flag, which is
        // not compared, so here a change in place must make no difference to the answers.
        t.NumEvents = static_cast<SInt16>(1 + r() % 3);
        t.MinLoadTime = static_cast<SInt32>(r() % 2) * 100;
        t.ActionArrayIndex = static_cast<SInt16>(r() % 3) - 1;
        return t;
      },
      [](TrialRec& t, std::mt19937& r) { t.Flags.Inited = static_cast<UInt8>(r() % 2); },
      "trial records");
  CheckAgainstAPlainSearch<InputMask>(
      Experiment.InputMasks, random,
      [](std::mt19937& r) { return InputMask{static_cast<SInt32>(r() % 2), static_cast<SInt32>(r() % 9), 0}; },
      [](InputMask& m, std::mt19937& r) {
        m.time = static_cast<SInt32>(r());  // a response, not compared
        m.matched = 1;
      },
      "input masks");
}

}  // namespace
