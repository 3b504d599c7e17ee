// The tab encoding at its borders: text read from outside, text written
// out, the neighbourhood of an insertion, expansion and measuring.
#include "editor/text/TabEncoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"

namespace {

std::string Encode(std::string s) {
  s.resize(static_cast<size_t>(SpecTab(s.data(), static_cast<int32_t>(s.size()))));
  return s;
}

TEST(TabEncoding, TabsBecomeTheColumnsToTheNextStopAndLineEndsBecomeCR) {
  const struct {
    std::string file, held;
  } cases[] = {
      {"a\tb", "a\3b"},
      {"abcd\tx", "abcd\4x"},
      {"\tx", "\4x"},
      {"ab\r\tc", "ab\r\4c"},
      {"a\nb\n", "a\rb\r"},
      {"a\r\nb\r\n", "a\rb\r"},      // CR LF is one line end
      {"x\r\n\ty", "x\r\4y"},         // the column restarts after it
      {"\r\n\r\n", "\r\r"},
      {"a\n\rb", "a\r\rb"},           // LF CR stays two line ends
      {"\n\n", "\r\r"},
      {"\r\n\n", "\r\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.file), c.held) << c.file;
}

// Every tab byte stands at a column whose stop it reaches; no tab or LF
// is left; each CR LF lost one byte.
void ExpectWellEncoded(const std::string& in, const std::string& out) {
  size_t crlf = 0;
  for (size_t i = 1; i < in.size(); ++i) crlf += in[i - 1] == '\r' && in[i] == '\n';
  EXPECT_EQ(out.size(), in.size() - crlf);
  int column = 0;
  for (unsigned char c : out) {
    EXPECT_NE(c, '\t');
    EXPECT_NE(c, '\n');
    if (c == '\r') {
      column = 0;
    } else if (IsTabByte(c)) {
      EXPECT_EQ(c, 4 - column % 4);
      column = 0;
    } else {
      ++column;
    }
  }
}

TEST(TabEncoding, AnyBytesFromOutsideComeOutWellEncoded) {
  std::mt19937 random(55);
  const char alphabet[] = {'a', ' ', '\t', '\r', '\n', 'x', '\t', 'y'};
  for (int round = 0; round < 500; ++round) {
    std::string in(static_cast<size_t>(random() % 64), ' ');
    for (char& c : in) c = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(round);
    ExpectWellEncoded(in, Encode(in));
    // An insertion anywhere keeps the whole text well encoded.
    std::string text = Encode(in);
    const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const std::string piece = random() % 2 ? "\t" : "ab\t";
    text.insert(at, piece);
    CheckTabs(text.data() + at, text.data(), text.data() + text.size(), static_cast<int32_t>(piece.size()) + 1, 0);
    ExpectWellEncoded(text, text);
  }
}

TEST(TabEncoding, UntabWritesEveryTabByteAndZeroAsATab) {
  std::string s("a\3b\4\1\2\0c\r", 9);
  Untab(s.data(), static_cast<int32_t>(s.size()));
  EXPECT_EQ(s, "a\tb\t\t\t\tc\r");
}

TEST(TabEncoding, AnInsertionReencodesItsOwnLineOnly) {
  // "x" typed before a tab byte of line 1. Line 2 starts with a byte 3
  // where a re-encoding would write 4: it must stay as it is.
  const struct {
    std::string before;
    size_t at;
    std::string after;
  } cases[] = {
      {"\4a\rb\3c\r\3d", 3, "\4a\rxb\2c\r\3d"},    // 3 becomes 2
      {"\4a\rabc\1d\r\3", 3, "\4a\rxabc\4d\r\3"},  // 1 becomes 4
      {"\4a\r\4d\r\3", 3, "\4a\rx\3d\r\3"},        // 4 becomes 3
  };
  for (const auto& c : cases) {
    std::string s = c.before.substr(0, c.at) + "x" + c.before.substr(c.at);
    char* base = s.data();
    EXPECT_EQ(CheckTabs(base + c.at, base, base + s.size(), 2, 0), 1);
    EXPECT_EQ(s, c.after);
  }
  std::string same = "ab\2c";
  EXPECT_EQ(CheckTabs(same.data(), same.data(), same.data() + same.size(), 2, 0), 0) << "nothing to change";
}

TEST(TabEncoding, APastedTabLinesUpAtTheFourColumnStops) {
  std::string s = "ab\tc\td";  // pasted at the start of the line
  EXPECT_EQ(CheckTabs(s.data(), s.data(), s.data() + s.size(), static_cast<int32_t>(s.size()) + 1, 0), 1);
  EXPECT_EQ(s, "ab\2c\3d");
}

TEST(TabEncoding, TranslateTabsExpandsOrCountsInThirtyTwoBits) {
  std::string in = "a\3b\4";
  char out[16] = {};
  EXPECT_EQ(TranslateTabs(nullptr, in.data(), 4), 9);
  EXPECT_EQ(TranslateTabs(out, in.data(), 4), 9);
  EXPECT_EQ(std::string(out, 9), "a   b    ");
  // More than 16 bits hold: 20,000 tab bytes of 4 columns.
  std::string big(20000, '\4');
  EXPECT_EQ(TranslateTabs(nullptr, big.data(), static_cast<int32_t>(big.size())), 80000);
}

TEST(TabEncoding, MonacoIsMeasuredWithoutDrawingAndOtherFontsExpanded) {
  SetVirtualScreens(DefaultVirtualScreens());
  InitWindows();
  Rect r{50, 50, 200, 300};
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\1w"), false, 0, kFirstWindowOfClass, 0, 0);
  SetPort(w);
  TextFont(kMonacoFont);
  TextSize(9);
  TextFace(normal);
  EXPECT_EQ(TabTxMeas(3, "ab\r", nullptr, nullptr, nullptr), 12);
  EXPECT_EQ(TabTxMeas(0, "", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(TabTxMeas(2, "a\3", nullptr, nullptr, nullptr), 24);
  TextFace(bold);
  EXPECT_EQ(TabTxMeas(3, "ab\r", nullptr, nullptr, nullptr), 15);
  TextFace(normal);
  TextFont(0);
  EXPECT_EQ(TabTxMeas(2, "a\3", nullptr, nullptr, nullptr), StdTxMeas(4, "a   ", nullptr, nullptr, nullptr))
      << "another font measures the spaces";
  DisposeWindow(w);
}

}  // namespace
