// The script-condition device "ScriptWhen": the truth of a first token,
// conditions that share an entry, firing only after a change and only
// while actions wait, one time for a poll, a condition without its entry,
// and the "ScriptEval" action.
#include "DeviceTestSupport.h"

#include "runtime/devices/ScriptIDEV.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"

namespace {

// Runs the script-condition device against small entry tables and watches what it reports. The
// fixture installs Record as the mask action, so a firing made by a poll lands in one
// function-local list, which SetUp empties. A test opens the device on its entry lines, makes
// masks from entry names, attaches numbered references, changes a first token and polls; the
// poll's result and the list then show what fired, in which order and at what time. Open comes
// before the first mask, because it both supplies the entries and connects the device.
struct Fired {
  Ptr action;
  SInt32 time;
};
std::vector<Fired>& FiredActions() {
  static std::vector<Fired> fired;
  return fired;
}
void Record(Ptr actionRef, SInt32 time) { FiredActions().push_back({actionRef, time}); }

struct ScriptWhenTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    FiredActions().clear();
    SetIDEVMaskAction(Record);
  }
  void Open(const std::vector<Slot>& entries) {
    Script(entries, nullptr);
    Register({});
    ASSERT_EQ(ConnectIDEV("ScriptWhen", WARN), SInt32('ScWn'));
  }
  static EntryRef* Entry(const char* name) {
    std::string copy = name;
    return LocateEntry(copy.data());
  }
  // Replaces token 0 of the entry. The value is copied first because SetATok is given a writable
  // buffer, not the literal.
  static void Set(const char* name, const char* value) {
    std::string copy = value;
    SetATok(Entry(name), 0, copy.data());
  }
  // Small integers dressed as pointers. They serve as labels to compare and are not dereferenced
  // in these tests.
  static Ptr Ref(int n) { return reinterpret_cast<Ptr>(static_cast<intptr_t>(n)); }
};

TEST_F(ScriptWhenTest, AFirstTokenIsFalseOnlyWhenMissingZeroOrFalse) {
  struct Case {
    const char* token;
    bool truth;
  };
  // The text decides, not its numeric value: "00" is true although it equals zero, and "FALSEHOOD"
  // shows that a false word must match as a whole.
  const Case cases[] = {{"0", false},  {"FALSE", false}, {"false", false}, {nullptr, false},
                        {"00", true},  {"1", true},      {"no", true},     {"FALSEHOOD", true}};
  for (const Case& c : cases) EXPECT_EQ(ScriptTokenIsTrue(c.token), c.truth) << (c.token ? c.token : "none");

  Open({"Empty::\r", "Yes:: 1\r", "No:: false\r"});
  for (const char* name : {"Empty", "Yes", "No"}) {
    const SInt32 mask = MakeScriptMask(name, nullptr);
    // The mask number is the index of the condition's record in evals. No poll has run yet, so the
    // truth seen here was read while the mask was made.
    EXPECT_EQ(static_cast<EvalRec*>(GetFromList(evals, static_cast<SInt16>(mask)))->truth, name[0] == 'Y') << name;
  }
}

TEST_F(ScriptWhenTest, ConditionsOnOneEntryShareAMaskAndFireOnlyAfterAChange) {
  Open({"Flag:: 1\r", "Other:: 0\r"});
  const SInt32 mask = MakeScriptMask("Flag", nullptr);
  EXPECT_EQ(MakeScriptMask("flag", nullptr), mask) << "the same entry";
  EXPECT_NE(MakeScriptMask("Other", nullptr), mask);
  AddScriptMaskAction(mask, Ref(1), 0);
  AddScriptMaskAction(mask, Ref(2), 0);
  // Making the mask already read "1", so a true value alone is no reason to fire; a poll needs a
  // change after that reading.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PollIDEVs(), 0) << "true, but unchanged since it was read";

  Set("Flag", "0");
  EXPECT_EQ(PollIDEVs(), 0) << "changed, but false";
  Set("Flag", "yes");
  EXPECT_EQ(PollIDEVs(), 1);
  ASSERT_EQ(FiredActions().size(), 2u);
  EXPECT_EQ(FiredActions()[0].action, Ref(1)) << "in the order attached";
  EXPECT_EQ(FiredActions()[1].action, Ref(2));

  // Fired actions are detached: further changes are not even read.
  Set("Flag", "0");
  // Both actions went when they fired, so the poll skips the entry and truth keeps the 1 read from
  // "yes", although the token is now "0".
  EXPECT_EQ(PollIDEVs(), 0);
  auto* rec = static_cast<EvalRec*>(GetFromList(evals, static_cast<SInt16>(mask)));
  EXPECT_EQ(rec->truth, 1) << "the last reading stands";
  Set("Flag", "2");
  AddScriptMaskAction(mask, Ref(3), 0);
  // The change to "2" came before the action was attached, yet it still fires, since no poll had
  // read the entry in between.
  EXPECT_EQ(PollIDEVs(), 1) << "attached again, the change counts";
  EXPECT_EQ(FiredActions().back().action, Ref(3));
}

TEST_F(ScriptWhenTest, ConditionsFiringInOnePollReportOneTimeAndADetachedActionDoesNot) {
  Open({"A:: 0\r", "B:: 0\r"});
  const SInt32 a = MakeScriptMask("A", nullptr);
  const SInt32 b = MakeScriptMask("B", nullptr);
  AddScriptMaskAction(a, Ref(1), 0);
  AddScriptMaskAction(b, Ref(2), 0);
  AddScriptMaskAction(b, Ref(3), 0);
  DelScriptMaskAction(b, Ref(3));
  DelScriptMaskAction(b, Ref(9));  // not attached: nothing happens
  Set("A", "1");
  Set("B", "1");
  SetMillisecs(700);
  EXPECT_EQ(PollIDEVs(), 1);
  ASSERT_EQ(FiredActions().size(), 2u);
  // B's mask was made after A's, so its record stands later in the list and its action is reported
  // first. Ref(3) was detached before the poll and is absent.
  EXPECT_EQ(FiredActions()[0].action, Ref(2)) << "the conditions are walked from the last";
  EXPECT_EQ(FiredActions()[0].time, 700);
  EXPECT_EQ(FiredActions()[1].time, 700);
  EXPECT_EQ(lastExecuteTime.time, 700);
}

TEST_F(ScriptWhenTest, AConditionWithoutItsEntryStopsTheRun) {
  Open({});
  EXPECT_FALSE(Completes([] { MakeScriptMask("Nowhere", nullptr); }));
  EXPECT_EQ(messages.last().header, "ScriptWhen");
  EXPECT_EQ(messages.last().text, "The entry \"Nowhere\" could not be found for a script evaluation condition.");
}

TEST_F(ScriptWhenTest, ScriptEvalEvaluatesTheEntriesItFindsAndReportsTheOthers) {
  // Evaluating Bump assigns 7 to Counter, which gives the test a lasting effect to look for.
  Open({"Counter:: 5\r", "Bump:: Counter.*=7\r"});
  SInt32 code = 0;
  EXPECT_EQ(GetQORXInGroupMessageCode(kQORXFirstTaker, 'ACTN', "scripteval", &code), SInt32('ScWn'));
  EXPECT_EQ(code, SInt32('SptE'));

  // The parameters arrive as indexes into the experiment's string list; parsing turns them into
  // the pointers in return_params, in the same order.
  const SInt16 strings[] = {AddToZYMList(Experiment.ParamStrings, "Missing", 1),
                            AddToZYMList(Experiment.ParamStrings, "Bump", 1)};
  SInt16 count = 2;
  GetQORXActionParamParams parse{'SptE', &count, const_cast<SInt16*>(strings), nullptr, 1, 0};
  ASSERT_NE(SendQORXInGroup('ScWn', 0, 1, kQORXParseParams, 0, &parse), 0);
  ASSERT_NE(parse.return_params, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(parse.return_params[1]), "Bump");

  QORXActionParams run{2, parse.return_params, -3, 0, 1};
  messages.clear();
  // The missing entry comes first on purpose: only if the action goes on after its message can
  // Bump be reached.
  ASSERT_TRUE(Completes([&] { SendQORXInGroup('ScWn', 0, 1, 'SptE', 2, &run); })) << "OK goes on";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "ScriptEval");
  EXPECT_EQ(messages.last().text, "The entry \"Missing\" could not be found for a script evaluation action.");
  EXPECT_EQ(messages.last().icon, 2);
  EXPECT_EQ(messages.last().defaultCode, MSG_OK);
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(Entry("Counter"), &n, nullptr);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(toks[0].result.string, "7") << "the entry after the missing one was evaluated";
  // The token array belongs to the caller and is released with the count that came with it.
  FreeToks(toks, n);
}

}  // namespace
