// The readers of script strings and texts over random input: nothing is
// read or written out of bounds (the sanitizers watch), and what they give
// back keeps its bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FileTree.h"
#include "foundations/files/FieldScan.h"
#include "foundations/files/FileRec.h"
#include "foundations/files/TextPseudoFile.h"

namespace {

// Gives a text of 0 to maxLength characters drawn from the alphabet. The alphabet must not be
// empty, as its size less one is the upper bound of the pick. The generator is passed by reference
// so that each call goes on with its sequence.
std::string RandomText(std::mt19937& rng, const std::string& alphabet, size_t maxLength) {
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string s(length(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

using RandomInput = FileTree;

TEST_F(RandomInput, FileStringsGiveBoundedDesignations) {
  std::mt19937 rng(1109);
  const std::string alphabet = ":@ \",\tDiskExpScriptsData.txt\r";
  for (int i = 0; i < 3000; ++i) {
    // Every fiftieth text may run to 600 characters, to reach the limits of the fixed-size name;
    // the others stay short.
    std::string text = RandomText(rng, alphabet, i % 50 == 0 ? 600 : 40);
    FileRec rec = Rec(diskVol, scriptsDir, "x");
    for (short parse : {0, 1}) {
      if (Str2FileRecWithParse(&rec, text.c_str(), parse) == noErr) {
        // strnlen answers the full array size when it finds no terminator, so a smaller result
        // proves that the name ends inside its array.
        ASSERT_LT(strnlen(rec.name, sizeof rec.name), sizeof rec.name) << text;
      }
    }
    StrToFileRec(&rec, text.c_str());
    ASSERT_LT(strnlen(rec.name, sizeof rec.name), sizeof rec.name) << text;
    char out[kFileStrSize];
    // The form alternates from round to round. The result is ignored because failure is allowed,
    // but the buffer, which starts uninitialized, must be terminated either way.
    FileRec2Str(out, &rec, i & 1);
    ASSERT_LT(strnlen(out, sizeof out), sizeof out);
  }
}

TEST(RandomText, LineChunksKeepEveryCharacter) {
  std::mt19937 rng(2105);
  for (int i = 0; i < 2000; ++i) {
    std::string text = RandomText(rng, "ab\r", 60);
    // Sizes run from 3 to 10, small enough to cut many lines into several chunks.
    const int size = 3 + static_cast<int>(rng() % 8);
    FILE* f = TEXTfopen(text.data());
    std::string letters;
    std::string buffer(static_cast<size_t>(size), '\0');
    // The guard ends a reader that makes no progress; the end-of-text check after the loop then
    // reports it.
    for (int guard = 0; guard < 1000 && TEXTgets(buffer.data(), size, f); ++guard) {
      const std::string chunk = buffer.c_str();
      ASSERT_LE(chunk.size(), static_cast<size_t>(size - 1));
      ASSERT_EQ(chunk.back(), '\n');
      // Every chunk ends in a newline, even one cut in the middle of a line, so that character is
      // dropped before the pieces are joined. The result must equal the text without its returns.
      letters += chunk.substr(0, chunk.size() - 1);
    }
    ASSERT_TRUE(TEXTfeof(f)) << text;
    TEXTfclose(f);
    std::string expected;
    for (char c : text) {
      if (c != '\r') expected += c;
    }
    ASSERT_EQ(letters, expected) << text << " read " << size << " at a time";
  }
}

TEST(RandomText, ScannersStayInsideTheirText) {
  std::mt19937 rng(1110);
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomText(rng, "12 \"x\t-.5", i % 100 == 0 ? 700 : 30);
    SInt16 n = 0;
    char s[kScanFieldSize];
    float f = 0;
    char c = 0;
    std::string copy = text;
    // Five fields are asked for, hence the range 0 to 5. Both string fields share one buffer, as
    // only the bounds matter and not the values.
    const short count = zym_scan(copy.data(), "nsfcs", &n, s, &f, &c, s);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 5);
    // The text is copied afresh, so nothing the first scanner did to its copy can affect the
    // second.
    copy = text;
    char* field = nullptr;
    char* after = TokenParse(copy.data(), "SS", &field, &field);
    // A null answer is accepted. Any other must point into the copy, with its terminator as the
    // last place allowed.
    if (after) {
      ASSERT_GE(after, copy.data());
      ASSERT_LE(after, copy.data() + copy.size());
    }
  }
}

}  // namespace
