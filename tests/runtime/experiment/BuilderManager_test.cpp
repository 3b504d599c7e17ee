// The builder manager's loading and releasing rules, the messages it sends
// on the way, the console calls' bracket and the devices' forwarding.
#include <cstring>

#include "ExperimentTestSupport.h"

namespace {

using builder_test::MakeBuilder;
using builder_test::P;

// Loads, shares and releases trials builders, and checks the messages the builder modules receive,
// the count of holders and the text of each report. The script's Format entry for the current
// experiment selects the builder, and interId shows which one is bound, 0 meaning none. IMSBInited
// counts the holders, so each successful InitIMSBuilder needs its own DeinitIMSBuilder before the
// module is let go. Console calls take and return such a hold themselves, and the device calls are
// forwarded only while a builder is bound.
constexpr const char* kFactorRow = "Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)";

struct BuilderManagerTest : ExperimentTest {
  // The test builders: module 0 as "Factor", module 1 as "Original".
  void SetUp() override {
    ExperimentTest::SetUp();
    MakeBuilder(0);
    MakeBuilder(1);
    // One row gives module 0 three names, each with its own ID, so a test can tell under which
    // name the module was loaded.
    Register({{kFactorRow, ModuleMain<0>}, {"Original(ORIG)", ModuleMain<1>}});
  }
};

TEST_F(BuilderManagerTest, NoFormatLoadsFactorUnderItsOwnID) {
  Script({"Exp1::\r Trials: 3\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_EQ(interId, SInt32('FACT'));
  EXPECT_STREQ(rememberFormatName, "Factor");
  ASSERT_EQ(Module(0).Count('BINT'), 1u);
  // The ID has to be right from the first message on, not only once the builder is bound.
  for (const ReceivedMessage& r : Module(0).received) EXPECT_EQ(r.id, SInt32('FACT')) << CodeText(r.msg);
  EXPECT_EQ(Module(1).received.size(), 0u);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(BuilderManagerTest, FormatNamesTheBuilderAndAnUnknownOneIsReported) {
  Script({"Exp1::\r Format: Barbecue\r", "Exp2::\r Format: Nothing\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_EQ(interId, SInt32('BBQ ')) << "the module's variant follows the name it was loaded under";
  EXPECT_EQ(Module(0).received.back().id, SInt32('BBQ '));
  ASSERT_EQ(DeinitIMSBuilder(0), 1);

  // Both experiments are in the script already, so changing the current name is enough to select
  // the other Format entry.
  std::strcpy(currentExperimentName, "Exp2");
  EXPECT_EQ(InitIMSBuilder(0, 0), 0);
  // A failed lookup must leave neither a bound builder nor a counted holder, or the next release
  // would be out of step.
  EXPECT_EQ(interId, 0);
  EXPECT_EQ(IMSBInited, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Trials Builder");
  EXPECT_EQ(messages.last().icon, 0);
  EXPECT_EQ(messages.last().text, "Unknown trials builder: Nothing");
}

TEST_F(BuilderManagerTest, HoldersKeepTheBuilderUntilTheLastGivesItBack) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  // A second call for the same builder only raises the holder count, so it needs a release of its
  // own.
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_EQ(Module(1).Count('INIT'), 1u) << "the second holder loads nothing";
  EXPECT_EQ(Module(1).Count('BINT'), 1u);

  // One holder of two is left, so the module stays bound and secured and is not told to close.
  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  EXPECT_EQ(interId, SInt32('ORIG'));
  EXPECT_EQ(IsQORXSecured('ORIG'), 1);
  EXPECT_EQ(Module(1).Count('BDIN'), 0u);

  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  EXPECT_EQ(Module(1).Count('BDIN'), 1u);
  EXPECT_EQ(Module(1).Count('BRES'), 0u) << "no holder prepared a run";
  EXPECT_EQ(interId, 0);
  EXPECT_EQ(IsQORXSecured('ORIG'), 0);
}

TEST_F(BuilderManagerTest, ARunPreparesAndResetsWhileTheRunWindowKeepsItsHold) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  // Starts at a value that is not passed as a mode, so the later check fails if 'BPRE' never
  // arrives.
  SInt16 modeSeen = -1;
  Module(1).onMessage = [&](SInt32 msg, void* data) {
    if (msg == 'BPRE') modeSeen = *static_cast<SInt16*>(data);
  };
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);  // the run window
  // The first argument asks for a run to be prepared; the second is the mode that travels with
  // 'BPRE'.
  ASSERT_EQ(InitIMSBuilder(1, 2), 1);  // a practice run
  EXPECT_EQ(modeSeen, 2);

  // Releasing with 1 resets the run, which sends 'BRES'. The closing 'BDIN' has to wait, because
  // the run window still holds the builder.
  ASSERT_EQ(DeinitIMSBuilder(1), 1);
  EXPECT_EQ(Module(1).Count('BRES'), 1u);
  EXPECT_EQ(Module(1).Count('BDIN'), 0u);
  EXPECT_EQ(interId, SInt32('ORIG'));

  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  EXPECT_EQ(Module(1).Count('BDIN'), 1u);
}

TEST_F(BuilderManagerTest, ARefusedBuilderIsForgottenAndNotLeftHeld) {
  struct Case {
    const char* name;
    std::vector<SInt32> answers;
    bool dropSlot;
  };
  const Case cases[] = {
      {"no answer to 'BINT'", {'BPRE'}, false},
      {"a slot code missing from its table", {'BINT', 'BPRE'}, true},
  };
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  for (const Case& c : cases) {
    MakeBuilder(1, c.answers);
    // Takes the last procedure out of the builder's table, so that 'BINT' is answered but the
    // binding of the slots fails.
    if (c.dropSlot) Module(1).rows.pop_back();
    EXPECT_EQ(InitIMSBuilder(0, 0), 0) << c.name;
    EXPECT_EQ(interId, 0) << c.name;
    EXPECT_EQ(IMSBInited, 0) << c.name;
    EXPECT_EQ(IsQORXSecured('ORIG'), 0) << c.name << ": the hold taken for binding is given back";
    // -1 is the answer given without a bound builder, which shows that no slot filled before the
    // failure stays in use.
    EXPECT_EQ(MatchEventList(const_cast<char*>("e")), -1) << c.name << ": no slot reaches the builder";
    EXPECT_EQ(messages.count(), 0u) << c.name << ": the refusal has no message of its own";
    // The purge succeeds only if no hold is left on the module, and it makes the next case load
    // the module afresh.
    EXPECT_EQ(PurgeQORX('ORIG'), 1) << c.name;
  }
}

TEST_F(BuilderManagerTest, AnUnansweredPrepareGivesTheUseBack) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  // Binding succeeds with this answer; the failure comes one step later, at 'BPRE', when the hold
  // and the count have been taken and must both be undone.
  MakeBuilder(1, {'BINT'});
  EXPECT_EQ(InitIMSBuilder(1, 0), 0);
  EXPECT_EQ(IMSBInited, 0);
  EXPECT_EQ(interId, 0);
  EXPECT_EQ(IsQORXSecured('ORIG'), 0);
}

TEST_F(BuilderManagerTest, ReleaseFailuresAreReported) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  // Leaves 'BRES' unanswered, so that the prepare works and only the reset fails.
  MakeBuilder(1, {'BINT', 'BPRE'});
  ASSERT_EQ(InitIMSBuilder(1, 0), 1);
  EXPECT_EQ(DeinitIMSBuilder(1), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Trials Builder");
  EXPECT_EQ(messages.last().icon, 7);
  EXPECT_EQ(messages.last().text, "Builder reset call failed.");
  // The failed reset is reported through the result and the message, but the builder is released
  // all the same.
  EXPECT_EQ(interId, 0);

  // A holder given back with none left is a consistency failure and counts nothing.
  messages.clear();
  EXPECT_EQ(DeinitIMSBuilder(0), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text.rfind("IMSBInited", 0), 0u) << messages.last().text;
  // The count stays at 0 and does not fall to -1, so a later load still starts from a true count.
  EXPECT_EQ(IMSBInited, 0);
}

TEST_F(BuilderManagerTest, SwitchingExperimentsReleasesTheOtherBuilder) {
  Script({"Exp1::\r Format: Original\r", "Exp2::\r Format: Factor\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  std::strcpy(currentExperimentName, "Exp2");
  // Asking for another experiment's builder while one is held swaps the module but keeps the
  // count: 1 hold carried over plus this one makes 2.
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_EQ(interId, SInt32('FACT'));
  EXPECT_EQ(IsQORXSecured('ORIG'), 0);
  EXPECT_EQ(IMSBInited, 2) << "the run window's hold carries over";
  // Two holds need two releases, and only the second closes the new builder.
  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  ASSERT_EQ(DeinitIMSBuilder(0), 1);
  EXPECT_EQ(IsQORXSecured('FACT'), 0);
  EXPECT_EQ(Module(0).Count('BDIN'), 1u);
}

TEST_F(BuilderManagerTest, ALongFormatNameIsRememberedCutToItsField) {
  MakeBuilder(2);
  qorx_test::AddTestingQORX("TrialsBuilderWithLongName(TBLN)", ModuleMain<2>);
  Script({"Exp1::\r Format: TrialsBuilderWithLongName\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  EXPECT_EQ(interId, SInt32('TBLN')) << "the whole name is looked up";
  // The remembered name keeps kFormatNameSize - 1 characters and the closing null, so a buffer of
  // kFormatNameSize is enough for GetDescStrings.
  EXPECT_EQ(std::string(rememberFormatName), std::string("TrialsBuilderWithLongName").substr(0, kFormatNameSize - 1));
  char format[kFormatNameSize], info[256], count[256];
  GetDescStrings(format, info, count, nullptr);
  EXPECT_STREQ(format, rememberFormatName);
}

TEST_F(BuilderManagerTest, BuildSetsAndCheckDataNeedABoundBuilder) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  infstr inf = newinfstr(16);
  // Both calls take no arguments and fail in the same way, with a report that begins with the name
  // of the variable they check.
  for (auto call : {StartIMSBBuildSet, EndIMSBBuildSet}) {
    messages.clear();
    call();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text.rfind("interId", 0), 0u) << messages.last().text;
  }
  WriteIMSBCheckData(inf);
  EXPECT_EQ(messages.last().text.rfind("interId", 0), 0u);
  EXPECT_EQ(Module(1).received.size(), 0u) << "nothing is sent to an unbound builder";

  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  StartIMSBBuildSet();
  EndIMSBBuildSet();
  EXPECT_EQ(Module(1).Count('BSTA'), 1u);
  EXPECT_EQ(Module(1).Count('BEND'), 1u);
  tossinfstr(inf);
}

// Console calls made while no builder is held load one for the call only.
QORXArg CheckRefsBad(QORXArg ok) {
  *reinterpret_cast<SInt16*>(ok) = 0;
  return 0;
}
// Extension arguments are integers that here carry the addresses of the caller's text buffers, so
// each one is cast back before it is written to.
QORXArg Describe(QORXArg info, QORXArg count, QORXArg) {
  std::strcpy(reinterpret_cast<char*>(info), "3 blocks");
  std::strcpy(reinterpret_cast<char*>(count), "24");
  return 0;
}
// Shows which of the count procedures ran last: 'R' for the run count, 'P' for the practice count,
// or the number that was set.
SInt16 lastCountCall = 0;
QORXArg ScriptCountRun(QORXArg value, QORXArg) {
  lastCountCall = 'R';
  *reinterpret_cast<SInt16*>(value) = 12;
  return 0;
}
QORXArg ScriptCountPractice(QORXArg value, QORXArg) {
  lastCountCall = 'P';
  *reinterpret_cast<SInt16*>(value) = 4;
  return 0;
}
QORXArg SetCountPractice(QORXArg value, QORXArg) {
  lastCountCall = *reinterpret_cast<SInt16*>(value);
  return 0;
}

TEST_F(BuilderManagerTest, ConsoleCallsBracketTheirOwnHold) {
  Script({"Exp1::\r Format: Factor\r", "Exp2::\r Format: Original\r"}, "Exp1");
  // These rows go in before any builder is loaded, because the procedures are looked up in the
  // module's table when the builder is bound.
  Module(0).rows.push_back({'BCRF', P(CheckRefsBad)});
  Module(0).rows.push_back({'BDEF', P(Describe)});
  Module(0).rows.push_back({'BSCR', P(ScriptCountRun)});
  Module(0).rows.push_back({'BSCP', P(ScriptCountPractice)});
  Module(0).rows.push_back({'BCSP', P(SetCountPractice)});

  EXPECT_EQ(CheckScriptReferences(), 0);
  EXPECT_EQ(interId, 0) << "the call's own hold is given back";
  // One closing message shows that the single call went through the whole cycle of load, bind, ask
  // and release.
  EXPECT_EQ(Module(0).Count('BDIN'), 1u);

  // The texts start as "old" so that the checks below prove they were written over.
  char format[kFormatNameSize], info[256] = "old", count[256] = "old";
  GetDescStrings(format, info, count, nullptr);
  EXPECT_STREQ(format, "Factor");
  EXPECT_STREQ(info, "3 blocks");
  EXPECT_STREQ(count, "24");

  SInt16 value = 0;
  // 0 reads the run count and 1 the practice count; each goes to a procedure of its own.
  GetScriptCount(0, &value, nullptr);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(lastCountCall, 'R');
  GetScriptCount(1, &value, nullptr);
  EXPECT_EQ(value, 4);
  SetScriptCount(1, 30);
  EXPECT_EQ(lastCountCall, 30);

  // A builder that does not check its references answers that they hold.
  std::strcpy(currentExperimentName, "Exp2");
  EXPECT_EQ(CheckScriptReferences(), 1);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(BuilderManagerTest, AConsoleCallWhoseBuilderFailsToLoadGivesNothingBack) {
  Script({"Exp1::\r Format: Nothing\r"}, "Exp1");
  // The answer is 0 because the references could not be checked at all, unlike a builder that
  // merely has no such procedure, which gives 1.
  EXPECT_EQ(CheckScriptReferences(), 0);
  ASSERT_EQ(messages.count(), 1u) << "only the unknown builder is reported, no holder count failure";
  EXPECT_EQ(messages.last().text, "Unknown trials builder: Nothing");
  EXPECT_EQ(IMSBInited, 0);

  // Without a current experiment the bracket fails with the shell's report.
  messages.clear();
  CurrentInChange = 0;
  char format[kFormatNameSize], info[8] = "x", count[8] = "x";
  // The texts come back empty instead of keeping "x", so a caller that ignores the failure shows
  // nothing stale.
  GetDescStrings(format, info, count, nullptr);
  EXPECT_STREQ(info, "");
  EXPECT_STREQ(count, "");
  EXPECT_EQ(IMSBInited, 0);
  EXPECT_EQ(ExperimentEntry(), nullptr);
}

TEST_F(BuilderManagerTest, ExperimentEntryIsQuietAndTheShellReportsAMissingOne) {
  // The script holds Exp1 while the current experiment is Exp9, so the lookup of the entry has
  // nothing to find.
  Script({"Exp1::\r Format: Original\r"}, "Exp9");
  EXPECT_EQ(ExperimentEntry(), nullptr);
  EXPECT_EQ(messages.count(), 0u);
  // The same missing entry is reported here, because loading a builder cannot go on without it.
  EXPECT_EQ(InitIMSBuilder(0, 0), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Exp9"), std::string::npos) << messages.last().text;

  std::strcpy(currentExperimentName, "Exp1");
  EXPECT_NE(ExperimentEntry(), nullptr);
}

TEST_F(BuilderManagerTest, DevicesReachTheBoundBuilderOnlyWhileItIsBound) {
  Script({"Exp1::\r Format: Original\r"}, "Exp1");
  ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  char buffer[256] = "";
  Ptr source = reinterpret_cast<Ptr>(&buffer);
  EXPECT_EQ(get_attribs(source, 0, const_cast<char*>("Volume"), buffer), 1);
  EXPECT_STREQ(buffer, "found");
  EXPECT_EQ(builder_test::calls().lastSource, source) << "the source is handed on unchanged";
  get_attribs_source_name(source, 0, buffer);
  EXPECT_STREQ(buffer, "Block1");
  ASSERT_EQ(DeinitIMSBuilder(0), 1);

  // A released builder's procedures are not called again.
  builder_test::calls().attribsAsked.clear();
  // Old text in the buffer shows that the unbound call clears it and does not merely return 0.
  std::strcpy(buffer, "stale");
  EXPECT_EQ(get_attribs(source, 0, const_cast<char*>("Volume"), buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(builder_test::calls().attribsAsked.empty());
  EXPECT_EQ(get_stim_value(nullptr, 0), nullptr);
  // With no builder to join sources, the new source itself is the answer, so the caller does not
  // lose it.
  EXPECT_EQ(append_source_to_list(nullptr, 0, source), source);
}

}  // namespace
