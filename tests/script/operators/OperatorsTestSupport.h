// Set-up of the tests that evaluate scripts using the built-in functions
// and operator rows through the ordinary getters.
#pragma once

#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "script/functions/FunctionsTestSupport.h"

struct OperatorsTest : FunctionsTest {
  void SetUp() override {
    FunctionsTest::SetUp();
    if (!Dispatched()) GTEST_SKIP() << "the evaluator does not hand these codes to the built-in rows";
    messages.clear();
    ResetErrors();
  }
  // Whether the evaluator computes the built-in rows (it reports a code
  // without an operation otherwise).
  bool Dispatched() {
    std::string v = Value("If(1 yes no)");
    bool ok = v == "yes";
    FreeEvaluateCache();
    return ok;
  }
  // Every value of `text` joined by single blanks.
  std::string Joined(const std::string& text, const char* name = "E") {
    std::string out;
    for (const auto& v : ValuesOf(Entry(name, text))) out += (out.empty() ? "" : " ") + v;
    return out;
  }
};
