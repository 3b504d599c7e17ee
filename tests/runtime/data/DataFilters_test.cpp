// The data-filter manager: which filters an experiment connects, what each
// of 'Dopn', 'Ddat' and 'Dcls' carries, runs that deliver nothing, and the
// data queries' answers for trials and events that do not exist.
#include "DataTestSupport.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

// One message as a filter received it, copied into plain values during delivery so that a test can
// check it after the run has ended.
struct Seen {
  SInt32 msg;
  SInt16 n;
  std::vector<SInt16> trials;  // of the records the message pointed at
  // True when no record pointer came with the message, which includes a parameter block whose data
  // field is null.
  bool null;
};

// The log is static, so it outlives a single test and MakeFilter has to clear it. The module
// number is used directly as the index and must lie in 0 to 7.
std::vector<Seen>& SeenBy(int module) {
  static std::vector<Seen> seen[8];
  return seen[module];
}

// Empties filter N's log and makes its module answer the three data-filter messages. A test can
// take the answers away again by clearing handles.
template <int N>
void MakeFilter() {
  SeenBy(N).clear();
  Module(N).handles = {kDFILOpen, kDFILData, kDFILClose};
}

// What each message to filter N carried, read while it was delivered.
template <int N>
SInt16 FilterMain(SInt32 msg, SInt16 n, void* data, SInt32 id) {
  if (msg == kDFILOpen || msg == kDFILData || msg == kDFILClose) {
    // The close passes the record array itself as data, while the other two messages pass a
    // DFILParams block that points to the records. Casting by message is therefore essential.
    const DataRecord* first =
        msg == kDFILClose ? static_cast<DataRecord*>(data) : data ? static_cast<DFILParams*>(data)->data : nullptr;
    Seen s{msg, n, {}, first == nullptr};
    for (SInt16 i = 0; first && i < n; ++i) s.trials.push_back(first[i].Trial);
    SeenBy(N).push_back(s);
  }
  // The log entry is made before the module replies, so even a message the module does not handle
  // is recorded.
  return ModuleMain<N>(msg, n, data, id);
}

// How often the module is secured: 0 once every connection was released.
SInt16 Secured(SInt32 id) {
  // A resource that cannot be found gives -1, so it is not mistaken for one whose connections were
  // all released.
  const QORX* rec = LoadQORXProc(nullptr, id, 0, 1);
  return rec ? rec->secured : SInt16{-1};
}

struct FilterTest : DataTest {
  // The number in FilterMain<N> must match the one given to MakeFilter<N>, since it selects both
  // the log and the module.
  void SetUp() override {
    DataTest::SetUp();
    MakeFilter<1>();
    MakeFilter<2>();
    Register({{"F1(FIL1:DFIL)", FilterMain<1>}, {"F2(FIL2:DFIL)", FilterMain<2>}});
  }
  // Lists the connected filters in connection order. Each item holds only an index into dfilNames,
  // and a null dfils gives an empty list.
  static std::vector<std::string> Connected() {
    std::vector<std::string> names;
    for (SInt16 i = 0; dfils && i < dfils->count; ++i) {
      const auto* item = static_cast<DFILItem*>(GetFromList(dfils, i));
      names.push_back(static_cast<char*>(GetFromList(dfilNames, item->name)));
    }
    return names;
  }
  static std::vector<SInt32> Codes(int module) {
    std::vector<SInt32> out;
    for (const Seen& s : SeenBy(module)) out.push_back(s.msg);
    return out;
  }
};

TEST_F(FilterTest, TheExperimentConnectsItsNamedFiltersOnceEachOrStandardDataAlone) {
  struct Case {
    const char* attributes;
    std::vector<std::string> connected;
  } cases[] = {
      {"", {"StandardData"}},
      {" DataFilters: F1\r", {"F1"}},
      {" DataFilters: F1 F2 F1\r", {"F1", "F2"}},
  };
  for (const Case& c : cases) {
    Experiment1(c.attributes);
    ConnectExperimentDataFilters(ExperimentEntry());
    EXPECT_EQ(Connected(), c.connected) << c.attributes;
    // Nothing was opened here, so this also checks that closing releases filters that were merely
    // connected. The next case needs to start without a list.
    CloseDataFilters();
    EXPECT_EQ(dfils, nullptr);
  }
  EXPECT_EQ(Secured('FIL1'), 0) << "every connection was released";
  EXPECT_EQ(Secured('StdD'), 0);
}

TEST_F(FilterTest, AFilterNamedTwiceIsDeliveredToOnce) {
  AddTrial("c1", {{"Target", 10}});
  Experiment1(" DataFilters: F1 F1\r");
  ConnectExperimentDataFilters(ExperimentEntry());
  OpenDataFilters();
  Store(Response(1, 300));
  CloseDataFilters();
  EXPECT_EQ(Codes(1), (std::vector<SInt32>{kDFILOpen, kDFILData, kDFILClose}));
}

TEST_F(FilterTest, TwoResponsesGiveTwoDeliveriesOfOneEachAndTheCloseCarriesThemAll) {
  AddTrial("c1", {{"Target", 10}});
  AddTrial("c1", {{"Target", 10}});
  Experiment1(" DataFilters: F1 F2\r");
  ConnectExperimentDataFilters(ExperimentEntry());
  OpenDataFilters();
  Store(Response(1, 300));
  Store(Response(2, 310));
  CloseDataFilters();
  for (int f : {1, 2}) {
    const std::vector<Seen>& seen = SeenBy(f);
    // One opening, one delivery for each of the two stored responses and one close make four
    // messages.
    ASSERT_EQ(seen.size(), 4u) << f;
    EXPECT_TRUE(seen[0].null) << "'Dopn' carries no record";
    EXPECT_EQ(seen[1].n, 1);
    EXPECT_EQ(seen[1].trials, std::vector<SInt16>{1});
    EXPECT_EQ(seen[2].n, 1);
    EXPECT_EQ(seen[2].trials, std::vector<SInt16>{2}) << "the second points at the second record";
    EXPECT_EQ(seen[3].msg, kDFILClose);
    EXPECT_EQ(seen[3].trials, (std::vector<SInt16>{1, 2}));
  }
}

TEST_F(FilterTest, TheCloseOfARunWithoutResponsesCarriesNothing) {
  Experiment1(" DataFilters: F1\r");
  ConnectExperimentDataFilters(ExperimentEntry());
  OpenDataFilters();
  CloseDataFilters();
  ASSERT_EQ(SeenBy(1).size(), 2u);
  EXPECT_EQ(SeenBy(1)[1].msg, kDFILClose);
  EXPECT_EQ(SeenBy(1)[1].n, 0);
  EXPECT_TRUE(SeenBy(1)[1].null);
}

TEST_F(FilterTest, PracticeAndCheckRunsSendNothingAndStillReleaseTheirFilters) {
  AddTrial("c1", {{"Target", 10}});
  for (short mode : {short{PRACTICE_MODE}, short{CHECK_MODE}}) {
    // The mode is global. It is set before connecting and put back to 0 after the loop so that
    // later tests are not affected.
    VelmarEnv.expMode = mode;
    Experiment1(" DataFilters: F1\r");
    ConnectExperimentDataFilters(ExperimentEntry());
    OpenDataFilters();
    Store(Response(1, 300));
    CloseDataFilters();
    // The log stays entirely empty: even the opening and the close are withheld, not just the
    // data.
    EXPECT_TRUE(SeenBy(1).empty()) << mode;
    EXPECT_EQ(Secured('FIL1'), 0) << "released: " << mode;
    EXPECT_EQ(dfils, nullptr);
  }
  VelmarEnv.expMode = 0;
}

TEST_F(FilterTest, TheBlockKeepsItsPlaceSoTheCloseShowsTheEndToAKeptPointer) {
  Experiment1(" DataFilters: F1\r");
  ConnectExperimentDataFilters(ExperimentEntry());
  Experiment.NumRests = 10;
  Experiment.RestPeriod = 3000;
  OpenDataFilters();
  // The pointer is taken while the run is open and read again after the close, so the block must
  // be neither moved nor freed in between.
  DFILParams* kept = DataFilterParams();
  EXPECT_EQ(kept->numRests, 10);
  EXPECT_EQ(kept->restPeriod, 3000);
  EXPECT_STREQ(kept->scriptFile, "exp.txt");
  // Set after the opening, so the kept block can show 98765 only if the close refreshes it.
  Experiment.EndTime = 98765;
  CloseDataFilters();
  EXPECT_EQ(kept->endTime, 98765);
}

TEST_F(FilterTest, ANameThatLoadsNothingIsReportedOkGoesOnAndCancelCancels) {
  Experiment1(" DataFilters: Nope F1\r");
  // The default of the notice is OK: the run goes on with F1.
  EXPECT_TRUE(Completes([] { ConnectExperimentDataFilters(ExperimentEntry()); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("\"Nope\""), std::string::npos) << messages.last().text;
  EXPECT_EQ(Connected(), std::vector<std::string>{"F1"});
  // Drops the F1 connection left by the first half, so the second attempt starts with no filters
  // connected.
  CleanUpDataFilters();

  const MsgPrintHook capture = MsgPrintStartHook;
  // Stands in for the user choosing Cancel: it stores that answer when a result pointer is given.
  // The hook is global, so the previous one is saved and restored.
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = MSG_CANCEL;
    return 1;
  };
  EXPECT_FALSE(Completes([] { ConnectExperimentDataFilters(ExperimentEntry()); }));
  MsgPrintStartHook = capture;
}

TEST_F(FilterTest, AFilterThatDoesNotAnswerTheOpeningCancelsTheRun) {
  // Undoes what SetUp gave module 2. Connecting still succeeds, and the refusal shows only when
  // the opening message goes unanswered.
  Module(2).handles = {};
  Experiment1(" DataFilters: F2\r");
  ConnectExperimentDataFilters(ExperimentEntry());
  EXPECT_FALSE(Completes([] { OpenDataFilters(); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "F2 is not a data filter.");
  EXPECT_EQ(messages.last().header, "Data Filter Manager");
}

// ---- Queries ----------------------------------------------------------------------------

TEST_F(FilterTest, QueriesOutsideTheTrialsAndEventsGiveNullOrZero) {
  AddTrial("c1", {{"Target", 25, 40, "T1"}}, 2000);
  EXPECT_EQ(DataGetNumTrials(), 1);
  // Event 0 exists beside the added Target, which is event 1. Its onset is 0 and it has no tag.
  EXPECT_EQ(DataGetActualOnset(1, 0), 0);
  EXPECT_EQ(DataGetActualOnset(1, 1), 25);
  // The raw onset includes the trial's start: 2000 + 25 = 2025.
  EXPECT_EQ(DataGetRawActualOnset(1, 1), 2025);
  EXPECT_STREQ(DataGetEventTag(1, 1), "T1");
  EXPECT_EQ(DataGetEventTag(1, 0), nullptr) << "an untagged event";
  EXPECT_EQ(DataGetResponseLabel(-1), nullptr);
  // With one trial holding events 0 and 1, these pairs go below and above each range: trials 0, 2
  // and -3, then events 2 and -1.
  for (auto [t, e] : {std::pair<SInt16, SInt16>{0, 0}, {2, 0}, {1, 2}, {1, -1}, {-3, 1}}) {
    EXPECT_EQ(DataGetActualOnset(t, e), 0) << t << "," << e;
    EXPECT_EQ(DataGetActualDuration(t, e), 0) << t << "," << e;
    EXPECT_EQ(DataGetEventTag(t, e), nullptr) << t << "," << e;
    char buf[kStimStringSize];
    // Unlike the tag query, this one answers with an empty string rather than null.
    EXPECT_STREQ(DataGetEventStimString(t, e, buf), "");
  }
  EXPECT_STREQ(DataGetEventName(1, 1), "Target");
  EXPECT_EQ(DataGetEventName(1, 2), nullptr);
  EXPECT_EQ(DataGetEventName(3, 0), nullptr);
  EXPECT_EQ(messages.count(), 0u) << "no run-time error for a filter's question";
  EXPECT_EQ(DataGetConditionString(2), nullptr);
  EXPECT_EQ(DataGetNumEvents(0), 0);
  EXPECT_EQ(GetVariableName(4000), nullptr);
}

}  // namespace
