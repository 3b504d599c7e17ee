// Number operators written the way scripts write them (with blanks), the
// exact division-by-zero report, and a large number reaching its text
// through the evaluator.
#include <cstdio>

#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

struct Case {
  const char* text;
  const char* value;
};

TEST_F(EvaluatorTest, IntegerDivisionAndRemainderTruncateTowardZeroWrittenWithBlanks) {
  const Case cases[] = {
      {"7 // 2", "3"}, {"(0 - 7) // 2", "-3"}, {"7 % 3", "1"},   {"(0 - 7) % 3", "-1"},
      {"7.9 % 2", "1"}, {"0.1 + 0.2", "0.3"}, {"Sum(1 2 3)", "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.text), c.value) << c.text;
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EvaluatorTest, DivisionByZeroIsTheDivisionMessageOfTheScriptErrorHeader) {
  for (const char* text : {"1 / 0", "1 // 0", "5 % 0.5"}) {
    SCOPED_TRACE(text);
    messages.clear();
    EntryRef* e = Entry("E", text);
    EXPECT_EQ(ValuesOf(e), std::vector<std::string>{});
    ASSERT_EQ(messages.count(), 1u);
    // The message names the entry; whatever the name, the rest of the
    // text is the division-by-zero message.
    const std::string shown = messages.last().text;
    const std::string format = ScriptMessage(__cfs_DIVZ);
    const size_t mark = format.find('%');
    const size_t end = format.find('s', mark);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(shown.substr(0, mark), format.substr(0, mark));
    const std::string tail = format.substr(end + 1);
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  }
}

TEST_F(EvaluatorTest, ComputedNumbersTakeTheirTextForm) {
  const Case cases[] = {
      {"7 / 2", "3.5"}, {"4 / 2", "2"}, {"(0 - 1) / 4", "-0.25"}, {"2 * Power(10 10)", "2.000000e+10"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.text), c.value) << c.text;
}

}  // namespace
