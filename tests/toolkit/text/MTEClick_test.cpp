// Clicks in the text engine, given through the input driver on the virtual
// clock: where a click puts the caret, double clicks (words), triple clicks
// (CR-ended paragraphs), shift-clicks, drags, the click loop, and a system
// record's clicks passed on.
#include "TextEngineTestSupport.h"

namespace {

using MTEClickTest = TextEngineTest;

TEST_F(MTEClickTest, AClickPutsTheCaretWhereThePointFalls) {
  // Lines: "abc\r" | "defg " (wrapped) | "hijklmn\r" | "xy".
  MTEHandle h = Make("abc\rdefg hijklmn\rxy", false, kTen, kTen);
  // The last entry is one more than the text's length: 4 + 5 + 8 + 2 = 19 bytes, so 20. The
  // offsets in the table below hold only for this wrapping, hence the ASSERT.
  ASSERT_EQ(Starts(h), (std::vector<int32_t>{0, 4, 9, 17, 20}));
  const int16_t right = kTen.right - 2;
  struct Case {
    const char* what;
    Point pt;
    int32_t offset;
  } cases[] = {
      {"in a line", At(1, 0, kTen), 1},
      {"the left half of 'b'", Point{15, 22}, 1},  // its cell is 20 to 25
      {"its right half", Point{15, 23}, 2},
      {"right of a line ending in CR: before the CR", Point{15, right}, 3},
      {"right of a wrapped line: the next line's start", Point{27, right}, 9},
      {"right of the last line", Point{51, right}, 19},
      {"below the last line", Point{63, 20}, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the pause, quick clicks in successive rows could count as double or triple clicks
    // and select words instead of placing a caret.
    Pause();
    Click(h, c.pt);
    EXPECT_EQ(MTESelStart(h), c.offset);
    EXPECT_EQ(MTESelEnd(h), c.offset);
  }
  // The next line's start is shown at that line's start.
  Pause();
  Click(h, Point{27, right});
  EXPECT_EQ((**h).selStartLine, 2);

  // Outside the view nothing happens.
  Pause();
  Click(h, Point{static_cast<int16_t>(kTen.bottom + 4), 20});
  // The caret stays at 9 from the click before. Had this point been taken as one below the last
  // line, it would have moved to 19.
  EXPECT_EQ(MTESelStart(h), 9);
}

// The word is found from the caret offset the click gives, so a click at a word's end still takes
// that word. In "lazy zebra" the letter 'z' is byte 122 and breaks words, which leaves "la", 0 to
// 2.
TEST_F(MTEClickTest, ADoubleClickSelectsAWord) {
  struct Case {
    const char* text;
    int col;
    int32_t start, end;
  } cases[] = {
      {"first second", 2, 0, 5},  // the first word of the text, from offset 0
      {"ab cd", 2, 0, 2},         // between a word's last letter and the space
      {"first second", 8, 6, 12},
      {"lazy zebra", 1, 0, 2},    // 'z' ends a word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MTEHandle h = Make(c.text, true, kTall, kTall);
    Pause();
    Click(h, At(c.col, 0, kTall));
    // No pause comes between the two clicks, which is what makes them a pair.
    Click(h, At(c.col, 0, kTall));
    EXPECT_EQ(MTESelStart(h), c.start);
    EXPECT_EQ(MTESelEnd(h), c.end);
    MTEDispose(h);
  }
}

TEST_F(MTEClickTest, ATripleClickSelectsTheParagraphWithItsCR) {
  // The second paragraph wraps: "two three " | "four five\r".
  MTEHandle h = Make("one\rtwo three four five\rsix", false, kTen, kTen);
  ASSERT_EQ(Starts(h), (std::vector<int32_t>{0, 4, 14, 24, 28}));
  Pause();
  for (int i = 0; i < 2; ++i) Click(h, At(1, 2, kTen));
  EXPECT_EQ(MTESelStart(h), 14) << "a double click: the word";
  EXPECT_EQ(MTESelEnd(h), 18);
  Click(h, At(1, 2, kTen));
  EXPECT_EQ(MTESelStart(h), 4) << "the third: the paragraph, not the display line";
  EXPECT_EQ(MTESelEnd(h), 24);
  Click(h, At(1, 2, kTen));
  EXPECT_EQ(MTESelStart(h), 4) << "a fourth quick click is still a triple click";
  EXPECT_EQ(MTESelEnd(h), 24);

  Pause();
  for (int i = 0; i < 3; ++i) Click(h, At(1, 3, kTen));
  EXPECT_EQ(MTESelStart(h), 24) << "the last paragraph ends with the text";
  EXPECT_EQ(MTESelEnd(h), 27);

  Pause();
  Click(h, At(1, 0, kTen));
  EXPECT_EQ(MTESelStart(h), 1) << "after a pause, a single click again";
  EXPECT_EQ(MTESelEnd(h), 1);
}

// The click moves whichever end it lies beyond and the other end stays. For 6 to 12, a click at 8
// would give 6 to 8 if the end followed the mouse, but the range is kept.
TEST_F(MTEClickTest, AShiftClickOnlyGrowsTheSelection) {
  MTEHandle h = Make("alpha beta gamma", true, kTall, kTall);
  struct Case {
    int32_t start, end;
    int col;
    int32_t wantStart, wantEnd;
  } cases[] = {
      {6, 10, 14, 6, 14},  // after it
      {6, 10, 2, 2, 10},   // before it
      {6, 12, 8, 6, 12},   // inside: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    Pause();
    MTESetSelect(c.start, c.end, h);
    Click(h, At(c.col, 0, kTall), shiftKey);
    EXPECT_EQ(MTESelStart(h), c.wantStart);
    EXPECT_EQ(MTESelEnd(h), c.wantEnd);
  }
}

TEST_F(MTEClickTest, DraggingSelectsAndAfterADoubleClickGrowsByWords) {
  MTEHandle h = Make("alpha beta gamma delta", true, kTall, kTall);
  Pause();
  Drag(h, At(1, 0, kTall), {At(4, 0, kTall), At(8, 0, kTall)});
  EXPECT_EQ(MTESelStart(h), 1);
  EXPECT_EQ(MTESelEnd(h), 8);
  Pause();
  // Dragging backwards past the starting point swaps the roles: the press at 9 becomes the end and
  // the mouse at 2 the start, so start stays below end.
  Drag(h, At(9, 0, kTall), {At(5, 0, kTall), At(2, 0, kTall)});
  EXPECT_EQ(MTESelStart(h), 2);
  EXPECT_EQ(MTESelEnd(h), 9);

  Pause();
  Click(h, At(7, 0, kTall));
  // The press that begins this drag follows the click without a pause, so it is the second of a
  // double click and the drag goes by words. "beta" starts at 6 and "gamma" ends at 16.
  Drag(h, At(7, 0, kTall), {At(13, 0, kTall)});
  EXPECT_EQ(MTESelStart(h), 6) << "from the first word's start";
  EXPECT_EQ(MTESelEnd(h), 16) << "to the end of the word under the mouse";
  Pause();
  Click(h, At(13, 0, kTall));
  Drag(h, At(13, 0, kTall), {At(12, 0, kTall), At(2, 0, kTall)});
  EXPECT_EQ(MTESelStart(h), 0);
  EXPECT_EQ(MTESelEnd(h), 16) << "never less than the first word";
}

TEST_F(MTEClickTest, TheClickLoopRunsWhileTheButtonIsHeldAndCanEndTheClick) {
  MTEHandle h = Make("alpha beta gamma delta", true, kTall, kTall);
  // A lambda passed as a plain function pointer can't capture, so it reports through statics. They
  // outlive the test body and are reset before use.
  static int calls;
  static MTEHandle seen;
  calls = 0;
  seen = nullptr;
  MTESetClikLoop(
      [](TEHandle te) -> Boolean {
        seen = MTEHandleOf(te);
        // True lets the click go on and false ends it: the first call gives 1 < 2, the second 2 <
        // 2.
        return ++calls < 2;
      },
      h);
  Pause();
  Drag(h, At(1, 0, kTall), {At(4, 0, kTall), At(8, 0, kTall), At(12, 0, kTall)});
  EXPECT_EQ(seen, h);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(MTESelStart(h), 1);
  EXPECT_LT(MTESelEnd(h), 12) << "the loop ended the click before the last move";
}

// Two system records with the same text and box get the same click, one through the engine and one
// through TEClick. The system's own result is the expected value, so no offsets are written down.
TEST_F(MTEClickTest, ASystemRecordsClickIsTheSystemsClick) {
  Rect box = kTall;
  TEHandle mine = TENew(&box, &box);
  TEHandle twin = TENew(&box, &box);
  TESetText("one two three", 13, mine);
  TESetText("one two three", 13, twin);
  Pause();
  Click(MTEHandleOf(mine), Point{15, 40});
  // Keeps the twin's click from counting as the second of a double click.
  Pause();
  EventRecord e;
  input_.Click(Global(Point{15, 40}));
  // TEClick is called directly here, so the test first takes the mouse-down from the event queue
  // itself, as an application's event loop would.
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  TEClick(Point{15, 40}, false, twin);
  EXPECT_EQ((**mine).selStart, (**twin).selStart);
  EXPECT_EQ((**mine).selEnd, (**twin).selEnd);
  MTEDispose(MTEHandleOf(mine));
  TEDispose(twin);
}

}  // namespace
