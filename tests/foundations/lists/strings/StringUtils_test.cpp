// The ASCII-only folding rules decide how every script name compares, so
// the tables below pin exact results, signs included.
#include "foundations/lists/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CompareCase {
  const char* left;
  const char* right;
  int expected;  // exact value, or only its sign when `signOnly`
  bool signOnly;
};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StringCompare, CaseInsensitiveWholeStrings) {
  const CompareCase cases[] = {
      {"Trial", "TRIAL", 0, false},
      {"abc", "abd", -1, false},
      {"ab", "abc", -67, false},    // 'C' negated: the right-hand one is longer
      {"abc", "ab", 67, false},
      {"\x8E", "E", -1, true},      // Mac Roman from 128 up counts as negative
      {"E", "\x8E", 1, true},
      {"[", "a", 91 - 65, false},   // only letters fold: '[' stays above 'A'
      {"z", "Z", 0, false},         // the ends of the letters fold
      {"a", "A", 0, false},
      {"{", "[", 0x7B - 0x5B, false},  // their neighbours do not
      {"`", "@", 0x60 - 0x40, false},
      {"z", "{", 0x5A - 0x7B, false},
      {"a", "`", 0x41 - 0x60, false},
      {"\x8E", "\x8E", 0, false},   // accented letters are not folded, but equal
      {"\xE9", "\x8E", 0x5B, false},
      {"", "", 0, false},
  };
  for (const auto& c : cases) {
    SInt16 got = stricmp_2(c.left, c.right);
    if (c.signOnly) {
      EXPECT_EQ(Sign(got), c.expected) << c.left << " / " << c.right;
    } else {
      EXPECT_EQ(got, c.expected) << c.left << " / " << c.right;
    }
  }
}

TEST(StringCompare, BoundedCaseInsensitive) {
  EXPECT_EQ(strincmp_2("TrialOne", "TRIALTWO", 5), 0);
  EXPECT_NE(strincmp_2("TrialOne", "TRIALTWO", 6), 0);
  EXPECT_EQ(strincmp_2("ab", "AB", 10), 0);  // equal strings shorter than n
  EXPECT_EQ(strincmp_2("ab", "abc", 10), -67);
  EXPECT_EQ(strincmp_2("x", "y", 0), 0);
}

TEST(StringCompare, LengthPrefixed) {
  const unsigned char ab[] = "\x02" "ab";
  const unsigned char ABC[] = "\x03" "ABC";
  const unsigned char abc[] = "\x03" "abc";
  const unsigned char abd[] = "\x03" "abd";
  const unsigned char empty[] = "\x00";
  // Agreeing on two characters: the longer right-hand string's third, negated.
  EXPECT_EQ(Pstricmp(ab, abc), -'C');
  EXPECT_EQ(Pstrcmp(ab, abc), -'c');
  EXPECT_EQ(Pstricmp(abc, ab), 'C');
  EXPECT_EQ(Pstricmp(abc, ABC), 0);
  EXPECT_EQ(Pstrcmp(abc, ABC), 'a' - 'A');
  EXPECT_EQ(Pstricmp(abc, abd), -1);
  EXPECT_EQ(Pstricmp(empty, empty), 0);

  EXPECT_EQ(PCstricmp(abc, "ABC"), 0);
  EXPECT_EQ(PCstricmp(ab, "abc"), -'C');
  EXPECT_EQ(PCstricmp(abc, "ab"), 'C');
  // The length byte bounds the left string even with bytes after it.
  const unsigned char abx[] = "\x02" "abX";
  EXPECT_EQ(PCstricmp(abx, "AB"), 0);
}

TEST(StringSearch, CaseInsensitiveFind) {
  const char* text = "TheBlockList";
  EXPECT_EQ(stristr(text, "BLOCK"), text + 3);
  EXPECT_EQ(stristr(text, "thE"), text);
  EXPECT_EQ(stristr(text, "list"), text + 8);
  EXPECT_EQ(stristr(text, ""), nullptr);
  EXPECT_EQ(stristr(text, "ListX"), nullptr);  // runs off the end
  EXPECT_EQ(stristr(text, "lock list"), nullptr);
  const char* rep = "aaab";
  EXPECT_EQ(stristr(rep, "aab"), rep + 1);  // a mismatch moves on by one position
  char buffer[] = "Some Entry";
  char* found = stristr(buffer, "ENTRY");
  ASSERT_EQ(found, buffer + 5);
  *found = 'e';  // the non-const form points into the caller's buffer
  EXPECT_STREQ(buffer, "Some entry");
}

TEST(StringSearch, StartsWith) {
  EXPECT_EQ(startsWith("TrialType", "trial"), 1);
  EXPECT_EQ(startsWith("Trial", "TrialType"), 0);
  EXPECT_EQ(startsWith("Trial", ""), 1);
  EXPECT_EQ(startsWith("", ""), 1);
  EXPECT_EQ(startsWith("Block", "Blx"), 0);
}

TEST(StringInteger, IsInt) {
  const struct {
    const char* text;
    SInt16 digits;
  } cases[] = {
      {" -42 ", 2}, {"+ 7", 1}, {"4 2", 0}, {"4-", 0}, {"", 0}, {"4.0", 0},
      {"123", 3},   {"--+5", 1}, {"   ", 0}, {"7  ", 1}, {"\xB5" "1", 0}, {"1a", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(isint(c.text), c.digits) << '"' << c.text << '"';
}

TEST(StringCopy, BoundedCopy) {
  char to[8];
  std::memset(to, 'x', sizeof to);
  EXPECT_EQ(nstrcpy(to, "abc", 5), 3);
  EXPECT_STREQ(to, "abc");
  std::memset(to, 'x', sizeof to);
  EXPECT_EQ(nstrcpy(to, "abcdef", 5), 5);
  EXPECT_STREQ(to, "abcd");
  EXPECT_EQ(to[5], 'x');  // nothing written past maxlen
  EXPECT_EQ(nstrcpy(to, "abcd", 5), 4);  // fits exactly: not a cut
  EXPECT_EQ(nstrcpy(to, "abc", 1), 1);
  EXPECT_STREQ(to, "");
}

TEST(StringCopy, CaseFoldInPlace) {
  char text[] = "aZ[\x8E]z{";
  EXPECT_EQ(strupr(text), text);
  EXPECT_STREQ(text, "AZ[\x8E]Z{");
}

TEST(StringConvert, InPlaceRoundTrip) {
  char buffer[256] = "Experiment";
  CtoPstr(buffer);
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 10);
  EXPECT_EQ(std::memcmp(buffer + 1, "Experiment", 10), 0);
  PtoCstr(buffer);
  EXPECT_STREQ(buffer, "Experiment");

  unsigned char empty[1] = {0};
  PtoCstr(empty);
  EXPECT_EQ(empty[0], 0);
}

TEST(StringConvert, LongTextKeepsFirst255) {
  std::string text(300, 'q');
  text[254] = 'L';  // the last one kept
  text[255] = 'X';  // the first one dropped
  std::string buffer = text;
  buffer.push_back('\0');
  CtoPstr(buffer.data());
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 255);
  EXPECT_EQ(buffer[255], 'L');
  PtoCstr(buffer.data());
  EXPECT_EQ(std::strlen(buffer.c_str()), 255u);
  EXPECT_EQ(buffer.substr(0, 255), text.substr(0, 255));
}

TEST(StringConvert, LengthPrefixedCopies) {
  const unsigned char src[] = "\x05" "Block";
  unsigned char dest[256];
  Pstrcpy(dest, src);
  EXPECT_EQ(std::memcmp(dest, src, 6), 0);

  const struct {
    SInt16 count;
    int length;
  } cases[] = {{3, 3}, {5, 5}, {9, 5}, {0, 0}, {-2, 0}};
  for (const auto& c : cases) {
    std::memset(dest, 0xEE, sizeof dest);
    CopyPStr(src, dest, c.count);
    EXPECT_EQ(dest[0], c.length) << c.count;
    EXPECT_EQ(std::memcmp(dest + 1, "Block", static_cast<size_t>(c.length)), 0);
    EXPECT_EQ(dest[c.length + 1], 0xEE) << "copied past the count";
  }

  char bytes[4] = {1, 2, 3, 4};
  char out[4] = {};
  QuickCopy(out, bytes, 3);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
}

}  // namespace
