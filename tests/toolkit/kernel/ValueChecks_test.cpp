// The format checks of typed values, with and without ranges.
#include "toolkit/kernel/ValueChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of a table. The expected answer is 0 when the text is accepted, 1 when its form is wrong
// and -1 when it is well formed but out of range. A null bound leaves that side open.
struct Case {
  const char* text;
  const char* lower;
  const char* upper;
  SInt16 answer;
};

// The four checks share one signature, so a function pointer lets each test hand its table to the
// same loop. A failing row does not stop the rows after it.
void Expect(SInt16 (*check)(const char*, const char*, const char*), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A null bound is shown as "-", because appending a null char pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::string("\"") + c.text + "\" in " + (c.lower ? c.lower : "-") + " .. " +
                 (c.upper ? c.upper : "-"));
    EXPECT_EQ(check(c.text, c.lower, c.upper), c.answer);
  }
}

// Form is judged before range: "x" answers 1 although bounds are given, and empty text passes even
// with 1 to 10. Bounds are inclusive. The row 4464 belongs with 70000: 70000 - 65536 = 4464, so a
// value cut to 16 bits would wrongly land within 1 to 5000.
TEST(ValueChecksTest, Integers) {
  Expect(CheckInteger, {
                           {"12", nullptr, nullptr, 0},
                           {"-12", nullptr, nullptr, 0},
                           {"+7", nullptr, nullptr, 0},
                           {"", "1", "10", 0},
                           {"x", "1", "10", 1},
                           {"1.5", nullptr, nullptr, 1},
                           {"1 2", nullptr, nullptr, 1},
                           {"11", "1", "10", -1},
                           {"0", "1", "10", -1},
                           {"10", "1", "10", 0},
                           {"70000", nullptr, nullptr, 0},
                           // Beyond 16 bits no range holds it, however wide.
                           {"70000", "1", "5000", -1},
                           {"70000", "-100000", "100000", -1},
                           {"4464", "1", "5000", 0},
                           {"99999999999999999999", "1", "5", -1},
                           {"-3", "-5", nullptr, 0},
                           {"-6", "-5", nullptr, -1},
                       });
}

// The form is a matter of which characters occur, so "1.2.3" passes while a comma or an exponent
// does not. Fractions count against the bounds: 10.5 cut to 10 would pass 1 to 10, yet -1 is
// expected.
TEST(ValueChecksTest, Numbers) {
  Expect(CheckFloat, {
                         {"1.2.3", nullptr, nullptr, 0},
                         {"1,5", nullptr, nullptr, 1},
                         {"-.5", nullptr, nullptr, 0},
                         {"", nullptr, nullptr, 0},
                         {"2e3", nullptr, nullptr, 1},
                         {"0.5", "1", "10", -1},
                         {"10.5", "1", "10", -1},
                         {"2.5", "1", "10", 0},
                         {"2.5", "3", nullptr, -1},
                     });
}

// The refused rows turn on the separators: a space needs a slash after it, and a second slash or a
// doubled space is refused.
TEST(ValueChecksTest, Rationals) {
  Expect(CheckRational, {
                            {"3", nullptr, nullptr, 0},
                            {"3/4", nullptr, nullptr, 0},
                            {"1 3/4", nullptr, nullptr, 0},
                            {"-1 3/4", nullptr, nullptr, 0},
                            {"1 1/2", nullptr, nullptr, 0},
                            {"abc", nullptr, nullptr, 0},
                            {"1 2", nullptr, nullptr, 1},
                            {"1/2/3", nullptr, nullptr, 1},
                            {"1/2 3", nullptr, nullptr, 1},
                            {"1  3/4", nullptr, nullptr, 1},
                        });
}

// Unlike the integer and float checks, this one refuses empty text. Words and single letters pass
// in the cases listed, but of the digits tried only 0 and 1 do.
TEST(ValueChecksTest, TruthValues) {
  Expect(CheckBoolean, {
                           {"yes", nullptr, nullptr, 0},
                           {"0", nullptr, nullptr, 0},
                           {"False", nullptr, nullptr, 0},
                           {"true", nullptr, nullptr, 0},
                           {"N", nullptr, nullptr, 0},
                           {"1", nullptr, nullptr, 0},
                           {"maybe", nullptr, nullptr, 1},
                           {"", nullptr, nullptr, 1},
                           {"2", nullptr, nullptr, 1},
                       });
}

}  // namespace
