// Drawing the text engine's lines: which lines an update draws, scrolling
// that moves pixels and draws only the uncovered band (with the pixels of
// a full redraw), parts moved in from under another window, scrolls of a
// view's height or more, an update area above the text, and the point of
// a position.
#include <set>

#include "TextEngineTestSupport.h"

namespace {

class MTEDrawTest : public TextEngineTest {
 protected:
  void TearDown() override {
    if (window_) window_->grafProcs = nullptr;
    TextEngineTest::TearDown();
  }
  // Records the baseline (local v) of every text the window draws from now.
  void RecordLines() {
    SetStdCProcs(&procs_);
    procs_.textProc = [](int16_t count, const void* text, Point numer, Point denom) {
      baselines.insert(qd.thePort->pnLoc.v);
      StdText(count, text, numer, denom);
    };
    window_->grafProcs = &procs_;
    baselines.clear();
  }
  void StopRecording() { window_->grafProcs = nullptr; }
  // The lines of a record made at kTall's top whose baselines were drawn.
  std::vector<int> LinesDrawn(MTEHandle h) const {
    std::vector<int> lines;
    for (int16_t v : baselines) lines.push_back((v - (**h).fontAscent - (**h).destRect.top) / kLineHeight);
    return lines;
  }
  static std::string Numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(100 + i) + "\r";
    return text;
  }
  static inline std::set<int16_t> baselines;
  QDProcs procs_{};
};

TEST_F(MTEDrawTest, AnUpdateDrawsTheLinesOfItsArea) {
  MTEHandle h = Make(Numbered(5), true, kTall, kTall);
  RecordLines();
  const Rect area{static_cast<int16_t>(kTall.top + 2 * kLineHeight + 3), kTall.left,
                  static_cast<int16_t>(kTall.top + 4 * kLineHeight), kTall.right};
  MTEUpdate(&area, h);
  // The line whose band starts at the area's bottom is drawn too, clipped
  // away.
  EXPECT_EQ(LinesDrawn(h), (std::vector<int>{2, 3, 4}));
  RecordLines();
  MTEUpdate(&kTall, h);
  EXPECT_EQ(LinesDrawn(h), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the empty last line too";
  const Rect outside{300, 300, 310, 310};
  RecordLines();
  MTEUpdate(&outside, h);
  EXPECT_TRUE(baselines.empty());
}

TEST_F(MTEDrawTest, AScrollSmallerThanTheViewDrawsOnlyTheUncoveredBand) {
  MTEHandle h = Make(Numbered(60), true, kTall, kTall);
  MTESetSelect(30, 30, h);
  MTEUpdate(&kTall, h);
  // The lines drawn, counted from the text's top: those meeting the band,
  // and one more when the band ends where a line starts (clipped away).
  struct Case {
    int32_t dv;
    std::vector<int> lines;
  } cases[] = {
      {-12, {20, 21}},
      {-30, {21, 22, 23, 24}},  // 2.5 lines uncovered
      {-228, {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43}},
      {36, {19, 20, 21, 22, 23}},
      {12, {18, 19, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dv);
    RecordLines();
    MTEScroll(0, c.dv, h);
    EXPECT_EQ(LinesDrawn(h), c.lines);
    StopRecording();
    const std::vector<uint32_t> scrolled = Snapshot(kTall);
    MTEUpdate(&kTall, h);
    EXPECT_EQ(Snapshot(kTall), scrolled) << "the pixels of a full redraw";
  }
}

TEST_F(MTEDrawTest, AScrollOfTheViewsHeightOrMoreDrawsTheWholeView) {
  MTEHandle h = Make(Numbered(80), true, kTall, kTall);
  MTEUpdate(&kTall, h);
  const int32_t height = kTall.bottom - kTall.top;
  for (int32_t dv : {-height, -height - 7, height}) {
    SCOPED_TRACE(dv);
    RecordLines();
    MTEScroll(0, dv, h);
    EXPECT_GE(LinesDrawn(h).size(), 20u);
    StopRecording();
    const std::vector<uint32_t> scrolled = Snapshot(kTall);
    MTEUpdate(&kTall, h);
    EXPECT_EQ(Snapshot(kTall), scrolled);
  }
  RecordLines();
  MTEScroll(-6, 0, h);  // sideways: the whole view as well
  EXPECT_GE(LinesDrawn(h).size(), 20u);
  EXPECT_EQ((**h).destRect.left, 13 - 6);
  EXPECT_EQ((**h).selRect.left, 13 - 6);
}

TEST_F(MTEDrawTest, PartsScrolledInFromUnderAnotherWindowAreDrawn) {
  MTEHandle h = Make(Numbered(60), true, kTall, kTall);
  MTEUpdate(&kTall, h);
  // A window in front covers the view from local v 160 (its frame) down.
  Rect r{280, 40, 600, 700};
  Str255 title = {5, 'F', 'r', 'o', 'n', 't'};
  WindowPtr front = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, false, 0);
  ASSERT_NE(front, nullptr);
  SetPort(window_);
  const Rect shown{kTall.top, kTall.left, 150, kTall.right};
  MTEScroll(0, -36, h);
  const std::vector<uint32_t> scrolled = Snapshot(shown);
  MTEUpdate(&kTall, h);
  EXPECT_EQ(Snapshot(shown), scrolled) << "no pixels of the front window moved in";
  DisposeWindow(front);
}

TEST_F(MTEDrawTest, AnUpdateAreaAboveTheTextDrawsNothingAndLeavesThePortAsItWas) {
  MTEHandle h = Make(Numbered(5), true, kTall, kTall);
  MTEScroll(0, 100, h);  // the text now begins 100 pixels into the view
  ASSERT_EQ((**h).destRect.top, kTall.top + 100);

  // Another port current, with other text settings, a clip and a pen.
  TextFont(0);
  TextSize(12);
  TextFace(bold);
  PenSize(3, 3);
  Rect clip{0, 0, 300, 300};
  ClipRect(&clip);
  GrafPtr other = nullptr;
  Rect o{420, 600, 500, 700};
  Str255 title = {1, 'O'};
  other = NewCWindow(nullptr, &o, title, true, documentProc, kFirstWindowOfClass, false, 0);
  ASSERT_NE(other, nullptr);
  SetPort(other);

  const std::vector<uint32_t> before = Snapshot(kTall);
  RecordLines();
  MTEUpdate(&kTall, h);
  EXPECT_TRUE(baselines.empty()) << "an area starting more than a line above the text";
  EXPECT_EQ(Snapshot(kTall), before);

  const Rect lower{static_cast<int16_t>(kTall.top + 100), kTall.left, kTall.bottom, kTall.right};
  MTEUpdate(&lower, h);
  EXPECT_FALSE(baselines.empty()) << "from the text's top it draws";

  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, other);
  const GrafPort& p = *window_;
  EXPECT_EQ(p.txFont, 0);
  EXPECT_EQ(p.txSize, 12);
  EXPECT_EQ(p.txFace, bold);
  EXPECT_EQ(p.pnSize.h, 3);
  EXPECT_EQ(p.pnMode, patCopy);
  EXPECT_EQ((**p.clipRgn).rgnBBox, clip);
  DisposeWindow(other);
}

TEST_F(MTEDrawTest, APositionsPointIsTheBottomOfItsLineAtItsCaret) {
  MTEHandle h = Make("abc\rdefgh", false, kTall, kTall);
  struct Case {
    int32_t pos;
    int16_t v, h;
  } cases[] = {
      {0, 22, 13},
      {2, 22, 25},
      {3, 22, 31},  // before the CR
      {4, 34, 13},  // a line start belongs to its line
      {6, 34, 25},
      {99, 34, 43},  // clamped to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    const Point p = MTEGetPoint(c.pos, h);
    EXPECT_EQ(p.v, c.v);
    EXPECT_EQ(p.h, c.h);
  }
  MTEScroll(0, -12, h);
  EXPECT_EQ(MTEGetPoint(6, h).v, 22);
}

}  // namespace
