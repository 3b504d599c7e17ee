// The response, feedback, variable and extension actions: response times
// from input matches and outside them, the variable-only option and the
// record numbers integer variables get, the parameter checks and their
// messages, list indices, a module that does not answer, and the default
// feedback sound.
#include "LoopTestSupport.h"

#include <chrono>
#include <set>
#include <thread>

#include "platform/system/Beep.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/trials/BuiltinActions.h"
#include "runtime/variables/VarTable.h"

namespace {

using device_test::Input;
using loop_test::S;

const char* Name(SInt16 row) { return FunctionTable[row].name; }

// A trial whose event A shows on "Out" at a reported onset of 1000 ms for
// 2 s, with the key condition K starting `actions`.
struct ResponseTest : LoopTest {
  void ExpectRecordsBefore(SInt16 type);
  // Both arguments are pasted into the trial text. rtParams lands between "RT:: " and a closing
  // return, so a test can append further lines to the same entry, as "Hit A N\r instances: 2"
  // does. The condition replaces the whole K entry and must bring its own name and return.
  void OpenWithResponse(const char* rtParams, const char* condition = "K:: Keys[a]\r") {
    const std::string rt = std::string("RT:: ") + rtParams + "\r";
    OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Type: Out\r Duration: 2000\r Actions: ^K => ^L\r",
               condition, "L:: RT\r", rt.c_str(), "START::\r"});
    // With the onset pinned at 1000, a response time depends only on the time stamp of the input,
    // not on the turn at which the loop finds it: a key stamped 1234 gives 234.
    S().fixedOnset = 1000;
    S().stepMicros = 1000;
  }
  static const DataRecord* Record(SInt16 i) { return static_cast<DataRecord*>(GetFromList(Experiment.Data, i)); }
  static Variable& Var(SInt16 slot) { return EM_Variables[slot]; }
};

TEST_F(ResponseTest, AMatchRecordsTheTimeFromTheRelativeEventsOnset) {
  OpenWithResponse("Hit A");
  Input(1).pending.push_back({FirstMask(), 1234});
  ASSERT_TRUE(Run());
  ASSERT_EQ(Experiment.Data->count, 1);
  const DataRecord* rec = Record(0);
  EXPECT_EQ(rec->time, 234);
  EXPECT_EQ(rec->Trial, 1);
  EXPECT_EQ(rec->PutUpByEvent, 1);
  EXPECT_EQ(rec->RemovedByEvent, 1) << "active until its own event";
  EXPECT_EQ(rec->RelativeEvent, 1);
  EXPECT_EQ(rec->DuringEvent, 1) << "A was showing";
  EXPECT_EQ(ParamString(rec->Label), "Hit");
}

TEST_F(ResponseTest, ARelativeEventThatHasNotRunStopsTheRun) {
  // A's START condition fires while A is still being put up.
  OpenWithResponse("Hit A", "K:: START\r");
  // The action needs A's onset to count from, and at this point A has not reported one. The run is
  // cancelled, and the check on the data list shows that no half-filled record was left behind.
  EXPECT_FALSE(Run());
  EXPECT_EQ(messages.last().text, Text(EM_FUNCTION_MESSAGES, EMFMRRTENYO, Name(RT), "A"));
  EXPECT_EQ(Experiment.Data->count, 0);
}

TEST_F(ResponseTest, TheVariableOnlyOptionChangesOnlyTheVariable) {
  const SInt16 slot = make_variable(EM_Variables, "Resp", RESPONSE_TYPE, 0);
  ASSERT_GT(slot, 0);
  OpenWithResponse("Hit A Resp VARIABLE_ONLY");
  Input(1).pending.push_back({FirstMask(), 1234});
  ASSERT_TRUE(Run());
  EXPECT_EQ(Experiment.Data->count, 0) << "nothing for the data file";
  // The variable holds a complete record of its own, so the time and the relative event can be
  // read from it although the experiment's data list stayed empty.
  const auto* held = static_cast<const DataRecord*>(Var(slot).value);
  EXPECT_EQ(held->time, 234);
  EXPECT_EQ(held->RelativeEvent, 1);
}

// The second of two responses stores the one record before it.
void ResponseTest::ExpectRecordsBefore(SInt16 type) {
  const SInt16 slot = make_variable(EM_Variables, "N", type, 0);
  ASSERT_GT(slot, 0);
  // The extra attribute line lets both keys below produce a record; the count is only telling when
  // a second response finds an earlier one already stored.
  OpenWithResponse("Hit A N\r instances: 2");
  Input(1).pending = {{FirstMask(), 1100}, {FirstMask(), 1300}};
  ASSERT_TRUE(Run());
  ASSERT_EQ(Experiment.Data->count, 2);
  const Variable& v = EM_Variables[slot];
  // The value is stored in the width of the variable's type, so the cast has to follow the type.
  // Reading an INT through a four-byte pointer would take in bytes that are not part of it.
  const SInt32 n = type == INT ? *static_cast<SInt16*>(v.value) : *static_cast<SInt32*>(v.value);
  // The number is taken before the new record counts: the first response stores 0 and the second
  // 1, although two records exist at the end.
  EXPECT_EQ(n, 1);
}

TEST_F(ResponseTest, AnIntegerVariableGetsTheNumberOfRecordsBeforeIt) { ExpectRecordsBefore(INT); }
TEST_F(ResponseTest, ALongIntegerVariableGetsTheSameNumber) { ExpectRecordsBefore(LONGINT); }

// Actions called directly on a built trial of one event "A".
struct DirectTest : LoopTest {
  // The actions are called without run_trial, so the state they work from is set up by hand: the
  // current trial, the event number pointers that EventNumber hands out, and the disable lists.
  void SetUp() override {
    LoopTest::SetUp();
    OpenTrial({"Trial::\r Events: ^A\r", "A::\r Onset: start\r"});
    tr = 0;
    init_event_num_ptrs(Trial(0));
    init_disable_lists(Trial(0));
  }
  // Every parameter travels as a Ptr, but what it holds differs. An expression is the address of
  // its parsed form, a string is its index in ParamStrings cast to a pointer and never an address,
  // and an event is the address of its number. Variables are made before the text that names them
  // is parsed.
  static Ptr Expr(const char* text) { return reinterpret_cast<Ptr>(expr_parse(text, EM_Variables)); }
  static Ptr Str(const char* text) {
    return reinterpret_cast<Ptr>(static_cast<intptr_t>(AddToZYMList(Experiment.ParamStrings, text, 1)));
  }
  static Ptr EventNumber(SInt16 k) { return event_num_ptrs[k]; }
};

TEST_F(DirectTest, ParameterChecksStopTheRunWithTheActionAndTheEventNamed) {
  const SInt16 list = make_variable(EM_Variables, "Lst", AddListType("IntList", INT), 0);
  ASSERT_GT(list, 0);
  ASSERT_GT(make_variable(EM_Variables, "S", STRING, 0), 0);
  struct Case {
    const char* what;
    EMActionProc f;
    std::vector<Ptr> params;
    std::string text;
  };
  // Each case has one fault and the full message expected for it. Too many parameters has a
  // message of its own. In the message for too few, the number after the action's name equals the
  // count passed: 1 for a lone parameter, 2 for the chance whose second parameter is null. A null
  // inside the count is therefore treated as a missing parameter.
  const Case cases[] = {
      {"three for SetVar", SetVar, {Expr("Lst"), Expr("1"), Expr("2")}, Text(EM_FUNCTION_MESSAGES, EMFMWNP, Name(SET_VAR))},
      {"one for SetVar", SetVar, {Expr("Lst")}, Text(EM_FUNCTION_MESSAGES, EMFMTFPNGR, Name(SET_VAR), 1, 2, 1, "A")},
      {"one for a list action", RemoveFromVarList, {Expr("Lst")},
       Text(EM_FUNCTION_MESSAGES, EMFMTFPNGR, Name(REMOVE_FROM_LIST), 1, 2, 1, "A")},
      {"a chance of 1.5", ChanceEvent, {EventNumber(1), Expr("1.5")},
       Text(EM_FUNCTION_MESSAGES, EMFMCPOOR, Name(CHANCE_EVENT), 1.5)},
      {"a chance without its expression", ChanceEvent, {EventNumber(1), nullptr},
       Text(EM_FUNCTION_MESSAGES, EMFMTFPNGR, Name(CHANCE_EVENT), 2, 2, 1, "A")},
      {"a string index", RemoveFromVarList, {Expr("Lst"), Expr("S")},
       Text(EM_FUNCTION_MESSAGES, EMFMIANAN, Name(REMOVE_FROM_LIST), 1, "A")},
      {"no list", AppendToVarList, {Expr("3"), Expr("4")},
       Text(EM_FUNCTION_MESSAGES, EMFMAINAL, Name(APPEND_TO_LIST), 1, "A")},
      {"an item of another type", AppendToVarList, {Expr("Lst"), Expr("2.5")},
       Text(EM_FUNCTION_MESSAGES, EMFMTDMIA, Name(APPEND_TO_LIST), 1, "A")},
      {"a missing event", RunEvent, {nullptr}, Text(EM_FUNCTION_MESSAGES, EMFMERPNS, Name(RUN_EVENT), 1, "A")},
  };
  for (const Case& c : cases) {
    std::vector<Ptr> params = c.params;
    const auto paramc = static_cast<SInt16>(params.size());
    // The array is closed with a null that paramc does not count, so a call with one parameter has
    // a null, not stray memory, in the place of its second.
    params.push_back(nullptr);
    // The calls are made with 1, 1 because the messages must name event 1, "A"; the tests that
    // expect no event in a message pass -3, 0.
    EXPECT_FALSE(Completes([&] { c.f(paramc, params.data(), 1, 1); })) << c.what;
    EXPECT_EQ(messages.last().text, c.text) << c.what;
    EXPECT_EQ(messages.last().header, ConstantString(EM_GENERAL_MESSAGES, EMGME, "")) << c.what;
  }
}

TEST_F(DirectTest, ListActionsChangeTheListAndRefuseAnIndexItDoesNotHold) {
  const SInt16 slot = make_variable(EM_Variables, "Lst", AddListType("IntList", INT), 0);
  const SInt16 index = make_variable(EM_Variables, "I", INT, 0);
  ASSERT_GT(index, 0);
  auto* items = static_cast<ZYMList>(EM_Variables[slot].value);
  // The item is the expression I, not a fixed number. It is evaluated at each call, so the loop
  // below appends 10, 20 and 30 by changing the variable and reusing the same parameters. The
  // removals choose their index in the same way.
  Ptr append[] = {Expr("Lst"), Expr("I")};
  Ptr remove[] = {Expr("Lst"), Expr("I")};
  for (SInt16 v : {SInt16{10}, SInt16{20}, SInt16{30}}) {
    *static_cast<SInt16*>(EM_Variables[index].value) = v;
    ASSERT_TRUE(Completes([&] { AppendToVarList(2, append, -3, 0); }));
  }
  ASSERT_EQ(items->count, 3);
  *static_cast<SInt16*>(EM_Variables[index].value) = 0;
  ASSERT_TRUE(Completes([&] { RemoveFromVarList(2, remove, -3, 0); }));
  ASSERT_EQ(items->count, 2);
  EXPECT_EQ(*static_cast<SInt16*>(GetFromList(items, 0)), 20) << "index 0 is the first item";

  // Two items are left, 20 and 30, so the valid indices are 0 and 1. The two bad values sit just
  // outside on either side, and a refused index must leave the count at 2.
  for (SInt16 bad : {SInt16{2}, SInt16{-1}}) {
    *static_cast<SInt16*>(EM_Variables[index].value) = bad;
    EXPECT_FALSE(Completes([&] { RemoveFromVarList(2, remove, -3, 0); })) << bad;
    EXPECT_EQ(messages.last().text, ConstantString(EM_VARIABLE_MESSAGES, EMVMLROOB, "")) << bad;
    EXPECT_EQ(items->count, 2) << bad;
  }
  // Only the list is passed: this action adds an item without being given a value for it.
  Ptr fresh[] = {Expr("Lst")};
  ASSERT_TRUE(Completes([&] { NewVarListItem(1, fresh, -3, 0); }));
  EXPECT_EQ(items->count, 3);
}

TEST_F(DirectTest, SetVarAssignsAndChanceOneAlwaysRunsTheEvent) {
  const SInt16 slot = make_variable(EM_Variables, "V", LONGINT, 0);
  Ptr set[] = {Expr("V"), Expr("6*7")};
  ASSERT_TRUE(Completes([&] { SetVar(2, set, -3, 0); }));
  EXPECT_EQ(*static_cast<SInt32*>(EM_Variables[slot].value), 42);

  // A chance of 1 is the highest value accepted, and at that value the event has to run whatever
  // is drawn, so the test does not depend on luck.
  Ptr chance[] = {EventNumber(1), Expr("1")};
  ASSERT_TRUE(Completes([&] { ChanceEvent(2, chance, -3, 0); }));
  EXPECT_EQ(Event(0, 1)->Status, RUNNING);
  ASSERT_NE(SchedHead, nullptr) << "its end";
  // The event's end is left to the schedule instead of being run inside the action, which shows
  // that the event was really started.
  EXPECT_EQ(SchedHead->sqf.ptr, EndEvent);
}

TEST_F(DirectTest, AModuleThatDoesNotAnswerIsAProgramErrorAfterWhichTheTrialGoesOn) {
  static QORXprocSpec spec{'NONE', 'Zap1'};
  // The module's spec sits in slot 0 but is not counted: the call below passes a count of 0
  // because the module gets no parameters of its own.
  Ptr params[] = {reinterpret_cast<Ptr>(&spec)};
  // This has to exist before the call, as it answers the notice with OK and keeps what was shown.
  // With that answer the action returns and the run is not cancelled.
  Answering ok(MSG_OK);
  EXPECT_TRUE(Completes([&] { CallQORXFunc(0, params, -3, 0); }));
  ASSERT_EQ(Answering::Seen().size(), 1u);
  EXPECT_EQ(Answering::Seen()[0].header, "Program Error");
  EXPECT_EQ(Answering::Seen()[0].icon, 11);
  EXPECT_EQ(Answering::Seen()[0].text, Text(EM_FUNCTION_MESSAGES, EMFMECPA, 'N', 'O', 'N', 'E', 'Z', 'a', 'p', '1'));
  EXPECT_EQ(Answering::Seen()[0].defaultCode, MSG_OK);
}

TEST_F(DirectTest, FeedbackWithoutASoundNamePlaysTheCorrectBeep) {
  beep_test::ClearBeeps();
  // An index of -1 in the string's place means that no name was given.
  Ptr none[] = {reinterpret_cast<Ptr>(intptr_t{-1})};
  ASSERT_TRUE(Completes([&] { Feedback(0, none, -3, 0); }));
  Ptr named[] = {Str("Wrong Beep")};
  ASSERT_TRUE(Completes([&] { Feedback(1, named, -3, 0); }));
  // Sounds play on threads of their own, in no fixed order.
  std::multiset<std::string> names;
  // The wait polls every 5 ms for at most 200 rounds, about a second, and stops once both sounds
  // are there. The set is emptied each round because the whole record is read again; otherwise one
  // beep would count twice. If time runs out, the comparison below fails on the missing name.
  for (int i = 0; i < 200 && names.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    names.clear();
    for (const BeepRecord& b : beep_test::Beeps())
      if (b.name.find("Beep") != std::string::npos) names.insert(b.name);
  }
  EXPECT_EQ(names, (std::multiset<std::string>{"Correct Beep", "Wrong Beep"}));
}

}  // namespace
