// How long one run-time condition takes to evaluate: a "When" condition of
// 10 operators over Integer, Float and String variables, the kind the
// trial loop evaluates between two reads of the clock. Reports nanoseconds
// per evaluation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

namespace {

int messageCount = 0;
short CountMessage(short* result, char*, short, char*) {
  messageCount++;
  *result = MSG_OK;
  return 1;
}

// Ten operators: * + % == && < && > || <.
constexpr const char* kCondition = "(hits*2+1)%4==3&&rt<650.0&&name>'a'||TrialNum<last";

// The application's resources (texts and record templates), once: the
// benchmark's function runs several times.
void OpenResources() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
  if (OpenResFilePath(path.c_str(), fsRdPerm) > 0) LoadStringConstants();
  MsgPrintStartHook = &CountMessage;
}

void BM_EvaluateCondition(benchmark::State& state) {
  OpenResources();
  Init_ZYM_IMS();
  const struct {
    const char* name;
    SInt16 type;
    const char* value;
  } vars[] = {{"hits", INT, "7"}, {"rt", FLOAT, "612.5"}, {"name", STRING, "beta"}, {"last", INT, "12"}};
  for (const auto& v : vars) {
    const SInt16 slot = make_variable(EM_Variables, v.name, v.type, 0);
    value_from_string(EM_Variables[slot].value, v.type, v.value);
  }
  ExprElem* condition = expr_parse(kCondition, EM_Variables);
  if (!condition) {
    state.SkipWithError("the condition did not compile");
    IMSCleanUp();
    return;
  }
  Variable* result = nullptr;
  for (auto _ : state) {
    expr_eval(condition, EM_Variables, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result);
  }
  if (messageCount || !result || *static_cast<SInt16*>(result->value) != 1)
    state.SkipWithError("the condition did not evaluate to 1");
  IMSCleanUp();
}
BENCHMARK(BM_EvaluateCondition);

}  // namespace

BENCHMARK_MAIN();
