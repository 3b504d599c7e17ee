// Building trials through the builder: numbering, stopping on a failure or
// a cancel with nothing left behind, the progress texts, the purge and
// memory checks of each compile, and re-using a built trial.
#include <string>
#include <vector>

#include "ExperimentTestSupport.h"
#include "runtime/experiment/ExperimentLifeCycle.h"

namespace {

// Builds trials through a scripted test builder and checks the resulting trial list, the progress
// record and what a failed or cancelled build leaves allocated. The fixture registers the builder,
// names it in the experiment's Format entry and binds it once, in that order, because binding
// looks the name up. Tests either pass in a list that already holds trial 1 or pass null to have
// one made. List counts, cancel depth and the front window are compared around a build to show
// that it gave back what it took.
struct BuildTrialsTest : ExperimentTest {
  void SetUp() override {
    ExperimentTest::SetUp();
    builder_test::MakeBuilder(0);
    Register({{"Original(ORIG)", ModuleMain<0>}});
    Script({"Exp1::\r Format: Original\r"}, "Exp1");
    ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  }

  // A caller's list holding one earlier trial.
  static ZYMList CallersList() {
    ZYMList list = InitZYMList(sizeof(TrialType), structure, 4);
    TrialType earlier{1, 1, 10, TRIAL_RAN};
    AddToZYMList(list, &earlier, 0);
    return list;
  }

  static std::vector<SInt16> Numbers(ZYMList list) {
    std::vector<SInt16> out;
    // A null list reads as one with no trials.
    for (SInt16 i = 0; list && i < list->count; ++i) out.push_back(static_cast<TrialType*>(GetFromList(list, i))->TrialNumber);
    return out;
  }
};

TEST_F(BuildTrialsTest, NewTrialsAreNumberedOnFromTheStart) {
  IMS = CallersList();
  const SInt16 depth = CancelDepth();
  // Numbering goes on from the second argument, not from the list's last trial: a start of 10
  // gives 11, 12 and 13 behind the caller's trial 1.
  EXPECT_EQ(BuildTrials(3, 10, 1, IMS, nullptr, nullptr), IMS);
  EXPECT_EQ(Numbers(IMS), (std::vector<SInt16>{1, 11, 12, 13}));
  // Item 3 is trial 13, and the test builder's first event for it is 13 * 10 = 130.
  EXPECT_EQ(static_cast<TrialType*>(GetFromList(IMS, 3))->FirstEvent, 130) << "what the builder compiled is kept";
  EXPECT_EQ(builder_test::calls().built, (std::vector<SInt16>{11, 12, 13}));
  EXPECT_EQ(CancelDepth(), depth);
  EXPECT_EQ(TrialList, IMS) << "each trial was prepared";
  EXPECT_EQ(FrontWindow(), nullptr) << "the progress display is closed";
  EXPECT_EQ(numberOfCompiles, 3);

  // With no list given the build makes its own and hands it to the caller, who must destroy it.
  ZYMList made = BuildTrials(2, 0, 0, nullptr, nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Numbers(made), (std::vector<SInt16>{1, 2}));
  KillList(made);
}

TEST_F(BuildTrialsTest, AFailedTrialStopsTheBuildAndIsRemoved) {
  builder_test::calls().failOn = {12};
  IMS = CallersList();
  const SInt16 depth = CancelDepth();
  // Null reports the failure, yet the caller's list stays valid and keeps trial 11. Trial 12 was
  // asked for and taken out again, and 13 was never tried.
  EXPECT_EQ(BuildTrials(3, 10, 0, IMS, nullptr, nullptr), nullptr);
  EXPECT_EQ(Numbers(IMS), (std::vector<SInt16>{1, 11}));
  EXPECT_EQ(builder_test::calls().built, (std::vector<SInt16>{11, 12}));
  EXPECT_EQ(CancelDepth(), depth);
  EXPECT_EQ(FrontWindow(), nullptr);

  const SInt16 lists = listAllocCount;
  EXPECT_EQ(BuildTrials(3, 10, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(listAllocCount, lists) << "a list made for the build is destroyed";
  EXPECT_EQ(CancelDepth(), depth);
}

TEST_F(BuildTrialsTest, ACancelInsideTheBuilderUnwindsWhatTheBuildTook) {
  // The builder notes a trial before this hook runs, so a size of 2 means the cancel comes while
  // trial 12 is being compiled, after 11 is complete.
  builder_test::calls().duringBuild = [] {
    if (builder_test::calls().built.size() == 2) MsgPrint("Builder", 0, "stop", ALLOW_CANCEL | CANCEL_DEFAULT, nullptr);
  };
  IMS = CallersList();
  EXPECT_FALSE(Completes([] { BuildTrials(3, 10, 0, IMS, nullptr, nullptr); }));
  EXPECT_EQ(Numbers(IMS), (std::vector<SInt16>{1, 11}));
  EXPECT_EQ(FrontWindow(), nullptr);

  // The hook counts built trials, so the record has to start from 0 again for the second build to
  // be cancelled at the same place.
  builder_test::calls().built.clear();
  const SInt16 lists = listAllocCount;
  EXPECT_FALSE(Completes([] { BuildTrials(3, 0, 0, nullptr, nullptr, nullptr); }));
  // The caller never received the list's address, so the build itself must destroy the list when a
  // cancel jumps out of it.
  EXPECT_EQ(listAllocCount, lists);
  EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(BuildTrialsTest, TheProgressTextAndACancelInTheCallersDisplay) {
  struct Case {
    short showTrialCount;
    short expMode;
    const char* prompt;
  };
  const Case cases[] = {
      {0, RUN_MODE, "Preparing trials\xC9"},
      {1, RUN_MODE, "Preparing 2 trials\xC9"},
      {0, CHECK_MODE, "Checking 2 trials\xC9"},
  };
  // Checking shows the number of trials even with showTrialCount at 0; a run shows it only when
  // the option is on.
  for (const Case& c : cases) {
    options.showTrialCount = c.showTrialCount;
    VelmarEnv.expMode = c.expMode;
    TimeBarRec given{};  // no window: the caller's record alone
    ZYMList made = BuildTrials(2, 0, 0, nullptr, &given, nullptr);
    EXPECT_STREQ(given.string, c.prompt);
    EXPECT_EQ(given.max, 2);
    KillList(made);
  }

  // The user cancels after the first trial: what was built stays.
  TimeBarRec given{};
  // An answer of 0 from the display's event procedure counts as a cancel. It takes effect after
  // trial 2 is built, so the list ends as 1, 2 and the call returns null.
  given.EventProc = [](TimeBarRec*) -> short { return 0; };
  IMS = CallersList();
  EXPECT_EQ(BuildTrials(3, 1, 0, IMS, &given, nullptr), nullptr);
  EXPECT_EQ(Numbers(IMS), (std::vector<SInt16>{1, 2}));
}

TEST_F(BuildTrialsTest, UnheldReferencesArePurgedOnEverySixthCompile) {
  TrialType trial{1, 0, 0, 0};
  auto makeUnheld = [] {
    for (int i = 0; i < 10; ++i) ASSERT_NE(LocateEntry(const_cast<char*>("Exp1")), nullptr);
  };
  // The count of compiles runs on between the rounds, so the purges fall on compiles 6 and 12. A
  // second round shows that the purge recurs and is not a single event.
  for (int round = 0; round < 2; ++round) {
    makeUnheld();
    // Taken after the unheld references are made, so that a later drop can come only from a purge.
    const SInt32 before = refAllocCount;
    for (int compile = 1; compile <= 5; ++compile) {
      BuildOneTrial(&trial, &Experiment, 1);
      EXPECT_EQ(refAllocCount, before) << "round " << round << ", compile " << compile;
    }
    BuildOneTrial(&trial, &Experiment, 1);
    EXPECT_LT(refAllocCount, before) << "round " << round << ": the sixth compile purges";
  }
}

TEST_F(BuildTrialsTest, EachCompileChecksMemoryUnlessProgressRunsBehind) {
  struct Case {
    short backgroundTimebar;
    SInt16 alertMinorMemory;
    SInt32 checks;
    SInt16 argument;
  };
  // With no background time bar each compile makes one check, with argument 0 when minor alerts
  // are wanted and -1 when they are not. With the bar on, no check is made.
  const Case cases[] = {{0, 1, 1, 0}, {0, 0, 1, -1}, {1, 1, 0, 0}};
  for (const Case& c : cases) {
    shell_test::ResetShellServices();
    options.backgroundTimebar = c.backgroundTimebar;
    TrialType trial{1, 0, 0, 0};
    EXPECT_EQ(BuildOneTrial(&trial, &Experiment, c.alertMinorMemory), 1);
    EXPECT_EQ(shell_test::MemoryCheckCount(), c.checks);
    if (c.checks) {
      EXPECT_EQ(shell_test::LastMemoryCheck(), c.argument);
    }
  }
}

TEST_F(BuildTrialsTest, NoCompileReachesAReleasedBuilder) {
  // Gives back the fixture's only hold, which unbinds the builder.
  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  TrialType trial{1, 0, 0, 0};
  EXPECT_EQ(BuildOneTrial(&trial, &Experiment, 1), 0);
  EXPECT_TRUE(builder_test::calls().built.empty());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text.rfind("interId", 0), 0u);
}

TEST_F(BuildTrialsTest, SetTrialEqualTakesTheLatestTrialOfThatNumber) {
  IMS = InitZYMList(sizeof(TrialType), structure, 4);
  const TrialType built[] = {{1, 5, 50, 0}, {2, 6, 60, 0}, {1, 7, 70, 0}};
  for (const TrialType& t : built) AddToZYMList(IMS, &t, 0);
  TrialType trial{4, -1, -1, 0};
  // A number that is not in the list answers 0 and leaves the trial untouched.
  EXPECT_EQ(SetTrialEqual(&trial, 9), 0);
  EXPECT_EQ(trial.Rec, -1);
  EXPECT_EQ(trial.FirstEvent, -1);
  // Two items carry number 1. The later one, with Rec 7 and first event 70, wins over 5 and 50,
  // and the trial keeps its own number 4.
  EXPECT_EQ(SetTrialEqual(&trial, 1), 1);
  EXPECT_EQ(trial.Rec, 7);
  EXPECT_EQ(trial.FirstEvent, 70);
  EXPECT_EQ(trial.TrialNumber, 4);
}

}  // namespace
