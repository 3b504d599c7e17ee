// The one-number math functions evaluated through the ordinary getters:
// radians, natural logarithm, and distribution over several values.
#include <string>

#include "script/functions/operators/OperatorsTestSupport.h"

namespace {

struct MathCase {
  const char* script;
  const char* values;  // every value, joined by blanks
};

struct MathFunctionsTest : OperatorsTest {};

TEST_F(MathFunctionsTest, OneNumberMathFunctionsUseRadiansAndTheNaturalLogarithm) {
  LoadConfigSegments();
  const MathCase cases[] = {
      {"Sin(0)", "0"},
      {"Sin(Arctan(1)*2)", "1"},
      {"Cos(0)", "1"},
      {"Tan(0)", "0"},
      {"Arctan(0)", "0"},
      {"Exp(0)", "1"},
      {"Log(1)", "0"},
      {"Log(Exp(2))", "2"},
      {"Cos(3.14159265)", "-1"},
      {"Arctan(1)*4", "3.141593"},
      {"Exp(1)", "2.718282"},
      {"Cos(0 0)", "1 1"},
      {"Log(1 Exp(1))", "0 1"},
  };
  for (const auto& c : cases) {
    messages.clear();
    EXPECT_EQ(Joined(c.script), c.values) << c.script;
  }
}

}  // namespace
