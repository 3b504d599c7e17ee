// Compiling action definitions and condition-based durations: the triple
// form and its errors, sharing of equal actions, instance counts, states
// lists with START and END, whole condition texts, and the end actions of
// durations with and without a time-out.
#include "TrialTestSupport.h"

namespace {

using device_test::Input;

// Compiles action definitions and durations from small scripts and checks the records left in the
// Experiment lists. Open loads a script; a test then calls Compile, which runs ReadStdActions on
// one attribute without preparing a trial, or Build, which makes whole trials and binds their
// actions, or the duration functions directly. These fill the same lists, whose records refer to
// one another by index with -1 for none, so sharing shows as equal indices and unchanged counts.
// Counts are therefore taken after a first compile and compared after the next. Reported problems
// collect in messages, which some loops clear between cases.
struct ActionListTest : TrialTest {
  // Compiles the "Actions" attribute of entry `name`: the result and the
  // indices appended.
  std::pair<SInt16, std::vector<SInt16>> Compile(const char* name) {
    EntryRef* attr = LocateAttrib(trial_test::Locate(name), "Actions");
    EXPECT_NE(attr, nullptr) << name;
    SInt16 n = 0;
    // The tokens belong to this function and go back to FreeToks with the same count.
    TokenValue* toks = GetToksAndRefsWithVersions(attr, &n, nullptr);
    // Serves as a growing byte buffer: the compiler appends its indices as raw SInt16 values, not
    // as text.
    infstr dest = newinfstr(20);
    SInt16 result = 0;
    // Wrapped in Completes so that a cancel inside the compiler fails the expectation instead of
    // leaving this function with the tokens and the buffer unreleased.
    EXPECT_TRUE(Completes([&] { result = ReadStdActions(attr, toks, n, dest, nullptr, 0); }));
    FreeToks(toks, n);
    std::vector<SInt16> indices;
    const auto* values = reinterpret_cast<const SInt16*>(inftext(dest));
    // The length is in bytes, two to an index. The values are copied out here because the buffer
    // is released right after.
    for (SInt32 i = 0; i < inflength(dest) / 2; ++i) indices.push_back(values[i]);
    tossinfstr(dest);
    return {result, indices};
  }
  static Action* Act(SInt16 index) { return static_cast<Action*>(GetFromList(Experiment.Actions, index)); }
};

TEST_F(ActionListTest, MalformedTriplesAreReportedWithTheAttributesName) {
  // One entry for each way a triple can break: no "=>" between two references, a plain word where
  // the states reference belongs, and nothing after the "=>".
  Open({"Bad::\r Actions: ^States ^List\r", "NoStates::\r Actions: x => ^List\r", "NoList::\r Actions: ^States =>\r",
        "States:: Keys[a]\r", "List:: QuitTrial\r", "QuitTrial::\r"});
  struct Case {
    const char* entry;
    const char* format;
  };
  const Case cases[] = {
      {"Bad", "Missing \"=>\" symbol in action definition in \"%s\"."},
      {"NoStates", "Missing states list in action definition in \"%s\"."},
      {"NoList", "Missing action list in action definition in \"%s\"."},
  };
  for (const Case& c : cases) {
    messages.clear();
    // A failed definition returns 0 and appends no index, so a caller cannot pick up part of it.
    EXPECT_EQ(Compile(c.entry), (std::pair<SInt16, std::vector<SInt16>>{0, {}})) << c.entry;
    ASSERT_EQ(messages.count(), 1u) << c.entry;
    char expected[256];
    // The message names the attribute by its extended name, so the expected text is built from the
    // same attribute reference.
    std::snprintf(expected, sizeof expected, c.format, BuildExtendedName(LocateAttrib(trial_test::Locate(c.entry), "Actions")));
    EXPECT_EQ(messages.last().text, expected) << c.entry;
    EXPECT_EQ(messages.last().header, ConstantString(ZYM_SCRIPT_MESSAGES, __cfs_SE, "")) << c.entry;
    EXPECT_EQ(messages.last().icon, 7);
  }
  EXPECT_EQ(Experiment.Actions->count, 0) << "nothing compiled";
}

}  // namespace

namespace {

TEST_F(ActionListTest, EqualDefinitionsShareTheirActionsAndInstancesDefaultToOne) {
  // "Defs" and "Again" are separate entries with the same definition, so sharing has to come from
  // comparing contents. "Other" has the same states list but a different action.
  Open({"Defs::\r Actions: ^States => ^List\r", "Again::\r Actions: ^States => ^List\r",
        "Other::\r Actions: ^States => ^Single\r", "States:: Keys[a] START\r", "START::\r", "List:: RT Feedback\r",
        "Single:: SetVar\r", "RT:: Resp Target\r ActiveUntil: Target\r instances: 3\r",
        "Feedback:: Correct\r instances: many\r", "SetVar:: x 1\r"});
  // Stands in for the events of a trial being built. References resolve to positions in this list,
  // START being 0 and Target 1.
  trial_test::BuildingNames() = {"START", "Target"};
  const auto [first, indices] = Compile("Defs");
  // The size of the result is the number of actions. A negative sign says that strings were added
  // on the way, so the result cannot yet be taken as shared; the second compile below gives plain
  // 2.
  EXPECT_EQ(first, -2) << "two actions, with new strings";
  ASSERT_EQ(indices.size(), 2u);
  // Taken after the first compile, so that growth during the second one would show.
  const SInt16 actions = Experiment.Actions->count;

  const auto [again, sameIndices] = Compile("Again");
  EXPECT_EQ(again, 2) << "nothing new: shareable";
  EXPECT_EQ(sameIndices, indices);
  EXPECT_EQ(Experiment.Actions->count, actions) << "no action added";

  const Action* rt = Act(indices[0]);
  EXPECT_EQ(ParamString(rt->qf.name), "RT");
  EXPECT_EQ(rt->instances, 3);
  EXPECT_EQ(rt->qf.ptr, nullptr) << "bound only when a trial is prepared";
  SInt16 n = 0;
  const SInt16* params = GetIndexArrayFromList(Experiment.ParamIndexLists, rt->qf.paramIndIndex, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ParamString(params[0]), "Resp");
  EXPECT_EQ(ParamString(params[1]), "Target");
  const SInt16* infos = GetIndexArrayFromList(Experiment.ParamIndexLists, rt->qf.paramInfoIndex, &n);
  // One entry per parameter: -1 for "Resp", which names no event, and 1 for "Target", its position
  // in the building names.
  EXPECT_EQ(std::vector<SInt16>(infos, infos + n), (std::vector<SInt16>{-1, 1})) << "the builder's event matches";
  EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventRefStrings, rt->qf.EventRefIndex)), "Target");
  // Position 1 again, this time from "ActiveUntil". The text is kept beside it through
  // EventRefIndex.
  EXPECT_EQ(rt->qf.EventRef, 1);
  EXPECT_NE(rt->start, -1) << "START sets the start mask";
  EXPECT_EQ(rt->end, -1);
  n = 0;
  const SInt16* masks = GetIndexArrayFromList(Experiment.InputMaskIndexArrays, rt->maskIndicesIndex, &n);
  // START is recorded in the action's start field and not in the array, which leaves the Keys
  // condition as its one mask.
  ASSERT_EQ(n, 1) << "START adds no mask";
  EXPECT_EQ(static_cast<InputMask*>(GetFromList(Experiment.InputMasks, masks[0]))->type, SInt32('KEYT'));

  const Action* feedback = Act(indices[1]);
  EXPECT_EQ(feedback->instances, 1) << "not a number";
  // Without an "ActiveUntil" attribute neither a text nor an event position is stored.
  EXPECT_EQ(feedback->qf.EventRefIndex, -1);
  EXPECT_EQ(feedback->qf.EventRef, -1);
  EXPECT_EQ(feedback->maskIndicesIndex, rt->maskIndicesIndex) << "one states list, one mask array";
  const auto [single, other] = Compile("Other");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(Act(other[0])->instances, 1) << "absent";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ActionListTest, StatesListsOfStartAndEndOnlyAndEmptyOnes) {
  Open({"Both::\r Actions: ^SE => ^List\r", "Empty::\r Actions: ^Nothing => ^List\r", "SE:: START END\r",
        "START::\r", "END::\r", "Nothing::\r", "List:: QuitTrial\r", "QuitTrial::\r"});
  // START and END need no input device, so the action has no mask array and is triggered through
  // its start and end fields.
  const auto [both, indices] = Compile("Both");
  ASSERT_EQ(indices.size(), 1u);
  const Action* act = Act(indices[0]);
  EXPECT_EQ(act->maskIndicesIndex, -1);
  EXPECT_NE(act->start, -1);
  EXPECT_NE(act->end, -1);
  EXPECT_EQ(messages.count(), 0u);

  // An empty states list is a warning, so the action is still compiled and its index returned,
  // unlike the malformed triples above.
  const auto [empty, emptyIndices] = Compile("Empty");
  ASSERT_EQ(emptyIndices.size(), 1u) << "only a warning";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Empty states list. Some actions will never execute.");
  EXPECT_EQ(messages.last().icon, 5);
  // With no masks, no start and no end there is nothing left that could trigger the action, which
  // is what the warning says.
  const Action* never = Act(emptyIndices[0]);
  EXPECT_EQ(never->maskIndicesIndex, -1);
  EXPECT_EQ(never->start, -1);
  EXPECT_EQ(never->end, -1);
}

TEST_F(ActionListTest, AMissingConditionEntryFailsTheDefinition) {
  // The valid Keys[a] comes before the missing entry, so the compiler has already met a good
  // condition when it fails. The definition is still dropped as a whole.
  Open({"Defs::\r Actions: ^States => ^List\r", "States:: Keys[a] Gone\r", "List:: QuitTrial\r", "QuitTrial::\r"});
  EXPECT_EQ(Compile("Defs").first, 0);
  EXPECT_EQ(Experiment.Actions->count, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Gone"), std::string::npos) << messages.last().text;
}

TEST_F(ActionListTest, AConditionLongerThanAStringBufferReachesTheDeviceWhole) {
  std::string words;
  // Sixty words of eight characters, counting the space, make 480, well above the 256 checked
  // below.
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(100 + i) + " ";
  const std::string states = "States:: Keys[" + words + "]\r";
  Open({"Defs::\r Actions: ^States => ^List\r", states.c_str(), "List:: QuitTrial\r", "QuitTrial::\r"});
  Compile("Defs");
  std::string made;
  // The device logs the text it was given to make a mask from after "Imak ", which is five
  // characters long. The comparison below includes the trailing space.
  for (const std::string& line : LogOf("Keys"))
    if (line.rfind("Imak ", 0) == 0) made = line.substr(5);
  EXPECT_GT(made.size(), 256u);
  EXPECT_EQ(made, words);
}

TEST_F(ActionListTest, DurationsEndOnTheirConditionsWithOrWithoutATimeOut) {
  Open({"E1::\r Duration: Keys[x] TIME[1500]\r", "E2::\r Duration: Keys[x]\r"});
  struct Case {
    const char* entry;
    std::string text;
    std::string until;  // empty: no "ActiveUntil" text
    SInt16 eventRef;
  };
  // With a time-out, the duration text carries it and the end action needs no "ActiveUntil".
  // Without one, both texts are keywords and the event reference is the forced one.
  const Case cases[] = {
      {"E1", "TIME:1500", "", -1},
      {"E2", Keyword(EMTEK), Keyword(EMFOOK), kEventRefForceOne},
  };
  for (const Case& c : cases) {
    EntryRef* attr = LocateAttrib(trial_test::Locate(c.entry), "Duration");
    SInt16 n = 0;
    TokenValue* toks = GetToksAndRefsWithVersions(attr, &n, nullptr);
    // Has to run first: it stores the duration text, and the index it returns is an argument of
    // BuildDurationAction.
    const SInt16 text = GetDurationString(toks, n);
    EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventRefStrings, text)), c.text.c_str()) << c.entry;
    // Starts zeroed, so each -1 checked below was written by BuildDurationAction; an index of 0
    // would mean the first list entry.
    Action act{};
    EXPECT_EQ(BuildDurationAction(attr, toks, n, text, &act, nullptr), 1) << c.entry;
    FreeToks(toks, n);
    EXPECT_EQ(ParamString(act.qf.name), ConstantString(EM_FUNCTION_NAMES, END_EVENT, "")) << c.entry;
    EXPECT_EQ(act.qf.paramIndIndex, -1);
    EXPECT_EQ(act.qf.EventRef, c.eventRef) << c.entry;
    EXPECT_EQ(act.instances, 1);
    if (c.until.empty())
      EXPECT_EQ(act.qf.EventRefIndex, -1) << c.entry;
    else
      EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventRefStrings, act.qf.EventRefIndex)),
                   c.until.c_str())
          << c.entry;
    // "E1" lists two conditions but gets one mask, since TIME went into the duration text.
    SInt16 masks = 0;
    GetIndexArrayFromList(Experiment.InputMaskIndexArrays, act.maskIndicesIndex, &masks);
    EXPECT_EQ(masks, 1) << "the time-out is no input device";
  }
  // The lower-case text shows that the match ignores case; a null text counts as having no
  // time-out.
  EXPECT_EQ(EM_DurationStringHasTimeout("time:20"), 1);
  EXPECT_EQ(EM_DurationStringHasTimeout("TRIAL_END"), 0);
  EXPECT_EQ(EM_DurationStringHasTimeout(nullptr), 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ActionListTest, EventsOfOneDeviceShareOneConditionBasedDefault) {
  // The defaults are set before the build, which reads them for events without a duration of their
  // own. Output 4 serves type Out and output 5 type Out2, so one default is a condition and the
  // other a plain number.
  device_test::Output(4).defaultDur = "Keys[y]";
  device_test::Output(5).defaultDur = "750";
  Open({"Trial::\r Events: ^A ^B ^C\r", "A::\r Type: Out\r Onset: start\r", "B::\r Type: Out\r",
        "C::\r Type: Out2\r"});
  ASSERT_TRUE(Build(2));
  ASSERT_NE(defaultDurations, nullptr);
  EXPECT_EQ(defaultDurations->count, 1) << "one entry for the device, whatever the number of its events";
  const auto* cached = static_cast<DefaultDurationRec*>(GetFromList(defaultDurations, 0));
  // The cached default is found again by the device type of the event's record.
  EXPECT_EQ(cached->type, RecOf(0, 1)->Type);
  char name[kEntryNameBufferSize];
  EXPECT_STREQ(GetEntryName(name, cached->ref), "DefaultDuration");

  for (SInt16 k : {1, 2}) {
    EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventRefStrings, RecOf(0, k)->DurationIndex)),
                 Keyword(EMTEK).c_str());
    const std::vector<Action*> actions = Actions(0, k);
    ASSERT_EQ(actions.size(), 1u) << k;
    EXPECT_EQ(actions[0]->qf.ptr, FunctionTable[END_EVENT].ptr) << "bound by the preparation";
    EXPECT_EQ(actions[0]->qf.EventRef, kEventRefForceOne);
  }
  // Compares pointers, so an equal copy would not be enough.
  EXPECT_EQ(Actions(0, 1)[0], Actions(0, 2)[0]) << "one action for both";
  EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventRefStrings, RecOf(0, 3)->DurationIndex)), "750");
  EXPECT_TRUE(Actions(0, 3).empty()) << "a plain default is only a text";
  // The record keeps the text "750"; the number appears in the event made from it.
  EXPECT_EQ(Event(1, 3)->Duration, 750);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ActionListTest, EqualTrialsStillShareTheirActionsAfterTheFirstIsBound) {
  Open({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Duration: Keys[x]\r Actions: ^K => ^L\r", "K:: Keys[a]\r",
        "L:: RT\r", "RT:: Hit\r ActiveUntil: force_all\r"});
  ASSERT_TRUE(Build(1));
  // Taken once the first trial has been prepared, when its actions already hold their bound
  // function and event reference. The next three trials must match them in that state.
  const SInt16 actions = Experiment.Actions->count;
  const SInt16 records = Experiment.EventRecs->count;
  const SInt16 arrays = Experiment.ActionIndexArrays->count;
  ASSERT_TRUE(Build(3));
  EXPECT_EQ(Experiment.Actions->count, actions) << "the bound actions are found equal";
  EXPECT_EQ(Experiment.EventRecs->count, records);
  EXPECT_EQ(Experiment.ActionIndexArrays->count, arrays);
  EXPECT_EQ(RecOf(3, 1), RecOf(0, 1));
  const std::vector<Action*> bound = Actions(3, 1);
  // The definition's action comes first and the duration's end action last.
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0]->qf.EventRef, kEventRefForceAll);
  EXPECT_EQ(bound[1]->qf.EventRef, kEventRefForceOne);
}

TEST_F(ActionListTest, ADefaultWhoseConditionsFailGivesNoEndAction) {
  // The first condition is good and the second refers to a missing entry, so compilation fails
  // partway through the default.
  device_test::Output(4).defaultDur = "Keys[y] ^Gone";
  Open({"Trial::\r Events: ^A\r", "A::\r Type: Out\r Onset: start\r"});
  {
    // Answers messages with OK while in scope, so the build goes on after the error. What it saw
    // is checked before the scope closes.
    Answering ok(MSG_OK);
    ASSERT_TRUE(Build(1));
    EXPECT_FALSE(Answering::Seen().empty()) << "the missing entry is reported";
  }
  EXPECT_TRUE(Actions(0, 1).empty()) << "no half-compiled action";
  EXPECT_EQ(Experiment.Actions->count, 0);
}

}  // namespace

namespace {

// A duration whose conditions only devices that are not connected could
// meet never ends its event, so the build stops with an error that names
// them; one device that is connected, or a time-out, ends it.
TEST_F(ActionListTest, ADurationNoActiveDeviceCanEndStopsTheBuild) {
  // "Key" and "Mouse" are not connected here, while "Keys", one letter longer, is. The trials
  // cover one missing device, two, a missing one beside a connected one, and a missing one beside
  // a time-out.
  Open({"T1::\r Events: ^A1\r", "A1::\r Onset: start\r Duration: Key[ SPACE]\r",
        "T2::\r Events: ^A2\r", "A2::\r Onset: start\r Duration: Key[a] Mouse[b]\r",
        "T3::\r Events: ^A3\r", "A3::\r Onset: start\r Duration: Key[a] Keys[b]\r",
        "T4::\r Events: ^A4\r", "A4::\r Onset: start\r Duration: Key[a] TIME[900]\r"});
  struct Case {
    const char* trial;
    const char* named;  // the devices the error names; null: no error
  };
  const Case cases[] = {{"T1", "Key,"}, {"T2", "Key, Mouse,"}, {"T3", nullptr}, {"T4", nullptr}};
  for (const Case& c : cases) {
    // Limits the design to the case's own trial, so a single build meets just that duration.
    trial_test::Design() = {c.trial};
    messages.clear();
    const bool built = Build(1);
    if (!c.named) {
      EXPECT_TRUE(built) << c.trial;
      EXPECT_EQ(messages.count(), 0u) << c.trial;
      continue;
    }
    EXPECT_FALSE(built) << c.trial << ": the run would wait for ever";
    ASSERT_EQ(messages.count(), 1u) << c.trial;
    const std::string& text = messages.last().text;
    // The comma is part of the search, so "Key," cannot be satisfied by the connected "Keys".
    EXPECT_NE(text.find(std::string("waits for ") + c.named), std::string::npos) << text;
    EXPECT_NE(text.find("\"InputDevices\""), std::string::npos) << text;
    EXPECT_EQ(messages.last().icon, 0) << "an error that stops the run";
  }
}

}  // namespace
