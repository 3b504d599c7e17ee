// Preparing compiled trials: durations, clear types and flags, the start
// event, binding actions with their parameters (table rows and extension
// procedures), sharing between trials, preparing again, and the event and
// function lookups.
#include "TrialTestSupport.h"

#include "runtime/expressions/ExprEval.h"

namespace {

using device_test::Output;

// Runs small scripts through the tester's builder and checks what preparation leaves in the trial,
// event and action lists. A test usually passes its entries to `Open`, calls `Build` to compile
// and prepare trials, and then reads the results back by list position; the lookup and
// text-parsing tests call their functions directly. Messages are seen in two ways: with an
// `Answering` alive they are answered and kept in `Seen`, otherwise a message whose default is
// cancel stops the run and `Completes` returns false. Event 0 is the start event, so the script's
// own events count from 1.
struct PreparationTest : TrialTest {
  // For slots that hold the address of a 16-bit event number. The slot must not be null, because
  // it is dereferenced.
  static SInt16 EventParam(const Action* act, int slot) { return *reinterpret_cast<SInt16*>(act->qf.params[slot]); }
  // For slots whose own bits are the value, such as a string index, -1 or null; nothing is
  // dereferenced.
  static intptr_t Slot(const Action* act, int slot) { return reinterpret_cast<intptr_t>(act->qf.params[slot]); }
};

TEST_F(PreparationTest, DurationTextsBecomeNumbersCodesOrExpressions) {
  Open({});
  struct Case {
    const char* text;
    SInt32 duration;
    bool expression;
    bool warned;
  };
  const Case cases[] = {
      {nullptr, 0, false, false},
      {"1500", 1500, false, false},
      {" -20 ", -20, false, false},
      {"500 TRIAL_END", kDurationTrialEnd, false, false},  // a number and a keyword: the keyword
      {"trial_end", kDurationTrialEnd, false, false},
      {"Self_Terminate", kDurationSelfTerminate, false, false},
      {"TRIAL_ABORT", kDurationTrialAbort, false, false},
      {"TIME:250+250", 0, true, false},
      {"soon", 0, false, true},
      // The graphical builder's words.
      {"Sched_End", kDurationScheduleEnd, false, false},
      {"Never", kDurationTrialEnd, false, false},
  };
  for (const Case& c : cases) {
    Qor_EventType e{};
    // 77 is none of the expected durations, so a row that left the field untouched would fail, the
    // null text included.
    e.Duration = 77;
    // A new instance per row empties `Seen`, so the count below belongs to this text alone.
    // Answering OK overrides the default cancel, which lets the "soon" row run to completion.
    Answering ok(MSG_OK);
    EXPECT_TRUE(Completes([&] { read_duration(&e, c.text); }));
    EXPECT_EQ(e.Duration, c.duration) << (c.text ? c.text : "null");
    EXPECT_EQ(e.Flags.expr_duration != 0, c.expression) << (c.text ? c.text : "null");
    EXPECT_EQ(e.DurationExpr != nullptr, c.expression) << (c.text ? c.text : "null");
    // Fatal on a mismatch, since the next lines index the first message.
    ASSERT_EQ(Answering::Seen().size(), c.warned ? 1u : 0u) << (c.text ? c.text : "null");
    if (c.warned) {
      EXPECT_EQ(Answering::Seen()[0].text, Text(EM_EVENT_MESSAGES, EMEMDNR, c.text, ""));
      EXPECT_EQ(Answering::Seen()[0].defaultCode, MSG_CANCEL);
      EXPECT_EQ(Answering::Seen()[0].icon, 7);
    }
    // The duration itself stays 0 for an expression; the value exists only once the parsed form is
    // evaluated, here 250+250 giving 500.
    if (c.expression) {
      Variable* result = nullptr;
      SInt16 temp = 0;
      ASSERT_TRUE(Completes([&] { expr_eval(e.DurationExpr, EM_Variables, &result, &temp, c.text); }));
      EXPECT_EQ(*static_cast<SInt16*>(result->value), 500);
    }
  }

  Qor_EventType e{};
  // No `Answering` is alive here, so the message keeps its default and the run stops.
  EXPECT_FALSE(Completes([&] { read_duration(&e, "TIME 500"); })) << "a time-out without ':' stops the run";
  EXPECT_EQ(messages.last().text, Text(EM_EVENT_MESSAGES, EMEMNTDE, ""));
  EXPECT_EQ(messages.last().header, ConstantString(EM_GENERAL_MESSAGES, EMGME, ""));
}

TEST_F(PreparationTest, FlagKeywordsSetTheirBits) {
  struct Case {
    const char* text;
    SInt16 type;
    SInt16 before;
    SInt16 after;
  };
  // The VELMAR rows replace the old value: 9 never survives, and "check" wins over "practice". The
  // EXPERIMENT rows work on the old bits: 1 stays set in 0x805 and 0x1011, but the
  // no_clear_by_default row drops it and ends at 0x80. Type 2 leaves 5 alone although the keyword
  // is a known one.
  const Case cases[] = {
      {"check practice", VELMAR_FLAGS, 9, CHECK_MODE},
      {"Practice", VELMAR_FLAGS, 9, PRACTICE_MODE},
      {"", VELMAR_FLAGS, 9, RUN_MODE},
      {"allow_break beep_at_rest", EXPERIMENT_FLAGS, 1, 0x805},
      {"no_clear_by_default onset_relative_to_start", EXPERIMENT_FLAGS, 1, 0x80},
      {"PORT_COLUMN skip_instructions", EXPERIMENT_FLAGS, 1, 0x1011},
      {"no_clear mask", CLEAR_TYPE_FLAGS, 0, 0x280},
      {"force_clear", CLEAR_TYPE_FLAGS, 0, 0x100},
      {"force_clear", 2, 5, 5},
  };
  for (const Case& c : cases) {
    SInt16 flag = c.before;
    set_flags(c.text, &flag, c.type);
    EXPECT_EQ(flag, c.after) << c.text << " " << c.type;
  }
}

TEST_F(PreparationTest, ATrialIsPreparedOnceThenOnlyPutBackOnDeck) {
  Output(4).defaultDur = "500";
  // B and C differ only in Clear. `Open` sets clear-by-default, so B with duration 0 is warned
  // about, while C's NO_CLEAR spares it. A has no Type and therefore no device.
  Open({"Trial::\r Events: ^A ^B ^C\r",
        "A::\r Onset: start\r Duration: 1500\r",
        "B::\r Type: Out\r Duration: 0\r",
        "C::\r Type: Out\r Duration: 0\r Clear: NO_CLEAR\r"});
  {
    // Scoped to the build: while this object lives, messages bypass the hook it replaced, and the
    // later check that no message came would prove nothing.
    Answering ok(MSG_OK);
    ASSERT_TRUE(Build(1));
    ASSERT_EQ(Answering::Seen().size(), 1u) << "only B's stimulus would never be shown";
    EXPECT_EQ(Answering::Seen()[0].text, Text(EM_IO_MESSAGES, EMIOMSWNBS, 1, "B"));
    EXPECT_EQ(Answering::Seen()[0].defaultCode, MSG_OK);
  }
  EXPECT_EQ(Trial(0)->Status, TRIAL_INITIALIZED);
  EXPECT_EQ(TrialRecOf(0)->Flags.Inited, 1);
  // The builder adds event 0 zeroed and without a record, so the name and record fields checked
  // here were supplied after it.
  EXPECT_EQ(std::string(EventName(Trial(0), 0)), Keyword(EMSK)) << "the start event";
  EXPECT_EQ(RecOf(0, 0)->Type, -1) << "without a device";
  EXPECT_EQ(RecOf(0, 0)->ActionArrayIndex, -1);
  EXPECT_EQ(std::string(static_cast<char*>(GetFromList(Experiment.EventRefStrings, RecOf(0, 0)->OnsetRef))),
            Keyword(EMNK));
  EXPECT_EQ(Event(0, 1)->Duration, 1500);
  EXPECT_EQ(RecOf(0, 3)->ClearType, kClearNever);
  EXPECT_EQ(RecOf(0, 1)->Flags.Inited, 1);

  // Imitate a trial that has run. 99 differs from the script's 1500, so reading the duration text
  // again would show.
  Event(0, 1)->Status = ENDED;
  Event(0, 1)->Duration = 99;
  Event(0, 2)->Status = SHOWING;
  Trial(0)->Status = TRIAL_RAN;
  messages.clear();
  EXPECT_EQ(init_IMS(0), 1);
  EXPECT_EQ(Event(0, 1)->Status, ON_DECK);
  EXPECT_EQ(Event(0, 2)->Status, ON_DECK);
  EXPECT_EQ(Event(0, 1)->Duration, 99) << "durations are not read again";
  EXPECT_EQ(messages.count(), 0u) << "nor warned about again";

  // 7 stands for a status that preparation does not accept. It is reported with the trial number
  // and the value, yet the call still returns 1.
  Trial(0)->Status = 7;
  Answering ok(MSG_OK);
  EXPECT_EQ(init_IMS(0), 1);
  ASSERT_EQ(Answering::Seen().size(), 1u);
  EXPECT_EQ(Answering::Seen()[0].text, Text(EM_EVENT_MESSAGES, EMEMTNV, 1, 7));
  EXPECT_EQ(Event(0, 1)->Status, ON_DECK) << "nothing else is done";
}

TEST_F(PreparationTest, ParametersArriveByTheirLettersAndMissingOnesAsNoneOrNull) {
  Open({"Trial::\r Events: ^A ^B\r Actions: ^Begin => ^TL\r", "Begin:: START\r", "START::\r",
        "TL:: RT ShowStim ChanceEvent\r", "RT:: Hit\r", "ShowStim:: B 1\r", "ChanceEvent:: A 0.5\r",
        "A::\r Onset: start\r", "B::\r"});
  ASSERT_TRUE(Build(1)) << Texts().back();
  const std::vector<Action*> actions = Actions(0, 0);
  ASSERT_EQ(actions.size(), 3u);
  const Action* rt = actions[0];
  EXPECT_EQ(rt->qf.ptr, FunctionTable[RT].ptr);
  // `paramc` is 1 although four slots are filled below, so it is not the length of `params`.
  EXPECT_EQ(rt->qf.paramc, 1) << "the parameters the script gave";
  EXPECT_EQ(rt->qf.EventRef, -1) << "no ActiveUntil";
  EXPECT_EQ(rt->qf.PutUpByEvent, 0) << "the trial's own";
  EXPECT_EQ(ParamString(static_cast<SInt16>(Slot(rt, 0))), "Hit") << "'s': an index";
  EXPECT_EQ(Slot(rt, 1), 0) << "missing 'e': null";
  EXPECT_EQ(Slot(rt, 2), 0) << "missing 'E': null";
  // A missing string cannot be 0 like a missing event, because 0 can be a list position.
  EXPECT_EQ(Slot(rt, 3), -1) << "missing 's': -1";

  const Action* show = actions[1];
  // START is 0 and A is 1, so the name B gives 2; the text "1" in the next slot is taken as the
  // number itself.
  EXPECT_EQ(EventParam(show, 0), 2) << "'e' by name";
  EXPECT_EQ(EventParam(show, 1), 1) << "'e' by number";
  const Action* chance = actions[2];
  EXPECT_EQ(EventParam(chance, 0), 1);
  EXPECT_NE(chance->qf.params[1], nullptr) << "'E': a parsed expression";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PreparationTest, AnActionSharedByTrialsIsBoundOnceByTheFirst) {
  trial_test::Design() = {"T1", "T2"};
  // X comes before A in T2 only, so A is event 1 in the first trial and event 2 in the second.
  // Without that shift, `PutUpByEvent` could not show which trial did the binding.
  Open({"T1::\r Events: ^A\r", "T2::\r Events: ^X ^A\r", "A::\r Onset: start\r Actions: ^K => ^L\r",
        "X::\r Onset: start\r", "K:: Keys[a]\r", "L:: Feedback\r", "Feedback:: Correct\r"});
  ASSERT_TRUE(Build(1));
  const Action* first = Actions(0, 1)[0];
  const Ptr* params = first->qf.params;
  EXPECT_EQ(first->qf.PutUpByEvent, 1);
  // `Build` continues from the current count, so this adds trial 2, which uses the second design
  // entry.
  ASSERT_TRUE(Build(1));
  ASSERT_EQ(Actions(1, 2).size(), 1u);
  const Action* shared = Actions(1, 2)[0];
  // The first trial's action is fetched again, so the comparison does not rely on a pointer taken
  // before the second build.
  EXPECT_EQ(shared, Actions(0, 1)[0]) << "one compiled action";
  EXPECT_EQ(shared->qf.PutUpByEvent, 1) << "the first trial's event";
  EXPECT_EQ(shared->qf.params, params) << "bound once";
}

TEST_F(PreparationTest, SurplusParametersAndUnlimitedInstancesAreWarnedAbout) {
  Open({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Actions: ^K => ^L\r", "K:: Keys[a]\r", "L:: QuitTrial RT\r",
        "QuitTrial:: extra\r", "RT:: x\r instances: -1\r ActiveUntil: FORCE_ALL\r"});
  Answering ok(MSG_OK);
  ASSERT_TRUE(Build(1));
  ASSERT_EQ(Answering::Seen().size(), 2u);
  const char* action = ConstantString(IMS_KEYWORDS, IMSAK, "");
  EXPECT_EQ(Answering::Seen()[0].text, Text(EM_FUNCTION_MESSAGES, EMFMTMFP, 1, action, "QuitTrial", 1, "A"));
  EXPECT_EQ(Answering::Seen()[1].text, Text(EM_FUNCTION_MESSAGES, EMFMIILW, action, "RT", 1, "A"));
  const std::vector<Action*> actions = Actions(0, 1);
  // -1 in the script becomes 32767, the largest signed 16-bit count.
  EXPECT_EQ(actions[1]->instances, 0x7FFF);
  EXPECT_EQ(actions[1]->qf.EventRef, kEventRefForceAll);
}

TEST_F(PreparationTest, ExtensionProceduresGetTheirParametersAndTheirOwnerAfterThem) {
  Module(4).actions["Flash"] = 'Fla1';
  // Static, because the bound action keeps pointers from this array and teardown runs after the
  // test body has returned.
  static Ptr parsed[2];
  parsed[0] = reinterpret_cast<Ptr>(&parsed[1]);
  Output(4).returnParams = parsed;
  Open({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Actions: ^K => ^L\r", "K:: Keys[a]\r", "L:: Flash\r",
        "Flash:: fast\r"});
  ASSERT_TRUE(Build(1));
  const Action* flash = Actions(0, 1)[0];
  // Extension procedures share this one table row; the spec stored behind the parameters tells
  // which device and procedure are meant.
  EXPECT_EQ(flash->qf.ptr, FunctionTable[QORX_FUNC].ptr);
  EXPECT_EQ(flash->qf.paramc, 1);
  ASSERT_NE(flash->qf.params, nullptr);
  EXPECT_EQ(flash->qf.params[0], parsed[0]) << "the device's parameters";
  // The owner sits at index `paramc`: with one parameter in slot 0, the spec is in slot 1.
  const auto* spec = reinterpret_cast<const QORXprocSpec*>(flash->qf.params[1]);
  EXPECT_EQ(spec->type, SInt32('OUTD'));
  EXPECT_EQ(spec->messageCode, SInt32('Fla1'));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PreparationTest, ActionNamesResolveToRowsDevicesOrNothing) {
  Module(1).actions["Beep"] = 'Bee1';
  // No trial is needed for these lookups, but `Open` connects the input device whose procedure is
  // looked up below.
  Open({});
  QORXprocSpec spec{};
  EXPECT_EQ(GetFunctionRef("rt", &spec), RT);
  EXPECT_EQ(GetFunctionRef("QUITTRIAL", &spec), QUIT_TRIAL);
  EXPECT_EQ(GetFunctionRef("Beep", &spec), QORX_FUNC) << "an input device's procedure";
  EXPECT_EQ(spec.type, SInt32('KEYT'));
  EXPECT_EQ(spec.messageCode, SInt32('Bee1'));
  EXPECT_EQ(messages.count(), 0u);

  struct Case {
    const char* name;
    std::string text;
  };
  // The extension row's own name is refused like an unknown one, although the row exists in the
  // table.
  const Case cases[] = {
      {"", Text(EM_FUNCTION_MESSAGES, EMFMFNIM)},
      {"Nothing", Text(EM_FUNCTION_MESSAGES, EMFMIFN, "Nothing")},
      {ConstantString(EM_FUNCTION_NAMES, QORX_FUNC, ""), Text(EM_FUNCTION_MESSAGES, EMFMIFN,
                                                              ConstantString(EM_FUNCTION_NAMES, QORX_FUNC, ""))},
  };
  for (const Case& c : cases) {
    SInt16 row = 0;
    EXPECT_FALSE(Completes([&] { row = GetFunctionRef(c.name, &spec); })) << c.name;
    EXPECT_EQ(messages.last().text, c.text);
  }
  EXPECT_STREQ(GetFunctionName(EndEvent), ConstantString(EM_FUNCTION_NAMES, END_EVENT, ""));
  EXPECT_FALSE(Completes([] { GetFunctionName(nullptr); }));
}

TEST_F(PreparationTest, EventNamesAndReferences) {
  Open({"Trial::\r Events: ^Target ^Mask\r", "Target::\r Onset: start\r", "Mask::\r"});
  ASSERT_TRUE(Build(1));
  TrialType* t = Trial(0);
  struct NameCase {
    SInt16 event;
    std::string name;
  };
  const NameCase names[] = {{0, Keyword(EMSK)},          {2, "Mask"},
                            {-3, Keyword(EMTEK)},        {-4, Keyword(EMFOOK)},
                            {-5, Keyword(EMFOAK)},       {-99, Keyword(EMUEK)}};
  for (const NameCase& c : names) EXPECT_EQ(std::string(EventName(t, c.event)), c.name) << c.event;
  // -2 falls between the reserved codes, and 3 is one past Mask, the last event.
  for (SInt16 bad : {-2, 3}) {
    char* name = nullptr;
    EXPECT_FALSE(Completes([&] { name = EventName(t, bad); })) << bad;
    EXPECT_EQ(messages.last().text, Text(EM_EVENT_MESSAGES, EMEMIENU, bad, 1));
  }

  struct RefCase {
    const char* name;
    SInt16 events_only;
    SInt16 ref;
  };
  // "last" gives Mask's number only while `events_only` is 0; with 1 it is looked up as an event
  // name and fails, as the failure cases show.
  const RefCase refs[] = {{"mask", 0, 2},       {"", 0, -1},          {"None", 0, -1}, {"trial_end", 0, -3},
                          {"FORCE_ONE", 0, -4}, {"force_all", 0, -5}, {"last", 0, 2},  {"Target", 1, 1}};
  // Drops the messages of the failed names above, so the zero count below covers just these
  // lookups.
  messages.clear();
  for (const RefCase& c : refs) EXPECT_EQ(GetEventRef(c.name, 0, c.events_only), c.ref) << c.name;
  // This lookup takes a list position counted from 0, while `GetExpEventNum` takes a trial number
  // counted from 1; both calls mean the same trial.
  EXPECT_EQ(GetEventNum("LAST", 0), 2);
  EXPECT_EQ(GetExpEventNum("target", 1), 1);
  EXPECT_EQ(messages.count(), 0u);

  struct FailCase {
    std::function<SInt16()> lookup;
    std::string text;
  };
  const FailCase fails[] = {
      {[] { return GetEventRef("last", 0, 1); }, Text(EM_EVENT_MESSAGES, EMEMIENA, "last", 1)},
      {[] { return GetEventRef("", 0, 1); }, Text(EM_EVENT_MESSAGES, EMEMENIM, 1)},
      {[] { return GetEventRef("Mask", 4, 0); }, Text(EM_EVENT_MESSAGES, EMEMITN, "GetEventRef", 4)},
      {[] { return GetEventNum("Gone", 0); }, Text(EM_EVENT_MESSAGES, EMEMIENA, "Gone", 1)},
      {[] { return GetExpEventNum("Mask", 2); }, Text(EM_EVENT_MESSAGES, EMEMITN, "GetExpEventNum", 2)},
  };
  for (const FailCase& c : fails) {
    EXPECT_FALSE(Completes([&] { c.lookup(); })) << c.text;
    EXPECT_EQ(messages.last().text, c.text);
  }
  {
    Answering ok(MSG_OK);  // nobody cancels: the failed value
    // The two lookups report failure with different values, so a caller cannot test both in the
    // same way.
    EXPECT_EQ(GetEventNum("Gone", 0), kEventRefUnknown);
    EXPECT_EQ(GetExpEventNum("Gone", 1), -1);
  }

  // Target has no Type, so its stored type is -1, the same result as for a trial that does not
  // exist.
  EXPECT_EQ(GetIMSEventType(1, 1), -1);
  EXPECT_EQ(GetIMSEventType(2, 1), -1) << "no such trial";
  // `tr` counts from 0 and the reported trial number from 1.
  tr = 0;
  EXPECT_EQ(GetCurTrialNum(), 1);
  EXPECT_EQ(GetParamString(-1), nullptr);
}

}  // namespace
