// What the action services read of the script is kept from trial to
// trial: a change between two trials (an edit of an action entry or of a
// condition, a list moved on) reaches the next trial's compile, and a
// definition that reports a problem reports it for every trial.
#include <functional>

#include "TrialTestSupport.h"

namespace {

struct KeptReadTest : TrialTest {
  // The script: an event with an action definition and a duration that
  // ends on a condition; "Level" is a list of event names the action reads.
  void OpenTrial() {
    Open({"Trial::\r Events: ^A ^B\r", "A::\r Onset: start\r Duration: ^Release\r Actions: ^States => ^List\r",
          "B::\r Onset: start\r",
          "States:: ^Press START\r", "START::\r", "Press::\r Device: Keys\r Masks: a\r",
          "Release::\r Device: Keys\r Masks: x\r", "List:: RT\r",
          "RT:: Resp GetCurrent(Level)\r ActiveUntil: A\r instances: 3\r", "Level:: A B\r Access: seq\r",
          "Advance:: Next(Level)\r"});
    Advance();
  }
  // Moves "Level" on to its next item, as a script does between trials.
  static void Advance() {
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(trial_test::Locate("Advance"), &n, nullptr);
    FreeToks(toks, n);
  }
  static void SetAttrib(const char* entry, const char* attrib, const char* text) {
    std::string value = text;
    SetAttribTok(trial_test::Locate(entry), attrib, 0, value.data());
  }
  // The action of the event's definition in the trial at `position`.
  static const Action* RT(SInt16 position) { return Actions(position, 1).at(0); }
  static std::string Param(const Action* act, SInt16 which) {
    SInt16 n = 0;
    const SInt16* params = GetIndexArrayFromList(Experiment.ParamIndexLists, act->qf.paramIndIndex, &n);
    return which < n ? ParamString(params[which]) : "<none>";
  }
  // The mask texts the input device was given for the masks of `act`.
  static std::vector<std::string> MaskTexts(const Action* act) {
    std::vector<std::string> texts;
    SInt16 n = 0;
    const SInt16* masks = GetIndexArrayFromList(Experiment.InputMaskIndexArrays, act->maskIndicesIndex, &n);
    for (SInt16 i = 0; i < n; ++i) {
      const SInt32 mask = static_cast<InputMask*>(GetFromList(Experiment.InputMasks, masks[i]))->mask;
      for (const auto& [text, made] : device_test::Input(1).masks)
        if (made == mask) texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(KeptReadTest, AChangeBetweenTrialsReachesTheNextTrialsCompile) {
  struct Case {
    const char* change;
    std::function<void()> apply;
    std::function<void(const Action* before, const Action* after, const Action* end)> check;
  };
  const Case cases[] = {
      {"an action's attribute edited", [] { SetAttrib("RT", "instances", "5"); },
       [](const Action* before, const Action* after, const Action*) {
         EXPECT_EQ(before->instances, 3);
         EXPECT_EQ(after->instances, 5);
       }},
      {"a condition's masks edited", [] { SetAttrib("Press", "Masks", "b"); },
       [](const Action* before, const Action* after, const Action*) {
         EXPECT_EQ(MaskTexts(before), (std::vector<std::string>{"a"}));
         EXPECT_EQ(MaskTexts(after), (std::vector<std::string>{"b"}));
       }},
      {"a list moved on", [] { Advance(); },
       [](const Action* before, const Action* after, const Action*) {
         EXPECT_EQ(Param(before, 1), "A");
         EXPECT_EQ(Param(after, 1), "B");
       }},
      {"a duration's condition edited", [] { SetAttrib("Release", "Masks", "y"); },
       [](const Action*, const Action*, const Action* end) { EXPECT_EQ(MaskTexts(end), (std::vector<std::string>{"y"})); }},
  };
  for (const Case& c : cases) {
    OpenTrial();
    ASSERT_TRUE(Build(2)) << c.change << (messages.count() ? ": " + messages.last().text : "");
    EXPECT_EQ(RT(1), RT(0)) << c.change << ": unchanged, the second trial shares the first one's action";
    c.apply();
    ASSERT_TRUE(Build(1)) << c.change;
    const std::vector<Action*> third = Actions(2, 1);
    ASSERT_EQ(third.size(), 2u) << c.change;
    c.check(RT(0), third[0], third[1]);
    EXPECT_EQ(messages.count(), 0u) << c.change;
    TearDown();
    SetUp();
    messages.clear();
  }
}

TEST_F(KeptReadTest, ADefinitionThatReportsReportsForEveryTrial) {
  Open({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Actions: ^Nothing => ^List\r", "Nothing::\r",
        "List:: RT\r", "RT:: Resp\r"});
  ASSERT_TRUE(Build(3));
  ASSERT_EQ(messages.count(), 3u);
  for (const auto& message : messages.all())
    EXPECT_EQ(message.text, "Empty states list. Some actions will never execute.");
}

}  // namespace
