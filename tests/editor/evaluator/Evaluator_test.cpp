// The evaluator: expressions typed in the transcript get their value as a
// comment line below them; definitions make scratch entries; Command-period
// breaks a long evaluation.
#include "editor/evaluator/Evaluate.h"

#include "editor/live/LiveTestSupport.h"
#include "platform/events/EventSource.h"
#include "platform/events/InputDriver.h"
#include "script/model/ScriptErrors.h"

namespace {

class EvaluatorTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    Make("exp.txt", Header() + "S:: 4\rL:: 1 2 3 4 5 6 7 8 9 10\r");
    FileRec rec = App("exp.txt");
    script = OpenScript(&rec, 200000);
    ASSERT_NE(script, nullptr);
    loadedState = script_loaded;
    OpenEvaluator();
    ASSERT_NE(eval_output, nullptr);
  }
  void TearDown() override {
    SetKeyState(55, false);
    SetKeyState(47, false);
    ScriptRunHook = nullptr;
    eval_output = nullptr;
    LiveTest::TearDown();
  }
  // Types `expr` on a new line at the end and evaluates it at the caret:
  // what the transcript gained after the expression.
  std::string Evaluate(const std::string& expr) {
    MTEHandle te = EditorText(eval_output);
    Select(eval_output, MTELength(te), MTELength(te));
    SetText(eval_output, Text(eval_output) + expr);
    const int32_t end = MTELength(te);
    Select(eval_output, end, end);
    EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(te)), 1);
    return Text(eval_output).substr(static_cast<size_t>(end));
  }
  static std::string Shell(short slot) { return ConstantString(ZYM_SHELL_MESSAGES, slot, ""); }
  static std::string Label(short slot) {
    std::string l = Shell(slot);
    while (!l.empty() && (l.back() == ' ' || l.back() == ':')) l.pop_back();
    return l;
  }
  static std::string With(short slot, const std::string& name) {
    char out[512];
    std::snprintf(out, sizeof out, Shell(slot).c_str(), name.c_str());
    return out;
  }
};

TEST_F(EvaluatorTest, AnExpressionAtTheCaretGetsItsValueBelow) {
  EXPECT_EQ(Evaluate("1 + 2"), "\r# " + Label(__sgm_evalres) + ": 3\r");
  // A single colon is no definition.
  EXPECT_EQ(Evaluate("\"a:b\""), "\r# " + Label(__sgm_evalres) + ": a:b\r");
  EXPECT_EQ(Evaluate("@S * 2"), "\r# " + Label(__sgm_evalres) + ": 8\r");
}

TEST_F(EvaluatorTest, AMultiLineValueEndsWithAHashLine) {
  const std::string out = Evaluate("\"one\rtwo\"");
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.substr(out.size() - 3), "\r#\r");
}

TEST_F(EvaluatorTest, DefinitionsMakeScratchEntries) {
  const std::string result = "\r# " + Label(__sgm_evalres) + ": ";
  const std::string failed = "\r# " + Label(__sgm_evalerr) + ": ";
  EXPECT_EQ(Evaluate("T:: 5"), result + With(__sgm_new_e_str, "T") + "\r");
  EXPECT_EQ(Evaluate("T:: 6"), result + With(__sgm_redefent, "T") + "\r");
  EXPECT_EQ(Evaluate("@T + 1"), result + "7\r");
  EntryRef* t = LocateEntry(const_cast<char*>("T"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->entry->line, -1);
  EXPECT_EQ(Evaluate("S:: 9"), failed + With(__sgm_entrysx, "S") + "\r");
  EXPECT_EQ(Evaluate("@S"), result + "4\r");
  // A name of 50 characters or more is refused, not cut.
  const std::string longName(50, 'n');
  EXPECT_EQ(Evaluate(longName + ":: 1"), failed + With(__sgm_evalname, longName) + "\r");
  EXPECT_EQ(LocateEntry(const_cast<char*>(longName.substr(0, 49).c_str())), nullptr);
  EXPECT_NE(Text(eval_output).find(std::string(1, '\r') + "# "), std::string::npos);
}

// The run hook presses nothing; a test hook holds Command-period down.
TEST_F(EvaluatorTest, CommandPeriodInterruptsTheEvaluation) {
  SetKeyState(55, true);
  SetKeyState(47, true);
  EXPECT_EQ(Evaluate("L + 1"), "\r# Interrupted: ???\r");
  EXPECT_EQ(interrupted, 0);
  SetKeyState(55, false);
  SetKeyState(47, false);
  EXPECT_EQ(Evaluate("1 + 1"), "\r# " + Label(__sgm_evalres) + ": 2\r");
}

TEST_F(EvaluatorTest, TheTranscriptStopsAtItsLimit) {
  const std::string value(100, 'v');
  SetText(eval_output, std::string(static_cast<size_t>(kEvaluatorTextLimit) - 150, 'x') + "\r");
  const std::string out = Evaluate("\"" + value + "\"");
  const std::string label = "\r# " + Label(__sgm_evalres) + ": ";
  ASSERT_EQ(out.substr(0, label.size()), label);
  // The value is cut at the limit; only the closing return passes it.
  EXPECT_EQ(MTELength(EditorText(eval_output)), kEvaluatorTextLimit + 1);
  EXPECT_LT(out.size() - label.size() - 1, value.size());
  // Already at the limit: nothing of the value goes in.
  EXPECT_EQ(Evaluate("1"), label + "\r");
}

TEST_F(EvaluatorTest, PlunkCallsTheBouncingLogoAndNothingElse) {
  // The show runs until a key is pressed: only then does the clock reach
  // the key's time.
  InputDriver keys;
  const UInt32 start = TickCount();
  keys.KeyDown(49, 0, start + 100);
  keys.KeyUp(49, start + 101);
  EXPECT_EQ(Evaluate("PLUNK!!"), "");
  EXPECT_GE(TickCount(), start + 100) << "the bouncing logo ran";
}

TEST_F(EvaluatorTest, ASelectionInAnotherWindowIsCopiedBeforeItsValue) {
  WindowPtr other = Untitled();
  ASSERT_NE(other, nullptr);
  SetText(other, "x 2 + 5 y");
  Select(other, 2, 7);
  const size_t before = Text(eval_output).size();
  EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(EditorText(other))), 1);
  EXPECT_EQ(Text(eval_output).substr(before), "2 + 5\r# " + Label(__sgm_evalres) + ": 7\r");
  // A caret in another window evaluates nothing.
  Select(other, 3, 3);
  const std::string kept = Text(eval_output);
  EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(EditorText(other))), 1);
  EXPECT_EQ(Text(eval_output), kept);
  // Evaluate Again takes the last expression.
  EvaluateExpression(reinterpret_cast<Handle>(MTEGetText(EditorText(other))), 0);
  EXPECT_EQ(Text(eval_output).substr(kept.size()), "2 + 5\r# " + Label(__sgm_evalres) + ": 7\r");
}

TEST_F(EvaluatorTest, ClosingAsksNothing) {
  Evaluate("1 + 2");
  Answering answers({MSG_CANCEL});
  EXPECT_EQ(CloseEval(eval_output), 1);
  EXPECT_EQ(eval_output, nullptr);
  EXPECT_TRUE(Answering::Asked().empty());
}

}  // namespace
