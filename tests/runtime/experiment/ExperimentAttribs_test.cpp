// The experiment's attributes: what they put into the compiled experiment
// and which timer, input devices and data filters they connect.
#include <string>
#include <vector>

#include "ExperimentTestSupport.h"
#include "runtime/data/DFILs.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Fixture for readings of the current experiment's attributes, with two scriptable modules
// standing as the data filters StandardData and Tally. A reading leaves a timer, input devices and
// filters connected in globals, so whatever a test connects must be released before the base
// fixture resets the registry and closes the zones.
class ExperimentAttribs : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    // Registered after the base set-up, which empties the registry. StandardData has to be there
    // because a reading falls back on it when the script names no filter.
    Register({{"StandardData(StdD)", ModuleMain<1>}, {"Tally(TALY)", ModuleMain<2>}});
    run_one_trial_flag = 0;
    totalTrialsToRun = 0;
  }
  void TearDown() override {
    CleanUpDataFilters();
    DisconnectIDEVs();
    DisconnectTimer();
    ExperimentTest::TearDown();
  }
  // The reading runs inside a shelter, so a cancel comes back as false instead of unwinding
  // through the test.
  bool Read() {
    return Completes([] { GetExperimentAttribs(); });
  }
  // Lists the connected devices in list order. A null list, as after a cancelled reading, gives an
  // empty result.
  static std::vector<std::string> Devices() {
    std::vector<std::string> out;
    for (SInt16 i = 0; idevs && i < idevs->count; ++i) out.push_back(static_cast<IDEV*>(GetFromList(idevs, i))->name);
    return out;
  }
  static std::vector<std::string> Filters() {
    std::vector<std::string> out;
    for (SInt16 i = 0; dfilNames && i < dfilNames->count; ++i)
      out.push_back(static_cast<char*>(GetFromList(dfilNames, i)));
    return out;
  }
  // File attributes are held as indexes into Experiment.FileNames, and a negative index means that
  // no file is named.
  static std::string FileName(SInt16 index) {
    return index < 0 ? "" : static_cast<char*>(GetFromList(Experiment.FileNames, index));
  }
};

TEST_F(ExperimentAttribs, InputDevicesAndDataFiltersDefaultOnlyWhenNoneAreNamed) {
  struct Case {
    const char* attrs;
    std::vector<std::string> devices;
    std::vector<std::string> filters;
  };
  // When is expected in both cases, with Key added after it, whereas StandardData gives way once
  // the script names Tally.
  const Case cases[] = {
      {"", {"When"}, {"StandardData"}},
      {" InputDevices: Key\r DataFilters: Tally\r", {"When", "Key"}, {"Tally"}},
  };
  for (const Case& c : cases) {
    const std::string exp = std::string("Exp::\r Timer: Macintosh\r") + c.attrs;
    Script({exp.c_str()}, "Exp");
    ASSERT_TRUE(Read()) << c.attrs;
    EXPECT_EQ(Devices(), c.devices) << c.attrs;
    EXPECT_EQ(Filters(), c.filters) << c.attrs;
    EXPECT_EQ(CancelDepth(), 0);
    // The expected lists describe one reading alone, so the connections of this case must be gone
    // before the next script is read.
    CleanUpDataFilters();
    DisconnectIDEVs();
    DisconnectTimer();
  }
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
}

TEST_F(ExperimentAttribs, DataFiltersThatDoNotLoadWarnAndTheOpeningGoesOn) {
  Script({"Exp::\r Timer: Macintosh\r DataFilters: Missing\r"}, "Exp");
  // OK is the default: the run goes on, warned of the filter by its name.
  ASSERT_TRUE(Read());
  EXPECT_TRUE(Filters().empty());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Data Filter Manager");
  EXPECT_EQ(messages.last().text, "No data filter named \"Missing\" could be loaded: it will record nothing in this run.");
}

TEST_F(ExperimentAttribs, TitleLogNameAndDocuments) {
  // The title is cut, not refused: of these 300 characters the first 255 are kept.
  const std::string longTitle(300, 'T');
  const std::string exp = "Exp::\r Timer: Macintosh\r Title: " + longTitle +
                          "\r Instructions: IntroText\r Debrief: ByeText\r RestPeriod: 5000\r";
  Script({exp.c_str()}, "Exp");
  ASSERT_TRUE(Read());
  EXPECT_EQ(std::string(Experiment.Title), longTitle.substr(0, 255));
  // The script has no LogFile entry here, so the log takes its default name.
  EXPECT_EQ(FileName(Experiment.log_file.index), "Mentova.log");
  EXPECT_EQ(FileName(Experiment.instruction_file), "IntroText");
  EXPECT_EQ(FileName(Experiment.debrief_file), "ByeText");
  EXPECT_EQ(Experiment.RestPeriod, 5000);
}

TEST_F(ExperimentAttribs, ALogEntryNamesTheLogAndAMissingTitleIsTheEntrysName) {
  // The log's name comes from an entry of its own called LogFile, not from an attribute of the
  // experiment.
  Script({"Exp::\r Timer: Macintosh\r", "LogFile:: SessionLog\r"}, "Exp");
  run_one_trial_flag = 1;
  ASSERT_TRUE(Read());
  EXPECT_STREQ(Experiment.Title, "Exp");
  EXPECT_EQ(FileName(Experiment.log_file.index), "SessionLog");
  // A one-trial run shows no documents and takes no rest.
  EXPECT_EQ(Experiment.instruction_file, -1);
  EXPECT_EQ(Experiment.debrief_file, -1);
  EXPECT_EQ(Experiment.RestPeriod, 0);
  run_one_trial_flag = 0;
}

// NumRests is the number of trials from one rest to the next, worked out as the trials divided by
// one more than the rest periods, rounded up. Two rest periods cut 10 trials into three stretches
// of at most 4, and 9 trials into three of 3. A count of zero or below gives no rests, and an
// explicit NumRests of 7 wins over the derived value.
TEST_F(ExperimentAttribs, RestsBetweenTrialsFromTheNumberOfRestPeriods) {
  struct Case {
    const char* attrs;
    SInt16 trials;
    SInt16 numRests;
  };
  const Case cases[] = {
      {" NumRestPeriods: 2\r", 10, 4}, {" NumRestPeriods: 2\r", 9, 3},  {" NumRestPeriods: 0\r", 10, 0},
      {" NumRestPeriods: -1\r", 10, 0}, {" NumRests: 7\r NumRestPeriods: 2\r", 10, 7}, {"", 10, 0},
  };
  for (const Case& c : cases) {
    const std::string exp = std::string("Exp::\r") + c.attrs;
    Script({exp.c_str()}, "Exp");
    // The interval is derived from this total while the attributes are read, so it has to be set
    // first.
    totalTrialsToRun = c.trials;
    ReinstateAttribs(GetCurExpEntry(-1));
    EXPECT_EQ(Experiment.NumRests, c.numRests) << c.attrs << c.trials;
  }
}

// Experiment.Flags holds an index into FlagStrings at this stage, not flag bits. Two readings of
// the same entry append the text twice and leave Flags on the newer copy, so an index saved from
// an earlier reading no longer equals it. Without a Flags attribute the index is -1.
TEST_F(ExperimentAttribs, EachReadingAddsTheFlagTextAgain) {
  Script({"Exp::\r Flags: ShowCursor NoFeedback\r"}, "Exp");
  EntryRef* exp = GetCurExpEntry(-1);
  const SInt16 before = Experiment.FlagStrings->count;
  ReinstateAttribs(exp);
  const SInt16 first = Experiment.Flags;
  ReinstateAttribs(exp);
  EXPECT_EQ(Experiment.FlagStrings->count, before + 2);
  EXPECT_NE(Experiment.Flags, first);
  EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.FlagStrings, Experiment.Flags)), "ShowCursor NoFeedback");
  Script({"Exp::\r"}, "Exp");
  ReinstateAttribs(GetCurExpEntry(-1));
  EXPECT_EQ(Experiment.Flags, -1);
}

// V carries an init attribute and nothing else, and declaring it cancels the reading. The devices
// and filters must then be null and the cancel stack back at depth zero, or the next opening would
// start on leftovers.
TEST_F(ExperimentAttribs, ACancelledDeclarationLeavesNothingConnected) {
  Script({"Exp::\r Timer: Macintosh\r ExpVariables: V\r", "V::\r init: 1\r"}, "Exp");
  EXPECT_FALSE(Read());
  EXPECT_EQ(dfils, nullptr);
  EXPECT_EQ(idevs, nullptr);
  EXPECT_EQ(CancelDepth(), 0);
}

}  // namespace
