// The TEXT pseudo-file's line reading, in whole lines and in chunks.
#include "foundations/files/TextPseudoFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line the reader gives with a buffer of `size` bytes, and whether
// the end flag was set when it stopped.
std::vector<std::string> ReadAll(const char* text, int size, bool* eof = nullptr) {
  std::string copy = text;
  FILE* f = TEXTfopen(copy.data());
  std::vector<std::string> lines;
  std::vector<char> buffer(size);
  while (TEXTgets(buffer.data(), size, f)) lines.emplace_back(buffer.data());
  if (eof) *eof = TEXTfeof(f) != 0;
  EXPECT_STREQ(buffer.data(), "");
  TEXTfclose(f);
  return lines;
}

TEST(TextPseudoFile, ReadsCarriageReturnLinesAsLineFeedLines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\rbc", {"a\n", "bc\n"}},
      {"a\r", {"a\n", "\n"}},  // one empty line after a final carriage return
      {"\r\rx", {"\n", "\n", "x\n"}},
      {"one\ntwo\r", {"one\ntwo\n", "\n"}},  // only carriage returns end lines
  };
  for (const Case& c : cases) {
    bool eof = false;
    EXPECT_EQ(ReadAll(c.text, 256, &eof), c.lines) << c.text;
    EXPECT_TRUE(eof) << c.text;
  }
}

TEST(TextPseudoFile, LongLinesComeInChunksWithNothingLost) {
  const std::vector<std::string> expected = {"abc\n", "def\n", "g\n", "hi\n"};
  EXPECT_EQ(ReadAll("abcdefg\rhi", 5, nullptr), expected);
  // A line that exactly fills the buffer is not followed by an empty chunk.
  EXPECT_EQ(ReadAll("abc\rd", 5, nullptr), (std::vector<std::string>{"abc\n", "d\n"}));
  // A buffer with no room for a character reads nothing.
  EXPECT_TRUE(ReadAll("abc", 2, nullptr).empty());
}

TEST(TextPseudoFile, AReaderCanStepBackAndReadAgainWithMoreRoom) {
  // What the script loader does with a line that filled its buffer.
  std::string text = "x\rabcdefgh\ry";
  FILE* f = TEXTfopen(text.data());
  char small[5];
  ASSERT_NE(TEXTgets(small, sizeof small, f), nullptr);
  EXPECT_STREQ(small, "x\n");
  ASSERT_NE(TEXTgets(small, sizeof small, f), nullptr);
  EXPECT_STREQ(small, "abc\n");
  TEXTseek(f, -static_cast<SInt32>(sizeof small - 1), 1);
  char big[32];
  ASSERT_NE(TEXTgets(big, sizeof big, f), nullptr);
  EXPECT_STREQ(big, "abcdefgh\n");
  ASSERT_NE(TEXTgets(big, sizeof big, f), nullptr);
  EXPECT_STREQ(big, "y\n");
  EXPECT_EQ(TEXTgets(big, sizeof big, f), nullptr);

  TEXTrewind(f);
  EXPECT_EQ(TEXTfeof(f), 0);
  ASSERT_NE(TEXTgets(big, sizeof big, f), nullptr);
  EXPECT_STREQ(big, "x\n");
  TEXTseek(f, 1000, 0);  // the place stays inside the text
  EXPECT_EQ(TEXTgets(big, sizeof big, f), nullptr);
  TEXTseek(f, -1000, 2);
  ASSERT_NE(TEXTgets(big, sizeof big, f), nullptr);
  EXPECT_STREQ(big, "x\n");
  TEXTseek(f, -2, 2);  // on the carriage return before "y"
  ASSERT_NE(TEXTgets(big, sizeof big, f), nullptr);
  EXPECT_STREQ(big, "y\n");
  TEXTseek(f, 0, 7);  // unknown: nothing moves
  EXPECT_EQ(TEXTgets(big, sizeof big, f), nullptr);
  TEXTfclose(f);
}

}  // namespace
