// The field scanners over blank-separated and quoted fields.
#include "foundations/files/FieldScan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FieldScan, ReadsNumbersQuotedTextAndCharacters) {
  char text[] = "12 \"two words\" x";
  SInt16 n = 0;
  char s[kScanFieldSize] = "";
  char c = 0;
  EXPECT_EQ(zym_scan(text, "nsc", &n, s, &c), 3);
  EXPECT_EQ(n, 12);
  EXPECT_STREQ(s, "two words");
  EXPECT_EQ(c, 'x');

  char again[] = "12 \"two words\" x";
  EXPECT_EQ(TokenParse(again, "nscn", &n, s, &c, &n), nullptr) << "the text ran out first";
}

TEST(FieldScan, StopsWhereTheTextEnds) {
  struct Case {
    const char* text;
    const char* format;
    short count;
  } cases[] = {
      {"", "nn", 0},
      {"  \t\r\n", "n", 0},
      {"5", "nn", 1},
      {"\"open quote", "ss", 1},  // runs to the end, and no further
      {"1 2 3", "nn", 2},
  };
  for (const Case& c : cases) {
    // A sentinel after the terminator shows a scan that runs past it.
    char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, c.text);
    std::strcpy(buffer + std::strlen(c.text) + 1, "9 9 9");
    SInt16 a = -1, b = -1;
    char s1[kScanFieldSize], s2[kScanFieldSize] = "untouched";
    const short count = c.format[0] == 's' ? zym_scan(buffer, c.format, s1, s2) : zym_scan(buffer, c.format, &a, &b);
    EXPECT_EQ(count, c.count) << c.text;
    if (c.format[0] == 'n' && c.count < 2) {
      EXPECT_EQ(b, -1) << c.text;
    }
    if (c.format[0] == 's') {
      EXPECT_STREQ(s2, "untouched") << c.text;
    }
  }
}

TEST(FieldScan, StoresEveryKindAndAnswersThePlaceAfter) {
  char text[] = "  3.5 -70000 \"q r\" rest of it";
  float f = 0;
  SInt32 l = 0;
  char* field = nullptr;
  char* after = TokenParse(text, "flS", &f, &l, &field);
  ASSERT_NE(after, nullptr);
  EXPECT_FLOAT_EQ(f, 3.5f);
  EXPECT_EQ(l, -70000);
  EXPECT_STREQ(field, "q r");
  EXPECT_GE(field, text);  // a pointer into the text, cut in place
  EXPECT_LT(field, text + sizeof text);
  EXPECT_STREQ(after, " rest of it");  // scanning goes on after the closing quote
  char* word = nullptr;
  after = TokenParse(after, "S", &word);
  EXPECT_STREQ(word, "rest");
  EXPECT_STREQ(after, "of it");

  char bad[] = "abc 7";
  SInt16 n = 42, m = 0;
  EXPECT_EQ(zym_scan(bad, "nd", &n, &m), 2);
  EXPECT_EQ(n, 42) << "a field that is no number leaves its variable";
  EXPECT_EQ(m, 7) << "other letters read 16-bit numbers";
}

TEST(FieldScan, TextFieldsAreCutToTheirBuffer) {
  // The sanitizers see any byte written past `s`.
  std::string text = std::string(400, 'w') + " tail";
  char s[kScanFieldSize];
  char tail[kScanFieldSize];
  EXPECT_EQ(zym_scan(text.data(), "ss", s, tail), 2);
  EXPECT_EQ(std::string(s), std::string(kScanFieldSize - 1, 'w'));
  EXPECT_STREQ(tail, "tail");
}

}  // namespace
