// The view of editor windows: paging keeps the caret's place, short texts
// never scroll, sideways scrolling by quarters, bringing a line into view,
// and printing every line with its tabs as spaces.
#include <map>

#include "editor/EditorTestSupport.h"
#include "platform/events/InputDriver.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/PrintTestSupport.h"

namespace {

// A view of five lines, 240 pixels (40 characters) wide.
constexpr int16_t kWidth = 259;
// The text starts 28 pixels down and the view must end at least 15 pixels above the window's
// bottom. 103 - 15 - 28 = 60 leaves exactly five 12-pixel lines, so a window one pixel lower would
// show only four.
constexpr int16_t kHeight = 26 + 17 + 5 * 12;

class EditorViewTest : public EditorTest {
 protected:
  // The order matters: the layout is redone for the new size first, and the scroll bars are reset
  // last, once the text and the caret are in place.
  WindowPtr Window(const std::string& text) {
    WindowPtr w = Untitled();
    EXPECT_NE(w, nullptr);
    SizeWindow(w, kWidth, kHeight, true);
    ResetItemsAfterResize(w, 0, 0);
    SetText(w, text);
    Select(w, 0, 0);
    ResetScrolls(w, 0, 0);
    return w;
  }
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i % 7 == 6 ? std::string("s") : "line " + std::to_string(i)) + "\r";
    return s;
  }
  static int16_t Top(WindowPtr w) { return GetControlValue(EditorOf(w)->scrollv); }
  static int16_t Quarters(WindowPtr w) { return GetControlValue(EditorOf(w)->scrollh); }
  static int32_t Line(WindowPtr w) { return MTEFindLine(EditorText(w), Start(w)); }
  static int32_t DestTop(WindowPtr w) {
    MTERect dest;
    MTEGetDest(&dest, EditorText(w));
    return dest.top;
  }
};

TEST_F(EditorViewTest, PagingKeepsTheCaretsPlaceInTheViewAndInItsLine) {
  ASSERT_EQ(ViewLines(Window("")), 5);
  WindowPtr w = Window(Lines(30));
  MTEHandle te = EditorText(w);
  Select(w, MTELineStarts(te, 2) + 3, MTELineStarts(te, 2) + 3);
  Code(w, kKeyPageDown);
  EXPECT_EQ(Top(w), 5);
  EXPECT_EQ(Line(w) - Top(w), 2) << "still on the third visible line";
  EXPECT_EQ(Start(w), MTELineStarts(te, 7) + 3) << "at the same offset";
  Select(w, MTELineStarts(te, 8) + 5, MTELineStarts(te, 8) + 5);
  Code(w, kKeyPageDown);
  EXPECT_EQ(Line(w), 13);
  EXPECT_EQ(Start(w), MTELineStarts(te, 13) + 1) << "the end of a shorter line";
  // More pages than the text has left, so the last ones press against its end. 30 lines and the
  // empty one after them make 31, and 31 - 5 = 26 is the greatest top line.
  for (int i = 0; i < 6; ++i) Code(w, kKeyPageDown);
  EXPECT_EQ(Top(w), 31 - 5) << "the last five lines fill the view";
  EXPECT_EQ(DestTop(w), 28 - 26 * 12);
  Code(w, kKeyHome);
  EXPECT_EQ(Top(w), 0);
  EXPECT_EQ(Start(w), 0);
  Code(w, kKeyPageUp);
  EXPECT_EQ(Top(w), 0) << "from the first page to the top";
  Code(w, kKeyEnd);
  EXPECT_EQ(Start(w), MTELength(te));
  EXPECT_EQ(Top(w), 26);
  Code(w, kKeyPageUp, shiftKey);
  EXPECT_EQ(End(w), MTELength(te)) << "shift keeps the old end";
}

TEST_F(EditorViewTest, AShortTextNeverScrollsAndSnapsBackToTheTop) {
  WindowPtr w = Window("a\rb\rc\r");
  // Offset 6 is the empty fourth line, still inside a view of five lines.
  Select(w, 6, 6);
  Code(w, kKeyPageDown);
  EXPECT_EQ(DestTop(w), 28);
  EXPECT_EQ(SetEditorView(w, 1, 1), 0);
  EXPECT_EQ(DestTop(w), 28);
  // Leaves the text two lines too high, at 28 - 24 = 4, while a text this short gives the scroll
  // bar nothing to scroll. ResetScrolls has to notice and move the text itself.
  MTEScroll(0, -24, EditorText(w));  // scrolled while it was longer
  ResetScrolls(w, 1, 0);
  EXPECT_EQ(DestTop(w), 28) << "back at the top";
  EXPECT_EQ(Top(w), 0);
}

TEST_F(EditorViewTest, TypingPastTheRightEdgeMovesAQuarterViewAtATime) {
  // A text that fits the view's height still follows the caret sideways.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {{"a text taller than the view", Lines(20)}, {"one long line", ""}, {"three lines", "a\rb\rc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowPtr w = Window(c.text);
    int16_t before = 0;
    // 160 characters of 6 pixels are 960 pixels, well past the 720 of three view widths, so the
    // loop meets both the single steps and the stop.
    for (int i = 0; i < 160; ++i) {
      Key(w, 'm');
      const int16_t now = Quarters(w);
      EXPECT_LE(now - before, 1) << "column " << i;
      EXPECT_LE(now, 12);
      before = now;
    }
    // A quarter is 60 pixels. Scrolled by 8 * 60 = 480, the 240-pixel view ends at 720, where the
    // caret's offset is capped; the quarters from 9 to 12 are reached here through the scroll bar.
    EXPECT_EQ(Quarters(w), 8) << "the caret's offset stops at three view widths";
    MTERect dest;
    MTEGetDest(&dest, EditorText(w));
    EXPECT_EQ(2 - dest.left, 8 * 60);
    EXPECT_EQ(dest.top, 28) << "only sideways";
    for (int i = 0; i < 10; ++i) ScrollBar(EditorOf(w)->scrollh, inPageDown);
    EXPECT_EQ(Quarters(w), 12) << "never beyond three view widths";
    Code(w, kKeyHome);
    EXPECT_EQ(Quarters(w), 0);
    // Closing a changed text asks whether to save it, so the flag is cleared to let the next case
    // start without a question.
    EditorOf(w)->fileDirty = 0;
    CloseEditor(w);
  }
}

TEST_F(EditorViewTest, ALineBelowTheViewComesInOnTheBottomLineOrInTheMiddle) {
  WindowPtr w = Window(Lines(30));
  MTEHandle te = EditorText(w);
  Select(w, MTELineStarts(te, 20), MTELineStarts(te, 20));
  EXPECT_EQ(SetEditorView(w, 0, 1), 1);
  EXPECT_EQ(Top(w), 16);
  EXPECT_EQ(DestTop(w), 28 - 16 * 12);
  Select(w, MTELineStarts(te, 3), MTELineStarts(te, 3));
  SetEditorView(w, 0, 1);
  EXPECT_EQ(Top(w), 3) << "a line above comes in on the top line";
  Select(w, MTELineStarts(te, 20), MTELineStarts(te, 20));
  SetEditorView(w, 1, 1);
  EXPECT_EQ(Top(w), 18);
  SetEditorView(w, 1, 1);
  EXPECT_EQ(Top(w), 18) << "a visible line moves nothing";
}

TEST_F(EditorViewTest, ScrollBarClicksAndDragsBelowTheWindowScrollTheText) {
  WindowPtr w = Window(Lines(30));
  EditorActivate(w, 1);
  InputDriver input;
  SetPort(w);
  // The click is queued before EditorEvent runs, because the tracking inside it reads the mouse
  // from the queue. The flush keeps leftovers from the next click. A failing ASSERT leaves only
  // this lambda, not the test.
  const auto click = [&](Point local, UInt32 hold) {
    Point global = local;
    LocalToGlobal(&global);
    input.Click(global, 0, TickCount(), hold);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EditorEvent(w, &e);
    FlushEvents(everyEvent, 0);
  };
  const int16_t W = kWidth, H = kHeight;
  // Points are written vertical first. The bar ends at H - 14, so 8 pixels above that is in the
  // arrow and 24 is clear of it.
  click(Point{static_cast<short>(H - 14 - 8), static_cast<short>(W - 7)}, 0);  // the down arrow
  EXPECT_GE(Top(w), 1);
  EXPECT_EQ(DestTop(w), 28 - Top(w) * 12) << "the text follows the bar";
  const int16_t before = Top(w);
  click(Point{static_cast<short>(H - 14 - 24), static_cast<short>(W - 7)}, 0);  // the page area below the thumb
  EXPECT_GE(Top(w), before + 5);
  EXPECT_EQ(DestTop(w), 28 - Top(w) * 12);

  // A selection dragged below the window's bottom scrolls line by line.
  Code(w, kKeyHome);
  Point from{40, 20}, below{static_cast<short>(H + 30), 20};
  LocalToGlobal(&from);
  LocalToGlobal(&below);
  const UInt32 t = TickCount();
  // The whole drag is scripted ahead with its times; the button stays down below the window for 28
  // ticks, which gives the tracking time to scroll.
  input.MouseDown(from, 0, t);
  input.MoveMouse(below, t + 2);
  input.MouseUp(below, t + 30);
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EditorEvent(w, &e);
  EXPECT_GT(Top(w), 0);
  EXPECT_EQ(DestTop(w), 28 - Top(w) * 12) << "whole lines";
  EXPECT_GT(End(w), Start(w)) << "the drag selected";
}

class EditorPrintTest : public EditorTest {
 protected:
  ScriptedPrintDialog dialog_;
  // Declared after dialog_, so it is destroyed first and does not outlive the dialog it points to.
  ScopedPrintDialog installed_{&dialog_};
};

TEST_F(EditorPrintTest, EveryLineIsPrintedWithItsTabsAsSpacesAndTheTextKeepsItsTabBytes) {
  std::string text;
  for (int i = 1; i <= 130; ++i) text += "row" + std::to_string(i) + "\tend" + std::to_string(i) + "\r";
  Make("long.txt", text);
  WindowPtr w = Open("long.txt");
  ASSERT_NE(w, nullptr);
  const std::string held = Text(w);
  // The file's tabs are held in the window as bytes of value 3, which the printout must turn into
  // spaces without touching the text.
  ASSERT_NE(held.find('\3'), std::string::npos);
  FSSpec pdf;
  // The error is the expected answer for a new file; the designation is filled in all the same and
  // is used as the target.
  ASSERT_EQ(FSPathMakeFSSpec(appDir + "/long.pdf", &pdf), fnfErr);
  dialog_.QueueAccept(pdf);
  EditorCommand(0, w, (kFileMenu << 16) | PrintItem, nullptr);
  const std::string path = appDir + "/long.pdf";
  const int pages = print_test::PageCount(path);
  ASSERT_GE(pages, 2);
  // Every row once, its second word at column 8: bold Monaco draws 7
  // points a character.
  std::map<std::string, std::vector<double>> at;
  for (int p = 1; p <= pages; ++p)
    for (const auto& word : print_test::PageWords(path, p)) at[word.text].push_back(word.xMin);
  for (int i = 1; i <= 130; ++i) {
    // A word that was not printed gets an empty list here, so the size checks catch a row lost at
    // a page break as well as one printed twice.
    const auto& row = at["row" + std::to_string(i)];
    const auto& end = at["end" + std::to_string(i)];
    ASSERT_EQ(row.size(), 1u) << i;
    ASSERT_EQ(end.size(), 1u) << i;
    // "row1" takes four spaces and "row130" two, yet both second words start at column 8, 8 * 7 =
    // 56 points to the right.
    EXPECT_NEAR(end[0] - row[0], 8 * 7, 0.5) << i;
  }
  EXPECT_EQ(Text(w), held) << "the window's text keeps its tab bytes";
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
}

}  // namespace
