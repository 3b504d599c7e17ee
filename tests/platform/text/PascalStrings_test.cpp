/*
 * Checks the conversions between C strings and length-prefixed Pascal strings, including those
 * done within one buffer, and then the comparisons built on the Pascal form. The length is a
 * single byte, so text stops at 255 characters.
 */
#include "platform/text/PascalStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PascalStrings, CopiesBothWaysAndInPlace) {
  Str255 p;
  CopyCStringToPascal("hello", p);
  ASSERT_EQ(p[0], 5);
  EXPECT_EQ(std::memcmp(p + 1, "hello", 5), 0);
  char c[256];
  CopyPascalStringToC(p, c);
  EXPECT_STREQ(c, "hello");

  char buf[256] = "in place";
  // The length byte needs the first place, so the text moves up by one; it fits because the
  // terminator's byte is no longer needed.
  StringPtr ps = c2pstr(buf);
  EXPECT_EQ(ps[0], 8);
  EXPECT_EQ(std::memcmp(ps + 1, "in place", 8), 0);
  EXPECT_STREQ(p2cstr(ps), "in place");

  // Same buffer as source and destination.
  char same[256] = "shared";
  // Source and destination overlap one byte apart: a plain forward copy would overwrite "h" with
  // "s" before reading it.
  CopyCStringToPascal(same, reinterpret_cast<StringPtr>(same));
  EXPECT_EQ(PStringToString(reinterpret_cast<StringPtr>(same)), "shared");
  CopyPascalStringToC(reinterpret_cast<StringPtr>(same), same);
  EXPECT_STREQ(same, "shared");
}

TEST(PascalStrings, LongTextIsCutAt255) {
  const std::string longText(300, 'x');
  Str255 p;
  CopyCStringToPascal(longText.c_str(), p);
  EXPECT_EQ(p[0], 255);
  StringToPString(longText, p);
  EXPECT_EQ(p[0], 255);
  std::string inPlace = longText;
  StringPtr ps = c2pstr(inPlace.data());
  EXPECT_EQ(ps[0], 255);
  char c[256];
  CopyPascalStringToC(p, c);
  EXPECT_EQ(std::strlen(c), 255u);
}

TEST(PascalStrings, EqualAndRelStringFoldAsAsked) {
  // Two slots used in turn let one comparison hold two strings at once; a third call overwrites
  // the first.
  auto P = [](const char* s) {
    static Str255 slots[2];
    static int next = 0;
    StringPtr dst = slots[next++ % 2];
    CopyCStringToPascal(s, dst);
    return dst;
  };
  struct Case {
    const char* a;
    const char* b;
    // The first two flags are passed on in this order. In the fourth row case is ignored but
    // accents count, so the words differ.
    bool caseSens, diacSens, equal;
  } cases[] = {
      {"Data", "data", false, true, true},
      {"Data", "data", true, true, false},
      {"\x8E" "t\x8E", "ete", false, false, true},    // été vs ete, accents ignored
      {"\x8E" "t\x8E", "ete", false, true, false},
      {"\x8E" "t\x8E", "\x83T\x83", false, true, true},  // été vs ÉTÉ
      {"abc", "ab", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualString(P(c.a), P(c.b), c.caseSens, c.diacSens) != 0, c.equal) << c.a << " / " << c.b;
  }
  // The result is the sign of the order. With case ignored, "abc" and "ABD" are decided by c
  // before D, and a prefix sorts before the longer string.
  EXPECT_EQ(RelString(P("abc"), P("ABD"), false, true), -1);
  EXPECT_EQ(RelString(P("abd"), P("ABC"), false, true), 1);
  EXPECT_EQ(RelString(P("ab"), P("abc"), true, true), -1);
  EXPECT_EQ(RelString(P("Ab"), P("aB"), false, true), 0);
}

}  // namespace
