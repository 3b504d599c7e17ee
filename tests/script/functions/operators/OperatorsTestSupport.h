// Set-up of the tests that evaluate scripts using the built-in functions
// and operator rows through the ordinary getters.
#pragma once

#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "script/functions/functions/FunctionsTestSupport.h"

struct OperatorsTest : FunctionsTest {
  void SetUp() override {
    FunctionsTest::SetUp();
    messages.clear();
    ResetErrors();
  }
  // Every value of `text` joined by single blanks.
  std::string Joined(const std::string& text, const char* name = "E") {
    std::string out;
    for (const auto& v : ValuesOf(Entry(name, text))) out += (out.empty() ? "" : " ") + v;
    return out;
  }
};
