// Numbers: the basic operations in single precision, integer division and
// remainder, division by zero, the list functions, and number texts.
#include "script/values/evaluator/EvaluatorTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Checks numbers on their way through the evaluator: computing with them, turning them into text
// and reading them from text. The first tests evaluate small expressions and compare the resulting
// strings. The last one sets ConfigNumberToString and ReadFloat against printf and strtof, over
// chosen edge values followed by thousands of generated ones.
struct Case {
  const char* text;
  const char* value;
};

TEST_F(EvaluatorTest, ArithmeticGivesTheSinglePrecisionResults) {
  // Whole-number operations cut toward zero: (0-7)//2 is -3, not -4, and (0-7)%3 is -1. The
  // remainder works on whole operands, so 7.9%2 is 7%2, which is 1.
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
  // 5%0.5 belongs here because 0.5 is cut to 0 before the remainder is taken.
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
  // The exponent form starts at ten billion and for positive numbers only: 2e10 gets it, while
  // -25000000000 keeps all its digits.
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
    // PrettyNumber edits its argument in place, so each literal is copied to a writable buffer
    // first.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", in);
    PrettyNumber(buffer);
    EXPECT_STREQ(buffer, out) << in;
  }
}

// Whole numbers are printed without printf and plain integers read without
// strtof; both must give exactly what printf and strtof give.
TEST_F(EvaluatorTest, NumberTextsAndReadingsAreThoseOfPrintfAndStrtof) {
  auto printed = [](double v) {
    char text[400];
    // NaN fails this comparison and takes the %e branch with positive infinity. Negative infinity
    // passes it and is printed with %f.
    if (v < 10000000000.0) {
      std::snprintf(text, sizeof text, "%f", v);
      PrettyNumber(text);
    } else {
      std::snprintf(text, sizeof text, "%e", v);
    }
    return std::string(text);
  };
  // The list brackets the limits: 16777217 is the first whole number a float cannot hold, and
  // 9999999999.5 lies just below the change to exponents.
  std::vector<double> numbers = {
      0.0, -0.0, 1, -1, 9, 10, 99, 100, 16777216, 16777217, 2147483647.0, -2147483648.0, 9999999999.0,
      9999999999.5, 10000000000.0, 999999999999999.0, -999999999999999.0, -1e15, -1e16, -25000000000.0,
      0.5, -0.5, 1.5, 2.000001, 1e-7, -1e-7, std::nan(""), HUGE_VAL, -HUGE_VAL,
  };
  std::srand(7);
  for (int i = 0; i < 3000; i++) {
    int whole = std::rand() - RAND_MAX / 2;
    numbers.push_back(static_cast<float>(whole));
    // Dividing by 64 gives fractions that are exact in binary, such as 1/64 = 0.015625, which has
    // exactly six decimals.
    numbers.push_back(static_cast<float>(whole) / 64.0f);
    numbers.push_back(static_cast<double>(whole) * 4096.0);
  }
  infstr inf = newinfstr(100);
  for (double v : numbers) {
    ConfigNumberToString(v, inf);
    ASSERT_EQ(std::string(inftext(inf)), printed(v)) << v;
  }
  tossinfstr(inf);

  auto read = [](const char* text) {
    char* end = nullptr;
    float f = std::strtof(text, &end);
    return end == text ? 0.0f : f;
  };
  // Some of these only look like plain integers: strtof reads 12e3 as 12000 and 0x10 as 16, but
  // stops after 12 in 12abc.
  std::vector<std::string> texts = {
      "0",   "-0",  "+0", "7",   "+7",  "-7",  "007", "12abc", "12.5", "12e3", "12E3", "0x10", "0X1f",
      " 12", "\t3", "-",  "+",   "",    "abc", "1,5", "1inf", "inf",  "nan",  "123456789", "-123456789",
      "1234567890", "16777217", "16777219", "999999999", "99999999999", "1 2", "3:", "4)",
  };
  for (int i = 0; i < 3000; i++) {
    // Signs repeat every 3 rounds and lengths every 10, so within 30 rounds each sign meets each
    // length from 1 to 10.
    std::string t = (i % 3 == 0) ? "-" : (i % 3 == 1) ? "+" : "";
    int digits = 1 + i % 10;
    for (int d = 0; d < digits; d++) t += static_cast<char>('0' + std::rand() % 10);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    float got = ReadFloat(t.c_str());
    float want = read(t.c_str());
    // Comparing the bytes tells -0 from 0 and lets a NaN equal itself, which == would not do.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << t << "\" " << got << " " << want;
  }
}

}  // namespace
