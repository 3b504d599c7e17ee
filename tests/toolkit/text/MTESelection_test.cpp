// The text engine's selection on the screen: clamping, the XOR caret and
// its blink, inverted highlight bands, selection changes that invert only
// what changes (and give the pixels of a full redraw), activation, and a
// selection whose bottom lies beyond the 16-bit plane.
#include "TextEngineTestSupport.h"

namespace {

class MTESelectionTest : public TextEngineTest {
 protected:
  void TearDown() override {
    if (window_) window_->grafProcs = nullptr;
    TextEngineTest::TearDown();
  }
  // Counts the text the port draws from now on.
  void CountText() {
    SetStdCProcs(&procs_);
    procs_.textProc = [](int16_t count, const void* text, Point numer, Point denom) {
      ++textCalls;
      StdText(count, text, numer, denom);
    };
    window_->grafProcs = &procs_;
    textCalls = 0;
  }
  static bool White(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kOriginH),
                             static_cast<int16_t>(v + kOriginV));
    return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
  }
  static inline int textCalls = 0;
  QDProcs procs_{};
};

TEST_F(MTESelectionTest, SelectionIsClampedAndOrdered) {
  MTEHandle h = Make("0123456789abcdef");
  struct Case {
    int32_t start, end, wantStart, wantEnd;
  } cases[] = {
      {-5, 1000000000, 0, 16},  // everything
      {10, 5, 10, 10},          // the end is raised to the start
      {3, 7, 3, 7},
      {100, 2, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    MTESetSelect(c.start, c.end, h);
    EXPECT_EQ(MTESelStart(h), c.wantStart);
    EXPECT_EQ(MTESelEnd(h), c.wantEnd);
    EXPECT_EQ((**h).caretAtStart, 1);
  }
}

TEST_F(MTESelectionTest, TheCaretIsAnXorLineThatADoubleDrawRemoves) {
  MTEHandle h = Make("hello\rworld");
  MTESetSelect(8, 8, h);  // "wo|rld"
  const int16_t x = 13 + 2 * kCharWidth;
  const int16_t top = kBox.top + kLineHeight;
  EXPECT_EQ((**h).caretState, 1);
  for (int16_t v = top; v < top + kLineHeight; ++v) EXPECT_TRUE(Black(x, v)) << v;
  const std::vector<uint32_t> shown = Snapshot(kBox);

  DrawCaretOrHiliteText(nullptr, h, 1);
  const std::vector<uint32_t> hidden = Snapshot(kBox);
  EXPECT_EQ(ChangedRows(shown, hidden, kBox).size(), static_cast<size_t>(kLineHeight));
  for (int16_t v = top; v < top + kLineHeight; ++v) EXPECT_FALSE(Black(x, v)) << v;
  DrawCaretOrHiliteText(nullptr, h, 1);
  EXPECT_EQ(Snapshot(kBox), shown) << "drawn twice, the pixels are as before";
}

TEST_F(MTESelectionTest, IdleFlipsTheCaretOnlyAfterTheCaretTime) {
  events_test::SetCaretTime(10);
  MTEHandle h = Make("hello");
  MTESetSelect(2, 2, h);
  const int16_t x = 13 + 2 * kCharWidth;
  const int16_t v = kBox.top + 5;
  MTEIdle(h);  // the first blink comes at once: no blink had happened yet
  EXPECT_EQ((**h).caretState, 0);
  EXPECT_FALSE(Black(x, v));

  clock_test::AdvanceTicks(10);
  MTEIdle(h);
  EXPECT_EQ((**h).caretState, 0) << "not before the caret time has passed";
  clock_test::AdvanceTicks(1);
  MTEIdle(h);
  EXPECT_EQ((**h).caretState, 1);
  EXPECT_TRUE(Black(x, v));

  // With a range, or inactive, the state flips and nothing is drawn.
  MTESetSelect(1, 3, h);
  const std::vector<uint32_t> range = Snapshot(kBox);
  clock_test::AdvanceTicks(11);
  MTEIdle(h);
  EXPECT_EQ((**h).caretState, 0);
  EXPECT_EQ(Snapshot(kBox), range);
  MTESetSelect(2, 2, h);
  MTEDeactivate(h);
  const std::vector<uint32_t> inactive = Snapshot(kBox);
  clock_test::AdvanceTicks(11);
  MTEIdle(h);
  EXPECT_EQ(Snapshot(kBox), inactive);
}

TEST_F(MTESelectionTest, AHighlightInvertsBandsOfTheSelectedLines) {
  MTEHandle h = Make("abc\rdefgh\rij", true, kTall, kTall);
  const std::vector<uint32_t> before = Snapshot(kTall);
  MTESetSelect(1, 7, h);  // "bc\r" and "def"
  const int16_t line0 = kTall.top + 5;
  const int16_t line1 = kTall.top + kLineHeight + 5;
  EXPECT_TRUE(White(13 + 5, line0)) << "left of the selection";
  EXPECT_FALSE(White(13 + 7 + 3 * kCharWidth, line0)) << "after the CR, to the view's right";
  EXPECT_FALSE(White(kTall.right - 1, line0));
  EXPECT_FALSE(White(13 + 1, line1));
  EXPECT_TRUE(White(13 + 3 * kCharWidth + 1, line1)) << "right of the selection's end";
  EXPECT_EQ(ChangedRows(before, Snapshot(kTall), kTall).size(), static_cast<size_t>(2 * kLineHeight));

  MTESetSelect(0, 0, h);
  MTESetSelect(12, 12, h);
  MTEUpdate(&kTall, h);
  const std::vector<uint32_t> redrawn = Snapshot(kTall);
  MTESetSelect(1, 7, h);
  MTESetSelect(12, 12, h);
  EXPECT_EQ(Snapshot(kTall), redrawn) << "the highlight goes without a trace";
}

TEST_F(MTESelectionTest, ChangingASelectionInvertsOnlyWhatChanges) {
  const std::string text = "alpha beta\rgamma delta epsilon\rzeta\reta theta";
  struct Case {
    int32_t oldStart, oldEnd, start, end;
  } cases[] = {
      {2, 14, 5, 20},   // overlapping, both ends move
      {2, 14, 2, 25},   // the same start
      {8, 30, 1, 12},   // the new one starts earlier
      {0, 4, 20, 40},   // apart
      {20, 40, 0, 4},
      {3, 3, 6, 18},    // a caret becomes a range
      {6, 18, 9, 9},    // and back
      {5, 5, 30, 30},   // caret to caret across lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oldStart << "-" << c.oldEnd << " to " << c.start << "-" << c.end);
    MTEHandle h = Make(text, true, kTall, kTall);
    MTESetSelect(c.oldStart, c.oldEnd, h);
    MTEUpdate(&kTall, h);
    CountText();
    MTESetSelect(c.start, c.end, h);
    EXPECT_EQ(textCalls, 0) << "no text is drawn again";
    window_->grafProcs = nullptr;
    const std::vector<uint32_t> changed = Snapshot(kTall);
    MTEUpdate(&kTall, h);
    EXPECT_EQ(changed, Snapshot(kTall)) << "the pixels of a full redraw";
    MTEDispose(h);
  }
}

TEST_F(MTESelectionTest, DeactivationHidesTheSelectionAndActivationShowsIt) {
  MTEHandle h = Make("one two\rthree", true, kTall, kTall);
  MTEDeactivate(h);
  MTEUpdate(&kTall, h);
  MTEActivate(h);
  const std::vector<uint32_t> plain = Snapshot(kTall);
  MTESetSelect(2, 10, h);
  const std::vector<uint32_t> selected = Snapshot(kTall);
  ASSERT_NE(plain, selected);
  MTEDeactivate(h);
  EXPECT_EQ(MTEGetActive(h), 0);
  EXPECT_EQ(Snapshot(kTall), plain);
  MTESetSelect(3, 9, h);  // changed while inactive: stored, not drawn
  EXPECT_EQ(Snapshot(kTall), plain);
  MTESetSelect(2, 10, h);
  MTEActivate(h);
  EXPECT_EQ(Snapshot(kTall), selected);
}

TEST_F(MTESelectionTest, ASelectionReachingBeyondThePlaneIsHighlightedWhereItShows) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line\r";
  MTEHandle h = Make(text, true, kTall, kTall);
  MTESetSelect(10 * 5, 2900 * 5 + 2, h);  // lines 10 to 2900: 34,800 pixels down
  EXPECT_GT((**h).selRect.bottom, 32767);
  EXPECT_FALSE(White(kTall.right - 2, kTall.top + 15 * kLineHeight + 5));
  EXPECT_TRUE(White(kTall.right - 2, kTall.top + 9 * kLineHeight + 5));

  MTEScroll(0, -2800 * kLineHeight, h);  // lines 2800 to 2819 in the view
  EXPECT_LT((**h).selRect.top, -32767);
  for (int line = 0; line < 20; ++line)
    EXPECT_FALSE(White(kTall.right - 2, static_cast<int16_t>(kTall.top + line * kLineHeight + 5))) << line;
}

}  // namespace
