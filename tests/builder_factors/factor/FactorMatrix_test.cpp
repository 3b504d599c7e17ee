// The factor window's matrix: the column-width drag on the marks, clicks
// that select the level and attribute under them after scrolling, and the
// arrow keys.
#include <string>

#include "builder_factors/factor/FactorFixture.h"
#include "platform/time/Clock.h"

namespace {

using namespace factor_test;

// Factor(3, "90") gives levels L1 L2 L3 and four attributes, A to D, each holding v1 v2 v3. The
// CellSize line comes last, so it joins the builder fields of F that FactorData has just written.
Strings Factor(short levels, const std::string& cellSize) {
  std::string names, values;
  for (short i = 1; i <= levels; i++) {
    names += " L" + std::to_string(i);
    values += " v" + std::to_string(i);
  }
  return Join({{"F::", "\tIsList: 1", "\tLevels:" + names, "\tA:" + values, "\tB:" + values, "\tC:" + values,
                "\tD:" + values, "BuilderData::"},
               FactorData("F", "A ; B ; C ; D ;"),
               {"\t\tCellSize:> " + cellSize}});
}

class MatrixTest : public FactorTest {
 protected:
  static Rect ItemBox(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return r;
  }
  // Read from the attribute list; the matrix has its own cell size, which the drag test compares
  // separately.
  static short Width(WindowPtr w) {
    Point size{};
    GetListCellSize(D(w)->attribs, &size);
    return size.h;
  }
  // Drags from the mark at `x` (local) by `dh`.
  void DragMark(WindowPtr w, short x, short dh) {
    const Rect strip = ItemBox(w, fw_ColumnMarks);
    const Point at{static_cast<short>(strip.bottom - 4), x};
    const UInt32 t = TickCount();
    // The whole drag is posted ahead with rising times, because ClickInColumnMarks doesn't return
    // to the test until it has finished tracking.
    input->MouseDown(Global(w, at), 0, t + 1);
    input->MoveMouse(Global(w, Point{at.v, static_cast<short>(x + dh)}), t + 3);
    input->MouseUp(Global(w, Point{at.v, static_cast<short>(x + dh)}), t + 5);
    EventRecord e{};
    // Takes the press out of the queue, as the event loop would before calling the click routine.
    // The count bounds the wait if no press arrives.
    for (int i = 0; i < 1000 && !WaitNextEvent(mDownMask, &e, 5, nullptr); ++i) {
    }
    ClickInColumnMarks(w, at);
  }
};

TEST_F(MatrixTest, DraggingTheThirdMarkWidensEveryColumnByAThird) {
  OpenLines(Factor(3, "90"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  ASSERT_EQ(Width(w), 90);
  const short left = ItemBox(w, fw_Attribs).left;
  // The third mark stands at 3 * 90 = 270. Dragging it by 30 puts it at 300, which three columns
  // share, so each becomes 100 wide.
  DragMark(w, static_cast<short>(left + 3 * 90), 30);
  EXPECT_EQ(Width(w), 100);
  Point matrix{};
  GetListCellSize(D(w)->values, &matrix);
  EXPECT_EQ(matrix.h, 100) << "the matrix follows the attributes";
  // The stored CellSize is read after the window has closed, so this also covers the new width
  // reaching the script.
  CloseFactorWindow(w);
  EXPECT_EQ(Text("BuilderData>>F>>CellSize"), "100");
}

TEST_F(MatrixTest, ADragToNoWidthChangesNothing) {
  OpenLines(Factor(3, "20"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  const short left = ItemBox(w, fw_Attribs).left;
  // The first mark stands at 20, so this drag would leave a width of 0; the old width must stay.
  DragMark(w, static_cast<short>(left + 20), -20);
  EXPECT_EQ(Width(w), 20);
}

TEST_F(MatrixTest, AClickSelectsTheLevelAndAttributeUnderItAfterScrolling) {
  OpenLines(Factor(30, "100"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  FactorWindowData* d = D(w);
  // One column to the right and six rows down. The attribute and level lists are scrolled
  // directly, so ScrollValuesList has to bring the matrix to the same place before the click.
  LScroll(1, 0, d->attribs);
  LScroll(0, 6, d->levels);
  ScrollValuesList(d);
  const Rect m = ItemBox(w, fw_Matrix);
  // The fifth visible row, the second visible column.
  const Point at{static_cast<short>(m.top + 4 * kFactorRowHeight + 9), static_cast<short>(m.left + 100 + 50)};
  EXPECT_EQ(DoMatrixClick(d, at, 0), 0);
  // The point lies four rows below the top one, and six rows are scrolled away, so level 10 is
  // hit. Likewise the second visible column, after one scrolled away, is attribute 2.
  EXPECT_EQ(factor_window::FirstSelectedRow(d), 6 + 4);
  EXPECT_EQ(factor_window::SelectedRowCount(d), 1);
  EXPECT_EQ(factor_window::SelectedColumn(d), 1 + 1);
  // The search starts at the first cell and moves c to the first selected one, so it must find row
  // 10, column 2.
  Cell c{0, 0};
  ASSERT_TRUE(LGetSelect(true, &c, d->values));
  EXPECT_EQ(c.v, 10);
  EXPECT_EQ(c.h, 2);
}

TEST_F(MatrixTest, ArrowsInAnEmptySelectionTakeTheFirstAttributeAndLevel) {
  OpenLines(Factor(3, "100"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  // Clears the levels and picks no attribute, so the arrow key has no selected level to start
  // from.
  Select(w, {}, -1);
  Activate(w, fw_MatrixFocus);
  EventRecord e{};
  e.what = keyDown;
  // A key event's message holds the character in its low byte and the key code in the next: 29 and
  // 124 are the right arrow.
  e.message = 29 | (124 << 8);
  FactorEvent(w, &e);
  EXPECT_EQ(factor_window::SelectedColumn(D(w)), 0);
  EXPECT_EQ(factor_window::FirstSelectedRow(D(w)), 0);
}

TEST_F(MatrixTest, CommandRightArrowOpensTheWeightOfTheSelectedValuesRow) {
  OpenLines(Factor(4, "100"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  // The third level and the third attribute, both counted from 0; the check below expects 3, one
  // more than that index.
  Select(w, {2}, 2);
  Activate(w, fw_MatrixFocus);
  EventRecord e{};
  e.what = keyDown;
  e.modifiers = cmdKey;
  e.message = 29 | (124 << 8);
  FactorEvent(w, &e);
  EXPECT_EQ(D(w)->portEdit, 3);
}

TEST_F(MatrixTest, ADoubleClickOfAFileFactorOpensNoEditor) {
  OpenLines(Join({{"FF::", "\tIsList: 1", "\tListFile: FileRef(\"w.txt\")", "\tLevels: x x", "\tWord: a b",
                   "\t\tColumn:> 1", "BuilderData::"},
                  FactorData("FF", "Word ;")}));
  WindowPtr w = Open("FF");
  ASSERT_NE(w, nullptr);
  Show(w);
  const Rect m = ItemBox(w, fw_Matrix);
  const Point at{static_cast<short>(m.top + 9), static_cast<short>(m.left + 20)};
  // Two clicks at the same point with no time passing between them make the double click. Both
  // must return 0, and the first level must still be the selected one.
  EXPECT_EQ(DoMatrixClick(D(w), at, 0), 0);
  EXPECT_EQ(DoMatrixClick(D(w), at, 0), 0);
  EXPECT_EQ(factor_window::FirstSelectedRow(D(w)), 0);
}

TEST_F(MatrixTest, ALevelDraggedInTheListMovesAsOneStep) {
  OpenLines(Factor(4, "100"));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  // Kept so that the undo can be compared with the entry's whole text, not just with its levels.
  const std::string before = Definition("F");
  const Rect levels = ItemBox(w, fw_Levels);
  auto row = [&](short r) {
    return Global(w, Point{static_cast<short>(levels.top + r * kFactorRowHeight + 9),
                           static_cast<short>(levels.left + 30)});
  };
  const UInt32 t = TickCount();
  input->MouseDown(row(0), 0, t + 1);
  input->MoveMouse(row(2), t + 3);
  input->MouseUp(row(2), t + 5);
  // The press is fetched by hand and passed to FactorEvent below, while the move and release stay
  // posted for the drag to follow.
  EventRecord e{};
  for (int i = 0; i < 1000 && !WaitNextEvent(mDownMask, &e, 5, nullptr); ++i) {
  }
  FactorEvent(w, &e);
  // Dropped on row 2, L1 lands after L3. The attribute values have to move in the same way, or v1
  // would belong to another level.
  EXPECT_EQ(Text("F>>Levels"), "L2 L3 L1 L4");
  EXPECT_EQ(Text("F>>A"), "v2 v3 v1 v4");
  // The background pass runs before the level list's cells are read, so the check sees the list
  // after that work.
  Idle(w);
  EXPECT_EQ(LevelCell(w, 2), "L1\\1");
  ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
  // A single undo must restore levels and attributes together, which shows that the move was
  // recorded as one step.
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Definition("F"), before);
}

}  // namespace
