// Time-outs parsed once: events with the same stored time-out text, in every
// trial, share one parse and evaluate as their own; a different text never
// does.
#include "TrialTestSupport.h"

#include "runtime/expressions/ExprEval.h"
#include "runtime/variables/VarValues.h"

namespace {

struct TimeoutSharingTest : TrialTest {
  static SInt32 Timeout(SInt16 position, SInt16 k) {
    const Qor_EventType* e = Event(position, k);
    if (!e->Flags.expr_duration || !e->DurationExpr) return -1;
    Variable* result = nullptr;
    SInt16 temp = 0;
    if (!Completes([&] { expr_eval(e->DurationExpr, EM_Variables, &result, &temp, "Duration"); }) || !result) return -1;
    SInt32 value = 0;
    convert_value_type(result->value, result->type, LONGINT, &value, nullptr);
    return value;
  }

  // The duration text the builder stored for event k.
  static std::string Stored(SInt16 position, SInt16 k) {
    const char* text = static_cast<const char*>(GetFromList(Experiment.EventRefStrings, RecOf(position, k)->DurationIndex));
    return text ? text : "";
  }

  void Check(const std::vector<const char*>& durations, const std::vector<SInt32>& values) {
    const char* names[] = {"A", "B", "C"};
    std::vector<std::string> texts;
    for (size_t i = 0; i < durations.size(); ++i)
      texts.push_back(std::string(names[i]) + "::\r Onset: " + (i ? "" : "start") + "\r Duration: " + durations[i] +
                      "\r");
    std::vector<Slot> script{"Trial::\r Events: ^A ^B ^C\r"};
    for (const std::string& text : texts) script.push_back(text.c_str());
    Open(script);
    ASSERT_TRUE(Build(3));
    EXPECT_EQ(messages.count(), 0u);
    for (SInt16 position = 0; position < 3; ++position)
      for (SInt16 k = 1; k <= 3; ++k) {
        EXPECT_EQ(Timeout(position, k), values[static_cast<size_t>(k - 1)]) << "trial " << position << " event " << k;
        EXPECT_EQ(Event(position, k)->Duration, 0);
        for (SInt16 j = 1; j <= 3; ++j)
          EXPECT_EQ(Event(position, k)->DurationExpr == Event(0, j)->DurationExpr, Stored(0, k) == Stored(0, j))
              << "trial " << position << " event " << k << " and event " << j;
      }
  }
};

TEST_F(TimeoutSharingTest, OneTextIsParsedOnceForEveryTrial) {
  Check({"Keys[x] TIME[250+250]", "Keys[x] TIME[100]", "Keys[y] TIME[250+250]"}, {500, 100, 500});
}

// Another experiment after the first: what the first left behind must not
// be taken for texts that now stand at other places.
TEST_F(TimeoutSharingTest, ALaterExperimentParsesItsOwnTexts) {
  Check({"Keys[x] TIME[100]", "Keys[x] TIME[250+250]", "Keys[x] TIME[7*3]"}, {100, 500, 21});
}

}  // namespace
