// The text engine's line layout: CR-ended lines, wrapping at word breaks
// within the view (6 pixels a character), the word-break rule, the line
// search against a scan, and lines longer than one 16-bit text call takes.
#include <random>

#include "TextEngineTestSupport.h"

namespace {

using MTELayoutTest = TextEngineTest;

TEST_F(MTELayoutTest, LinesEndAfterEachCR) {
  struct Case {
    std::string text;
    std::vector<int32_t> starts;
  } cases[] = {
      {"", {0, 1}},
      {"abc", {0, 4}},
      {"abc\r", {0, 4, 5}},  // an empty last line after the final CR
      {"a\r\rb", {0, 2, 3, 5}},
      {std::string("ab\0c\rd", 6), {0, 7}},  // the scan ends at the first NUL
      {"one two three four five six seven", {0, 34}},  // no wrapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MTEHandle h = Make(c.text);
    EXPECT_EQ(Starts(h), c.starts);
  }
  MTEHandle empty = Make("");
  EXPECT_EQ(MTELineStarts(empty, 1), 1);
  EXPECT_EQ(MTEFindLine(empty, 0), 0);
  MTEHandle abc = Make("abc\r");
  EXPECT_EQ(MTEFindLine(abc, 3), 0);
  EXPECT_EQ(MTEFindLine(abc, 4), 1) << "the end lies in the empty last line";
}

TEST_F(MTELayoutTest, WrappingBreaksAfterWordBreaksWithinTheView) {
  constexpr Rect kNarrow{10, 10, 70, 20};  // wraps at 4 pixels: no character fits
  struct Case {
    std::string text;
    Rect view;
    std::vector<int32_t> starts;
  } cases[] = {
      {std::string(12, 'a'), kTen, {0, 10, 13}},  // a word is cut where it overflows
      {"aaaaaaazaaaa", kTen, {0, 8, 13}},          // 'z' is a break
      {"aaaaaaayaaaa", kTen, {0, 10, 13}},         // 'y' is not
      {"aaaaaaa{aaaa", kTen, {0, 8, 13}},
      {"aaaaaaa\xC0" "aaaa", kTen, {0, 8, 13}},  // every byte from 128 up breaks
      {"aaaa bbbbbbbbbb", kTen, {0, 5, 16}},
      {"aaaaaaaaaa b", kTen, {0, 11, 13}},  // an overflowing space hangs at the end
      {"x\raaaaaaaaaaaa", kTen, {0, 2, 12, 15}},  // no empty line after the CR
      {"abc", kNarrow, {0, 0, 1, 2, 4}},  // an empty first line, then one a line
      {"ab\rc", kNarrow, {0, 0, 1, 3, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MTEHandle h = Make(c.text, false, c.view, c.view);
    EXPECT_EQ(Starts(h), c.starts);
  }
}

TEST_F(MTELayoutTest, WordBreaksAreControlsSpacesAndBytesAbove121) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const bool want = b <= 32 || b >= 122;
    EXPECT_EQ(StdWordBreak(&byte, 0), want) << b;
  }
}

TEST_F(MTELayoutTest, FindLineAgreesWithAScanAtEveryOffset) {
  std::mt19937 random(30);
  const char alphabet[] = "ab \r";
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 90, ' ');
    for (char& c : text) c = alphabet[random() % 4];
    if (round % 3 == 0) text += '\r';
    const bool crOnly = round % 2 == 0;
    SCOPED_TRACE(testing::Message() << round << (crOnly ? " CR-only" : " wrapping"));
    MTEHandle h = Make(text, crOnly);
    const std::vector<int32_t> starts = Starts(h);
    for (int32_t pos = 0; pos <= MTELength(h); ++pos) {
      int32_t want = 0;
      for (int32_t i = 0; i < MTENLines(h); ++i)
        if (starts[static_cast<size_t>(i)] <= pos) want = i;
      ASSERT_EQ(MTEFindLine(h, pos), want) << pos;
    }
    MTEDispose(h);
  }
}

TEST_F(MTELayoutTest, ResizingTheViewTakesEffectAtTheNextLayout) {
  MTEHandle h = Make("aaaa bbbb cccc", false, kTen, kTen);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 10, 15}));
  const Rect wide{10, 10, 70, 200};
  MTESetView(&wide, h);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 10, 15})) << "no layout yet";
  EXPECT_EQ((**h).selRect.right, 200);
  MTECalText(h);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 15}));
}

// A line of more than 32,767 characters (a file with LF line ends shown in
// CR-only mode) is measured, drawn and hit-tested in chunks.
TEST_F(MTELayoutTest, LinesLongerThanOneTextCallTakes) {
  std::string line;
  while (line.size() < 40000) line += "0123456789";
  MTEHandle h = Make(line + "\rtail", true, Rect{10, 10, 70, 400}, kTall);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 40001, 40006}));

  // Bring offset 39990 to the view's left edge.
  MTEScroll(-kCharWidth * 39990, 0, h);
  EXPECT_EQ((**h).destRect.left, 13 - kCharWidth * 39990);
  Click(h, At(0));
  EXPECT_EQ(MTESelStart(h), 39990);
  Pause();
  Click(h, At(7));
  EXPECT_EQ(MTESelStart(h), 39997);
  Pause();
  Click(h, At(30));
  EXPECT_EQ(MTESelStart(h), 40000) << "beyond the line's end: before its CR";

  // The view shows the line's tail as a short line of the same bytes does
  // (from offset 39990's cell on: the glyph before it shows in part).
  const Rect band{kTall.top, 14, static_cast<int16_t>(kTall.top + kLineHeight), kTall.right};
  MTESetSelect(0, 0, h);
  MTEDeactivate(h);
  const std::vector<uint32_t> tail = Snapshot(band);
  MTEHandle shortLine = Make("0123456789", true, Rect{10, 10, 70, 400}, kTall);
  MTEDeactivate(shortLine);
  MTEUpdate(&kTall, shortLine);
  EXPECT_EQ(Snapshot(band), tail);
  bool drawn = false;
  for (int16_t x = band.left; x < band.right && !drawn; ++x)
    for (int16_t y = band.top; y < band.bottom && !drawn; ++y) drawn = Black(x, y);
  EXPECT_TRUE(drawn) << "the digits show";
}

}  // namespace
