// The Factor builder's script functions and actions while a run is built,
// and what output devices read of their stimuli through the builder.
#include "FactorBuildSupport.h"
#include "runtime/extensions/QORX.h"
#include "script/values/TokenRead.h"
#include "trials/factor/design/EventAttributes.h"
#include "trials/factor/module/FactorFunctions.h"

namespace {

using namespace factor;
using factor_build::Allocations;

// Script functions and actions take their arguments in different shapes: a function gets a token
// array it may replace through the pointers it is handed, while an action gets a parameter record
// of C strings. Args and Action build the two, so each test calls the module directly. Most tests
// first open a script, prepare a run, count it and build some trials, because the functions answer
// from that shared run state.
struct FactorFunctionsTest : FactorBuildTest {
  // String arguments of a script function, owned by the caller.
  struct Args {
    // The tokens point into these strings, so the strings must stay unchanged and in place for as
    // long as the tokens are read.
    std::vector<std::string> texts;
    std::vector<TokenValue> values;
    // Starts at the array in `values`, but a function may point it at its own result, so results
    // are read through here and not through `values`.
    TokenValue* toks = nullptr;
    SInt16 count = 0;
    // Stays 0 while the tokens are the ones in `values`; a call that sets it leaves the caller to
    // release `toks`, which the destructor does.
    SInt16 free = 0;
    explicit Args(std::vector<std::string> t) : texts(std::move(t)) {
      // Loops by reference: a copy of the string would die at the end of each round and leave its
      // token dangling.
      for (std::string& s : texts) {
        TokenValue v{};
        v.flags = string_tok_info;
        v.result.string = s.data();
        values.push_back(v);
      }
      // Taken only after the last push_back, since a growing vector moves its elements.
      toks = values.data();
      count = static_cast<SInt16>(values.size());
    }
    std::vector<std::string> Result() const {
      std::vector<std::string> out;
      // Numbers are cut to whole ones, so 2.7 reads as "2", and a token of another kind becomes
      // "?" so that a comparison shows it instead of dropping it.
      for (SInt16 i = 0; i < count; ++i) {
        if (toks[i].flags == string_tok_info && toks[i].result.string) out.push_back(toks[i].result.string);
        else if (toks[i].flags == number_tok_info) out.push_back(std::to_string(static_cast<int>(toks[i].result.number)));
        else out.push_back("?");
      }
      return out;
    }
    ~Args() {
      if (free && toks) FreeToks(toks, count);
    }
  };

  // The record borrows the vector's array, which is why the vector comes by reference and must
  // outlive the action's call. An empty vector gives a `paramc` of 0, the form of an action
  // without parameters.
  static QORXActionParams Action(std::vector<const char*>& params, SInt16 trial) {
    QORXActionParams p{};
    p.paramc = static_cast<SInt16>(params.size());
    p.params = reinterpret_cast<Ptr*>(const_cast<char**>(params.data()));
    p.trial = trial;
    return p;
  }
};

TEST_F(FactorFunctionsTest, NamesMapToTheirCodesAndNoOthers) {
  struct Case {
    const char* name;
    SInt32 code;
  };
  // The spellings vary in letter case, as in "list" and "SETTAG", and the last row must come out
  // with code 0.
  const Case cases[] = {{"Factor", 'Xfac'}, {"list", 'Xlst'},       {"SETTAG", 'Xstg'},    {"GetTag", 'Xgtg'},
                        {"Block", 'Xblk'},  {"Group", 'Xgrp'},      {"Trial", 'Xcnd'},     {"RunMode", 'Xrmd'},
                        {"NextCrossing", 'FAnc'}, {"RerunTrial", 'FArt'}, {"QuitBlock", 'FAqb'}, {"Unknown", 0}};
  for (const Case& c : cases) {
    // The request takes a writable `char*`, so each name is copied out of its literal first.
    std::string name = c.name;
    GetMsgCodeStruct request{name.data(), 0};
    FactReadExtResultNames(0, &request, 'FACT');
    EXPECT_EQ(request.msgCode, c.code) << c.name;
  }
}

TEST_F(FactorFunctionsTest, ATagSetInATrialIsReadLaterInItAndGoneInTheNext) {
  Open({"Exp::\r Events: E\r", "E::\r EventType: NULL\r"});
  Args outside({"Color", "red"});
  // Nothing has been prepared yet, so the function answers 0 and leaves the call unhandled.
  EXPECT_EQ(FactorSetTag(&outside.toks, &outside.count, &outside.free, nullptr, 0), 0) << "only during a run";
  ASSERT_TRUE(Prepare());
  Count(3);

  Args set({"Color", "red"});
  ASSERT_EQ(FactorSetTag(&set.toks, &set.count, &set.free, Entry("E"), 0), 1);
  EXPECT_EQ(set.Result(), std::vector<std::string>{"red"}) << "SetTag yields its values";
  // Set as "Color" and read as "color": tag names match without regard to letter case.
  Args get({"color"});
  ASSERT_EQ(FactorGetTag(&get.toks, &get.count, &get.free, Entry("E"), 0), 1);
  EXPECT_EQ(get.Result(), std::vector<std::string>{"red"});
  EXPECT_EQ(factorTagAction, 1) << "the event is not recorded for reuse";

  // Tags last only as long as one trial's build. Once it is over, reading the tag is a script
  // error whose cancel leaves the function, which Completes reports as false.
  FreeMatches();  // the end of the trial build
  Args later({"Color"});
  EXPECT_FALSE(Completes([&] { FactorGetTag(&later.toks, &later.count, &later.free, Entry("E"), 0); }));
  EXPECT_EQ(messages.last().text, "No \"Color\" tag has been recorded (in E).{FACT1}");
}

TEST_F(FactorFunctionsTest, AttributeFunctionsReadTheirLevelOfTheRun) {
  Open({"Exp::\r Blocks: B\r RunDelay: 10\r PracticeDelay: 20\r", "B::\r FixedCycles: 2\r Speed: fast\r Events: E\r",
        "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  Count();
  ASSERT_TRUE(Build(1));
  // "Delay" is completed by the run's mode: mode 0 reads "RunDelay" and gives 10, while the
  // practice run below reads "PracticeDelay" and gives 20.
  Args run({"Delay"});
  ASSERT_EQ(FactorRunModeAttrib(&run.toks, &run.count, &run.free, Entry("E"), 0), 1);
  EXPECT_EQ(run.Result(), std::vector<std::string>{"10"});
  Args block({"Speed"});
  ASSERT_EQ(FactorBlockAttrib(&block.toks, &block.count, &block.free, Entry("E"), 0), 1);
  EXPECT_EQ(block.Result(), std::vector<std::string>{"fast"});
  // An attribute that the block lacks is an error naming the attribute and the calling entry, not
  // an empty result.
  Args missing({"Nothing"});
  EXPECT_FALSE(Completes([&] { FactorBlockAttrib(&missing.toks, &missing.count, &missing.free, Entry("E"), 0); }));
  EXPECT_EQ(messages.last().text, "Couldn't find \"Nothing\" attribute to read in block (in E).{FACT12}");

  ASSERT_EQ(DeinitIMSBuilder(1), 1);
  // The reset above gave this run back already; without the decrement TearDown would count it as
  // still open.
  --prepared;
  ASSERT_TRUE(Prepare(1));
  Args practice({"Delay"});
  ASSERT_EQ(FactorRunModeAttrib(&practice.toks, &practice.count, &practice.free, Entry("E"), 0), 1);
  EXPECT_EQ(practice.Result(), std::vector<std::string>{"20"});
}

TEST_F(FactorFunctionsTest, AFactorThatNoLevelHoldsIsReported) {
  Open({"Exp::\r Factors: F\r Events: E\r", "F::\r Levels: x\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  Count();
  ASSERT_TRUE(Build(1));
  // The experiment does have a factor, F, so the error comes from the name and not from a run
  // without factors.
  Args args({"Nope"});
  EXPECT_FALSE(Completes([&] { FactGetFactorValue(&args.toks, &args.count, &args.free, Entry("E"), 0); }));
  EXPECT_EQ(messages.last().text, "\"Nope\" is not a valid factor (in E).{FACT4}");
}

TEST_F(FactorFunctionsTest, ARerunQueuedForTheEndEndsTheRun) {
  Open({"Exp::\r Events: E\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(Count(3), 3);
  ASSERT_TRUE(Build(2));
  // "NULL" in place of a trial number means the trial the action belongs to, here 2, and "End"
  // picks the queue that runs after the planned trials.
  std::vector<const char*> params{"NULL", "End"};
  QORXActionParams p = Action(params, 2);
  EXPECT_EQ(FactRerurnTrial(0, &p, 'FACT'), 0);
  EXPECT_EQ(Count(3), 4) << "one trial longer";
  const SInt16 ran = actually_ran;
  // Trial 3 and the rerun are both built here, yet `actually_ran` rises by one. TrialAt counts
  // from 0, so index 3 is the fourth trial and index 1 is trial 2.
  ASSERT_TRUE(Build(2, 2));
  EXPECT_EQ(actually_ran, ran + 1) << "the rerun is not counted as run";
  EXPECT_EQ(TrialAt(3).FirstEvent, TrialAt(1).FirstEvent) << "trial 2 again, last";

  std::vector<const char*> first{"3", "Random", "Start"};
  QORXActionParams q = Action(first, 4);
  SInt16 other = 9;
  // The 9 is queued beforehand because in an empty list a 3 added at either end would land at
  // index 0.
  AddToZYMList(randomReinsertTrials, &other, 0);
  FactRerurnTrial(0, &q, 'FACT');
  EXPECT_EQ(*static_cast<SInt16*>(GetFromList(randomReinsertTrials, 0)), 3) << "put first";
}

TEST_F(FactorFunctionsTest, QuittingABlockLeavesItsTrialsOut) {
  Open({"Exp::\r Blocks: Ten\r", "Ten::\r FixedCycles: 10\r Events: E\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(Count(), 10);
  ASSERT_TRUE(Build(3));
  // Without a name the action quits the block of its own trial. With 3 of 10 trials built, 10 - 3
  // = 7 are skipped.
  std::vector<const char*> none;
  QORXActionParams p = Action(none, 3);
  EXPECT_EQ(FactQuitBlock(0, &p, 'FACT'), 0);
  EXPECT_EQ(skipped_block_count, 7);
  EXPECT_EQ(continueSameBlock, 0);

  std::vector<const char*> named{"Elsewhere"};
  QORXActionParams q = Action(named, 3);
  EXPECT_FALSE(Completes([&] { FactQuitBlock(0, &q, 'FACT'); }));
  // The literal is split after \xD2 because the "E" that follows is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(messages.last().text, "Unable to find block \xD2" "Elsewhere\xD3 for QuitBlock[].");
}

// The skip and the queued rerun belong to the experiment that ends: the
// builder's reset clears them, so the next opening counts in full.
TEST_F(FactorFunctionsTest, SkipsAndRerunsOfAnEndedExperimentDoNotChangeTheNextCount) {
  Open({"Exp::\r Blocks: Ten\r", "Ten::\r FixedCycles: 10\r Events: E\r", "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_TRUE(Build(3));
  std::vector<const char*> none;
  QORXActionParams p = Action(none, 3);
  FactQuitBlock(0, &p, 'FACT');
  // Queues a rerun by hand, which takes both the list entry and the matching step of
  // `rerun_extras`. The count is then 10 - 7 + 1 = 4.
  SInt16 again = 2;
  AddToZYMList(endReinsertTrials, &again, 0);
  ++rerun_extras;
  ASSERT_EQ(Count(), 4) << "3 run, 7 skipped, 1 rerun";
  DeinitIMSBuilder(1);
  // Keeps the fixture's tally right after the manual reset, before the second run is prepared.
  --prepared;
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(Count(), 10);
  EXPECT_EQ(endReinsertTrials->count, 0);
}

TEST_F(FactorFunctionsTest, ANestedBlockCountsOneTrialRunPerTrial) {
  Open({"Exp::\r Blocks: Outer\r", "Outer::\r FixedCycles: 1\r Blocks: Inner\r", "Inner::\r FixedCycles: 3\r Events: E\r",
        "E::\r EventType: NULL\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(Count(), 3);
  ASSERT_TRUE(Build(3));
  // Choosing a trial walks through Outer and then Inner, but the inner block must gain one per
  // trial, so three trials give 3.
  EXPECT_EQ(blockList[0].subBlocks[0].trialsRunSoFar, 3) << "one per trial, not one per level of the choice";
}

TEST_F(FactorFunctionsTest, DevicesReadTheirStimuliThroughTheBuilder) {
  Open({"Exp::\r Events: E\r", "E::\r Stimuli: S1 S2 S3\r", "S1::\r Stimulus: one\r Color: red\r",
        "S2::\r Stimulus: two\r UseStimulus: FALSE\r", "S3::\r Color: green\r"});
  ASSERT_TRUE(Prepare());
  Count();
  ASSERT_TRUE(Build(1));
  ASSERT_EQ(Allocations().size(), 1u);
  // Texts and colors stay in step by position: S1 gives "one" and "red", and S3 holds its place in
  // the texts with "NULL" so that "green" is still second.
  EXPECT_EQ(Allocations()[0].texts, (std::vector<std::string>{"one", "NULL"})) << "S2 is left out, S3 has no text";
  EXPECT_EQ(Allocations()[0].colors, (std::vector<std::string>{"red", "green"}));
  // Index 0 is the start of the trial and the events follow from 1, so E is 1 even when written
  // "e", and -1 means no match.
  EXPECT_EQ(FactMatchEventIndex(const_cast<char*>("START")), 0);
  EXPECT_EQ(FactMatchEventIndex(const_cast<char*>("e")), 1);
  EXPECT_EQ(FactMatchEventIndex(const_cast<char*>("Other")), -1);
  // Two stimuli were kept, so 2 is the first index past them; both ends must answer null instead
  // of reading outside the list.
  EXPECT_EQ(CheckCountGetFromList(tokensForODEV, -1), nullptr);
  EXPECT_EQ(CheckCountGetFromList(tokensForODEV, 2), nullptr);
}

TEST_F(FactorFunctionsTest, AFourthListComesFreshAndEveryReferenceIsGivenBack) {
  std::string refs = "Exp::\r Events: E\r Many:";
  // 300 references are more than a byte can count, so a narrowed count or index would show. T
  // exists as an entry so that each one can be resolved.
  for (int i = 0; i < 300; ++i) refs += " T";
  refs += "\r";
  Open({refs.c_str(), "E::\r EventType: NULL\r", "T::\r"});
  ASSERT_TRUE(Prepare());
  ZYMList sources = reinterpret_cast<ZYMList>(FactGetDefSource());
  ASSERT_NE(sources, nullptr);
  // Each list handed out is kept here, as each must be given back separately. The source list and
  // three appended ones make four, one more than the pool supplies.
  std::vector<ZYMList> lists{sources};
  for (int i = 0; i < 3; ++i) lists.push_back(reinterpret_cast<ZYMList>(FactAppendInfo(sources, 0, nullptr)));
  int pooled = 0;
  for (ZYMList l : lists)
    for (const factor::ListAvailStruct& slot : InfoLists)
      if (slot.list == l) ++pooled;
  EXPECT_EQ(pooled, 3) << "three from the pool, one fresh";

  TokenValue* many = nullptr;
  EXPECT_EQ(FactGetAttribRefList(sources, 0, const_cast<char*>("Many"), &many), 300);
  ZYMList single = nullptr;
  // Reference indices start at 0, so 299 is the last of 300 and 300 must fail.
  EXPECT_EQ(FactRef2Source(many, 299, &single), 1);
  ASSERT_NE(single, nullptr);
  FactDoneWithInfoList(single);
  EXPECT_EQ(FactRef2Source(many, 300, &single), 0) << "beyond the list";
  FactDoneWithRefList(many);
  // The fresh list goes back through the same call as the pooled ones, so a caller need not know
  // which kind it holds. Afterwards no pool slot may still be marked as used.
  for (ZYMList l : lists) FactDoneWithInfoList(l);
  for (const factor::ListAvailStruct& slot : InfoLists) EXPECT_EQ(slot.used, 0);
}

}  // namespace
