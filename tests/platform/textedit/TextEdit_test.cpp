// Text editing: layout, keys, clicks and drags, cut and paste through the
// clipboard, styles through a paste, drawing, scrolling and short memory.
#include <vector>

#include "TextEditTestSupport.h"

namespace {

std::vector<int> LineStarts(TEHandle te) {
  std::vector<int> v;
  for (int i = 0; i <= (**te).nLines; ++i) v.push_back((**te).lineStarts[i]);
  return v;
}

}  // namespace

TEST_F(TextEditTest, LinesWrapAtWordsAndBreakAtReturns) {
  struct Case {
    const char* text;
    bool crOnly;
    std::vector<int> starts;
  } cases[] = {
      {"", false, {0, 0}},
      {"abc", false, {0, 3}},
      {"abc\r", false, {0, 4, 4}},  // the caret after a final CR has a line of its own
      {"a\r\rb", false, {0, 2, 3, 4}},
      {"one two three four", false, {0, 8, 18}},  // the second line is exactly ten wide
      {"abcdefghijklmno", false, {0, 10, 15}},    // a word wider than the line is cut
      {"abcdefghij   k", false, {0, 13, 14}},     // blanks hang beyond the edge
      {"one two three four", true, {0, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TEHandle te = Make("");
    (**te).crOnly = c.crOnly;
    TESetText(c.text, static_cast<int32_t>(std::strlen(c.text)), te);
    EXPECT_EQ(LineStarts(te), c.starts);
    EXPECT_EQ((**te).lineHeight, kLineHeight);
  }
}

TEST_F(TextEditTest, OffsetsAndPointsAgree) {
  TEHandle te = Make("one two three four\rx");
  // Lines: "one two " | "three four" | "\r" ends it | "x".
  struct Case {
    Point pt;
    int offset;
  } cases[] = {
      {At(0), 0},      {At(3), 3},
      {{15, 10 + 3 * 6 - 2}, 3},   // the right half of a character goes after it
      {At(9), 8},      // beyond a wrapped line's end: the next line's start
      {At(12, 1), 18}, // beyond a CR: before the CR
      {At(0, 2), 19},  {At(5, 2), 20},
      {{-50, 12}, 0},  // above the text: its first line
      {{400, 12}, 19}, // below: its last line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(TEGetOffset(c.pt, te), c.offset);
  }
  Point p = TEGetPoint(10, te);  // "three" starts line 1
  EXPECT_EQ(p.h, kBox.left + 2 * kCharWidth);
  EXPECT_EQ(p.v, kBox.top + 2 * kLineHeight);
  EXPECT_EQ(TEGetHeight(2, 1, te), 2 * kLineHeight);
  EXPECT_EQ(TEGetHeight(1, 3, te), 3 * kLineHeight);
}

TEST_F(TextEditTest, TypingEditsAtTheCaret) {
  TEHandle te = Make("");
  Type(te, "Hello wrld");
  EXPECT_EQ(Text(te), "Hello wrld");
  EXPECT_EQ((**te).selStart, 10);
  for (int i = 0; i < 3; ++i) TEKey(28, te);  // left
  Type(te, "o");
  EXPECT_EQ(Text(te), "Hello world");
  TEKey(8, te);  // backspace
  TEKey(127, te);  // forward delete
  EXPECT_EQ(Text(te), "Hello wld");
  EXPECT_EQ((**te).selStart, 7);

  // A selection is replaced by what is typed; arrows fold it to an end.
  TESetSelect(0, 5, te);
  Type(te, "Bye");
  EXPECT_EQ(Text(te), "Bye wld");
  TESetSelect(1, 3, te);
  TEKey(29, te);  // right
  EXPECT_EQ((**te).selStart, 3);
  EXPECT_EQ((**te).selEnd, 3);

  // Up and down keep the column across lines.
  TESetText("0123456789abcdefghij", 20, te);
  TESetSelect(13, 13, te);
  TEKey(30, te);
  EXPECT_EQ((**te).selStart, 3);
  TEKey(31, te);
  EXPECT_EQ((**te).selStart, 13);
  TEKey(31, te);  // below the last line: the end
  EXPECT_EQ((**te).selStart, 20);
}

TEST_F(TextEditTest, DragSelectsInEitherDirection) {
  TEHandle te = Make("Hello you");
  Drag(te, At(1), {At(4), At(7)});
  EXPECT_EQ((**te).selStart, 1);
  EXPECT_EQ((**te).selEnd, 7);
  Drag(te, At(9), {At(5), At(2)});
  EXPECT_EQ((**te).selStart, 2);
  EXPECT_EQ((**te).selEnd, 9);

  // A click without a drag leaves a caret, after a pause so it is no
  // double click.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Click(te, At(4));
  EXPECT_EQ((**te).selStart, 4);
  EXPECT_EQ((**te).selEnd, 4);
}

TEST_F(TextEditTest, DoubleClickSelectsWordsAndShiftClickExtends) {
  TEHandle te = Make("alpha beta gamma", false, kWide, kWide);
  Click(te, At(7));
  Click(te, At(7));
  EXPECT_EQ((**te).selStart, 6);
  EXPECT_EQ((**te).selEnd, 10);

  // Too slow for a double click: a caret.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Click(te, At(2));
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Click(te, At(2));
  EXPECT_EQ((**te).selStart, 2);
  EXPECT_EQ((**te).selEnd, 2);

  // A double click held and dragged grows by whole words.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Click(te, At(1));
  Drag(te, At(1), {At(8)});
  EXPECT_EQ((**te).selStart, 0);
  EXPECT_EQ((**te).selEnd, 10);

  // Shift-click keeps the end farther from the click.
  struct Case {
    int selStart, selEnd, click, wantStart, wantEnd;
  } cases[] = {
      {6, 10, 14, 6, 14},  // after the selection
      {6, 10, 2, 2, 10},   // before it
      {6, 12, 7, 7, 12},   // inside, nearer the start
      {6, 12, 11, 6, 11},  // inside, nearer the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    clock_test::AdvanceTicks(GetDblTime() + 1);
    TESetSelect(c.selStart, c.selEnd, te);
    Click(te, At(c.click), shiftKey);
    EXPECT_EQ((**te).selStart, c.wantStart);
    EXPECT_EQ((**te).selEnd, c.wantEnd);
  }
}

TEST_F(TextEditTest, CutAndPasteRoundTripThroughTheClipboard) {
  TEHandle te = Make("", false, kWide, kWide);
  Type(te, "cut me here");
  Drag(te, At(4), {At(7)});
  TECut(te);
  EXPECT_EQ(Text(te), "cut here");
  ASSERT_EQ(TEToScrap(), noErr);
  EXPECT_EQ(ClipboardText(), "me ");

  // Another program's text comes in through TEFromScrap.
  ZeroScrap();
  ASSERT_EQ(PutScrap(5, 'TEXT', "fresh"), noErr);
  ASSERT_EQ(TEFromScrap(), noErr);
  EXPECT_EQ(TEGetScrapLength(), 5);
  TESetSelect(4, 4, te);
  TEPaste(te);
  EXPECT_EQ(Text(te), "cut freshhere");
  EXPECT_EQ((**te).selStart, 9);

  // A copy of a caret empties the private scrap; the clipboard keeps what
  // it has until TEToScrap.
  TECopy(te);
  EXPECT_EQ(TEGetScrapLength(), 0);
  EXPECT_EQ(ClipboardText(), "fresh");
  ZeroScrap();
  EXPECT_EQ(TEFromScrap(), noTypeErr);
}

TEST_F(TextEditTest, TEToScrapLeavesNoOlderFlavorBesideTheText) {
  TEHandle te = Make("abc");
  ASSERT_EQ(PutScrap(4, 'styl', "\0\0\0\0"), noErr);
  TESetSelect(0, 2, te);
  TECopy(te);
  ASSERT_EQ(TEToScrap(), noErr);
  EXPECT_EQ(ClipboardText(), "ab");
  EXPECT_EQ(GetScrap(nullptr, 'styl', nullptr), noTypeErr);
}

TEST_F(TextEditTest, InsertKeepsTheSelectionOnItsText) {
  TEHandle te = Make("abcdef");
  TESetSelect(2, 4, te);
  TEInsert("XY", 2, te);
  EXPECT_EQ(Text(te), "abXYcdef");
  EXPECT_EQ((**te).selStart, 4);
  EXPECT_EQ((**te).selEnd, 6);

  // Text taken from the record itself survives the block moving.
  memory_test::SetMoveOnResize(true);
  TEInsert(*(**te).hText, 8, te);
  EXPECT_EQ(Text(te), "abXYabXYcdefcdef");
  TESetText(*(**te).hText + 4, 4, te);
  EXPECT_EQ(Text(te), "abXY");
}

TEST_F(TextEditTest, TextStopsAtTheLargestLength) {
  TEHandle te = Make("");
  std::string big(kTEMaxLength - 1, 'x');
  TESetText(big.data(), static_cast<int32_t>(big.size()), te);
  TESetSelect(0, 0, te);
  TEInsert("abc", 3, te);
  EXPECT_EQ((**te).teLength, kTEMaxLength);
  EXPECT_EQ(Text(te).substr(0, 1), "a");
  TEKey('z', te);  // full: nothing more goes in
  EXPECT_EQ((**te).teLength, kTEMaxLength);
  EXPECT_EQ((**te).lineStarts[(**te).nLines], kTEMaxLength);
}

TEST_F(TextEditTest, ShortMemoryLeavesTheRecordAsItWas) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    TEHandle te = Make("hello");
    ZeroScrap();
    ASSERT_EQ(PutScrap(6, 'TEXT', " world"), noErr);
    ASSERT_EQ(TEFromScrap(), noErr);
    memory_test::FailNthAllocation(n);
    TEPaste(te);
    memory_test::FailNthAllocation(0);
    std::string t = Text(te);
    EXPECT_TRUE(t == "hello" || t == "hello world") << t;
    EXPECT_EQ((**te).lineStarts[(**te).nLines], (**te).teLength);
    EXPECT_LE((**te).selEnd, (**te).teLength);
  }
  // A record that cannot be made answers null.
  for (int n = 1; n <= 2; ++n) {
    memory_test::FailNthAllocation(n);
    Rect r = kBox;
    EXPECT_EQ(TENew(&r, &r), nullptr);
    memory_test::FailNthAllocation(0);
  }
}

TEST_F(TextEditTest, StyledRunsKeepTheirStylesThroughAPaste) {
  TEHandle from = Make("plain bold italic", true);
  TextStyle st{};
  st.tsFace = bold;
  TESetSelect(6, 10, from);
  TESetStyle(doFace, &st, true, from);
  st.tsFace = italic;
  st.tsColor = RGBColor{0xFFFF, 0, 0};
  TESetSelect(11, 17, from);
  TESetStyle(doFace | doColor, &st, true, from);
  EXPECT_EQ(TENumStyles(0, 17, from), 4);

  // A styled copy puts both the text and its styles on the clipboard.
  TESetSelect(0, 17, from);
  TECopy(from);
  EXPECT_EQ(ClipboardText(), "plain bold italic");
  EXPECT_EQ(GetScrap(nullptr, 'styl', nullptr), 2 + 4 * kScrpSTElementBytes);

  TEHandle to = Make("[]", true);
  TESetSelect(1, 1, to);
  TEStylePaste(to);
  EXPECT_EQ(Text(to), "[plain bold italic]");
  struct Case {
    int16_t offset;
    Style face;
    uint16_t red;
  } cases[] = {{0, normal, 0}, {1, normal, 0}, {7, bold, 0}, {11, normal, 0},
               {12, italic, 0xFFFF}, {17, italic, 0xFFFF}, {18, normal, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TextStyle got{};
    TEGetStyle(c.offset, &got, nullptr, nullptr, to);
    EXPECT_EQ(got.tsFace, c.face);
    EXPECT_EQ(got.tsColor.red, c.red);
    EXPECT_EQ(got.tsFont, kFontIDMonaco);
  }
  EXPECT_EQ(TENumStyles(0, 19, to), 5);

  // The private scrap pastes with the styles too.
  TESetSelect(0, 19, to);
  TEDelete(to);
  TEPaste(to);
  TextStyle got{};
  TEGetStyle(7, &got, nullptr, nullptr, to);
  EXPECT_EQ(got.tsFace, bold);
}

TEST_F(TextEditTest, StyleChangesAtACaretApplyToTheNextByte) {
  TEHandle te = Make("ab", true);
  TESetSelect(1, 1, te);
  TextStyle st{};
  st.tsFace = bold;
  TESetStyle(doFace, &st, true, te);
  TEKey('X', te);
  TEKey('Y', te);
  TextStyle got{};
  TEGetStyle(1, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsFace, bold);
  TEGetStyle(2, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsFace, bold);
  TEGetStyle(3, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsFace, normal);

  // Toggling clears a face the whole range has, and sets one it lacks.
  int16_t mode = doFace;
  TESetSelect(0, 4, te);
  EXPECT_FALSE(TEContinuousStyle(&mode, &got, te));
  TESetSelect(1, 3, te);
  TESetStyle(doFace | doToggle, &st, true, te);
  EXPECT_EQ(TENumStyles(0, 4, te), 1);
  TESetSelect(0, 4, te);
  TESetStyle(doFace | doToggle, &st, true, te);
  mode = doAll;
  EXPECT_TRUE(TEContinuousStyle(&mode, &got, te));
  EXPECT_EQ(got.tsFace, bold);
}

TEST_F(TextEditTest, StyledLinesTakeTheirTallestStyle) {
  TEHandle te = Make("small\rbig\rsmall", true);
  TextStyle st{};
  st.tsSize = 18;
  TESetSelect(6, 9, te);
  TESetStyle(doSize, &st, true, te);
  int16_t h0, h1, a1;
  TEGetStyle(0, nullptr, &h0, nullptr, te);
  TEGetStyle(7, nullptr, &h1, &a1, te);
  EXPECT_EQ(h0, kLineHeight);
  EXPECT_GT(h1, h0);
  EXPECT_EQ(TEGetHeight(3, 1, te), 2 * h0 + h1);
  EXPECT_EQ(TEGetPoint(12, te).v, kBox.top + h0 + h1 + h0);
}

TEST_F(TextEditTest, StyleScrapBytesAreCheckedBeforeUse) {
  ScrpSTElement e[2] = {};
  e[0].scrpStartChar = 0;
  e[0].scrpFont = 4;
  e[0].scrpSize = 9;
  e[1].scrpStartChar = 0x01020304;
  e[1].scrpFace = bold;
  e[1].scrpColor = RGBColor{0x1122, 0x3344, 0x5566};
  StScrpHandle h = NewStScrpHandle(e, 2);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 2 + 2 * kScrpSTElementBytes);
  const unsigned char want[] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0,
                                1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x11, 0x22, 0x33, 0x44,
                                0x55, 0x66};
  EXPECT_EQ(std::memcmp(*h, want, sizeof want), 0);
  ScrpSTElement back;
  ASSERT_TRUE(GetStScrpElement(h, 1, &back));
  EXPECT_EQ(back.scrpStartChar, 0x01020304);
  EXPECT_EQ(back.scrpColor, e[1].scrpColor);
  EXPECT_FALSE(GetStScrpElement(h, 2, &back));

  // A count larger than the bytes is damage; out-of-order and far starts
  // are dropped when pasted.
  SetHandleSize(h, 2 + kScrpSTElementBytes);
  EXPECT_EQ(CountStScrpElements(h), -1);
  TEHandle te = Make("", true);
  TEStyleInsert("abc", 3, h, te);
  EXPECT_EQ(Text(te), "abc");
  EXPECT_EQ(TENumStyles(0, 3, te), 1);
  e[0].scrpStartChar = 2;
  e[0].scrpFace = italic;
  e[1].scrpStartChar = 1;
  DisposeHandle(h);
  h = NewStScrpHandle(e, 2);
  TESetSelect(0, 0, te);
  TEStyleInsert("xyz", 3, h, te);
  EXPECT_EQ(Text(te), "xyzabc");
  EXPECT_EQ(TENumStyles(0, 6, te), 3);
  TextStyle got{};
  TEGetStyle(2, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsFace, italic);
  DisposeHandle(h);
}

TEST_F(TextEditTest, DrawingStaysInTheViewAndShowsTheSelection) {
  Rect view{10, 10, 34, 70};  // two lines of a taller text
  TEHandle te = Make("line one\rline two\rline three", false, kBox, view);
  TEUpdate(&view, te);
  EXPECT_TRUE(AnyBlack(Rect{10, 10, 22, 70}));
  EXPECT_TRUE(AnyBlack(Rect{22, 10, 34, 70}));
  EXPECT_FALSE(AnyBlack(Rect{34, 10, 46, 70}));  // line three lies outside the view

  // The selected band is inverted while active, plain while not.
  TESetSelect(9, 13, te);  // "line" of line two
  Rect gap{22, 10 + 2 * 6, 24, 10 + 2 * 6 + 1};  // above the glyphs: background
  EXPECT_TRUE(AnyBlack(gap));
  TEDeactivate(te);
  EXPECT_FALSE(AnyBlack(gap));
  TEUpdate(&view, te);
  EXPECT_FALSE(AnyBlack(gap));
  TEActivate(te);
  EXPECT_TRUE(AnyBlack(gap));

  // The caret blinks once every caret time.
  TESetSelect(0, 0, te);
  Rect caret{10, 10, 22, 11};
  EXPECT_TRUE(AnyBlack(caret));
  clock_test::AdvanceTicks(GetCaretTime());
  TEIdle(te);
  EXPECT_FALSE(AnyBlack(caret));
  TEIdle(te);
  EXPECT_FALSE(AnyBlack(caret));
  clock_test::AdvanceTicks(GetCaretTime());
  TEIdle(te);
  EXPECT_TRUE(AnyBlack(caret));
}

TEST_F(TextEditTest, ScrollingMovesTheTextAndPinningStopsAtItsEnds) {
  Rect view{10, 10, 34, 70};
  TEHandle te = Make("line one\rline two\rline three\rfour", false, kBox, view);
  TEScroll(0, -kLineHeight, te);
  EXPECT_EQ((**te).destRect.top, kBox.top - kLineHeight);
  EXPECT_EQ(TEGetOffset(Point{12, 12}, te), 9);
  EXPECT_TRUE(AnyBlack(Rect{22, 10, 34, 70}));  // "line three" now shows

  TEPinScroll(0, -10 * kLineHeight, te);  // only as far as the last line
  EXPECT_EQ((**te).destRect.top + 4 * kLineHeight, view.bottom);
  TEPinScroll(0, 10 * kLineHeight, te);
  EXPECT_EQ((**te).destRect.top, view.top);

  // With automatic scrolling on, typing at the end brings it into view.
  TEAutoView(true, te);
  TESetSelect(34, 34, te);
  TEKey('!', te);
  EXPECT_EQ((**te).destRect.top + 4 * kLineHeight, view.bottom);
}

TEST_F(TextEditTest, TextBoxErasesAndJustifies) {
  Rect box{100, 10, 124, 130};
  PaintRect(&box);
  TETextBox("mid", 3, &box, teCenter);
  EXPECT_FALSE(Black(box.left, box.top));
  EXPECT_FALSE(AnyBlack(Rect{100, 10, 124, 10 + 50}));
  EXPECT_TRUE(AnyBlack(Rect{100, 10 + 51, 112, 10 + 69}));
  EraseRect(&box);
  TETextBox("right", 5, &box, teFlushRight);
  EXPECT_TRUE(AnyBlack(Rect{100, 130 - 30, 112, 130}));
  EXPECT_FALSE(AnyBlack(Rect{100, 10, 124, 100}));
}
