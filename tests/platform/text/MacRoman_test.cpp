/*
 * Checks the conversion between MacRoman bytes and UTF-8 in both directions, then the accent and
 * case helpers that work on single MacRoman bytes. Round trips show that the two directions agree,
 * and fixed pairs show that they agree on the right characters. Damaged input must still give a
 * result, with question marks for what cannot be converted.
 */
#include "platform/text/MacRoman.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(MacRoman, EveryByteRoundTripsThroughUTF8) {
  std::set<std::string> seen;
  for (int b = 0; b < 256; ++b) {
    // Built with an explicit length so that byte 0 is a string of one character and not an empty
    // one.
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = MacRomanToUTF8(one);
    EXPECT_EQ(UTF8ToMacRoman(utf8), one) << "byte " << b;
    seen.insert(utf8);
  }
  EXPECT_EQ(seen.size(), 256u) << "two bytes share a character";
}

TEST(MacRoman, KnownCharacters) {
  // A table with two entries swapped in both directions would still pass the round trip, so these
  // pairs fix the actual characters, with one, two and three UTF-8 bytes.
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},          {'\r', "\r"},           {0x80, "\xC3\x84"},     {0x8E, "\xC3\xA9"},
      {0xA5, "\xE2\x80\xA2"}, {0xCA, "\xC2\xA0"},  {0xD2, "\xE2\x80\x9C"}, {0xDB, "\xE2\x82\xAC"},
      {0xDE, "\xEF\xAC\x81"}, {0xF0, "\xEF\xA3\xBF"}, {0xFF, "\xCB\x87"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MacRomanToUTF8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
    EXPECT_EQ(UTF8ToMacRoman(c.utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
  }
}

TEST(MacRoman, UnmappableAndMalformedBecomeQuestionMarks) {
  // A well-formed character outside the set gives one question mark, however many bytes it has: E6
  // 97 A5 becomes a single "?". In the overlong, surrogate and out-of-range rows each byte is
  // replaced by itself, so ED A0 80 gives three. Some literals are split because a hex escape
  // would otherwise take in a following "b".
  struct Case {
    const char* what;
    std::string utf8;
    std::string macRoman;
  } cases[] = {
      {"characters outside the set", "a\xE6\x97\xA5" "b\xC2\xA4", "a?b?"},
      {"lone continuation byte", "x\x80y", "x?y"},
      {"truncated sequence at the end", "x\xC3", "x?"},
      {"overlong slash", "a\xC0\xAF" "b", "a??b"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"combining accent with no precomposed letter", "x\xCC\x81", "x?"},
  };
  for (const Case& c : cases) EXPECT_EQ(UTF8ToMacRoman(c.utf8), c.macRoman) << c.what;
}

TEST(MacRoman, DecomposedLettersAreComposed) {
  // The accent follows its letter as a separate character, CC 81, and the two become the one byte
  // 8E.
  EXPECT_EQ(UTF8ToMacRoman("caf" "e\xCC\x81"), "caf\x8E");
  EXPECT_EQ(UTF8ToMacRoman("A\xCC\x8A" "B"), "\x81" "B");
  EXPECT_EQ(UTF8ToMacRoman("Y\xCC\x88"), "\xD9");
  EXPECT_EQ(MacRomanStripDiacritic(0x8E), 'e');
  EXPECT_EQ(MacRomanStripDiacritic(0x84), 'N');
  EXPECT_EQ(MacRomanStripDiacritic(0xA7), 0xA7);  // ß has no accent to strip
}

TEST(MacRoman, CaseMappingCoversAccentedLetters) {
  struct Pair {
    uint8_t upper, lower;
  } pairs[] = {{'A', 'a'}, {0x83, 0x8E}, {0x80, 0x8A}, {0xCE, 0xCF}, {0xD9, 0xD8}, {0xAE, 0xBE},
               {0xAF, 0xBF}, {0xE5, 0x89}, {0xF4, 0x9D}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(MacRomanToLower(p.upper), p.lower) << int(p.upper);
    EXPECT_EQ(MacRomanToUpper(p.lower), p.upper) << int(p.lower);
  }
  // No counterpart in the set: unchanged.
  for (uint8_t ch : {uint8_t{0xA7}, uint8_t{0xF5}, uint8_t{'1'}, uint8_t{0xB5}}) {
    EXPECT_EQ(MacRomanToUpper(ch), ch);
    EXPECT_EQ(MacRomanToLower(ch), ch);
  }
  // Case is folded but accents are not, so the accented word differs from "etE"; a common prefix
  // is not enough either.
  EXPECT_TRUE(MacRomanEqualIgnoringCase("\x83T\x83", "\x8Et\x8E"));
  EXPECT_FALSE(MacRomanEqualIgnoringCase("\x83T\x83", "etE"));
  EXPECT_FALSE(MacRomanEqualIgnoringCase("ab", "abc"));
}

}  // namespace

namespace {

// Arbitrary bytes as UTF-8: never more characters out than bytes in, and
// every character out is one the table maps back to itself.
TEST(MacRoman, ArbitraryBytesDecodeSafely) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated. Lengths run
  // from 0 to 23.
  uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(next() % 24, '\0');
    // Takes the top byte because the low bits of such a generator repeat after a short period.
    for (char& c : bytes) c = static_cast<char>(next() >> 24);
    const std::string mac = UTF8ToMacRoman(bytes);
    EXPECT_LE(mac.size(), bytes.size());
    EXPECT_EQ(UTF8ToMacRoman(MacRomanToUTF8(mac)), mac);
  }
}

}  // namespace
