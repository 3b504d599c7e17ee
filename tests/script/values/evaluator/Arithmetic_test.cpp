// Numbers: the basic operations in single precision, integer division and
// remainder, division by zero, the list functions, and number texts.
#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

struct Case {
  const char* text;
  const char* value;
};

TEST_F(EvaluatorTest, ArithmeticGivesTheSinglePrecisionResults) {
  const Case cases[] = {
      {"7//2", "3"},       {"(0-7)//2", "-3"},  {"7%3", "1"},          {"(0-7)%3", "-1"},
      {"7.9%2", "1"},      {"0.1+0.2", "0.3"}, {"Sum(1 2 3)", "6"}, {"Product(2 3 4)", "24"},
      {"2*3.5", "7"},      {"1-3", "-2"},    {"Div(9 4)", "2"},     {"Power(2 10)", "1024"},
      {"3/4", "0.75"},     {"Strlen(abcd)", "4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(c.text), c.value) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, DivisionByZeroIsReportedAndGivesNoValue) {
  for (const char* text : {"1/0", "1//0", "5%0.5"}) {
    messages.clear();
    EXPECT_EQ(Values(text), std::vector<std::string>{}) << text;
    ASSERT_EQ(messages.count(), 1u) << text;
    EXPECT_NE(messages.last().text.find("Division by zero"), std::string::npos) << messages.last().text;
  }
}

TEST_F(EvaluatorTest, SumAndProductWithoutValuesGiveNothing) {
  EXPECT_EQ(Values("Sum()"), std::vector<std::string>{});
  EXPECT_EQ(Values("Product()"), std::vector<std::string>{});
}

TEST_F(EvaluatorTest, NumberTexts) {
  const std::pair<double, const char*> cases[] = {
      {3.5, "3.5"},           {2, "2"},   {-0.25, "-0.25"}, {2e10, "2.000000e+10"},
      {-25000000000.0, "-25000000000"}, {0.1f, "0.1"}, {0, "0"}, {10, "10"},
  };
  infstr inf = newinfstr(100);
  for (auto& [number, text] : cases) {
    ConfigNumberToString(number, inf);
    EXPECT_STREQ(inftext(inf), text) << number;
  }
  tossinfstr(inf);
  EXPECT_EQ(Value("\xB9"), "3.141593");
}

TEST_F(EvaluatorTest, PrettyNumberOnlyShortensAfterAPoint) {
  const std::pair<const char*, const char*> cases[] = {
      {"2.500000", "2.5"}, {"100", "100"}, {"2.000", "2"}, {"10.", "10."}, {"0.0", "0"}, {"", ""},
  };
  for (auto& [in, out] : cases) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", in);
    PrettyNumber(buffer);
    EXPECT_STREQ(buffer, out) << in;
  }
}

}  // namespace
