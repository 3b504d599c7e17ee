// Drawing the grid: the regions' geometry, nested columns, leaf weights and
// cell weights, the messages for no factors and for too many cells, the
// far corner of the largest set at the largest scale, and the selection
// carried across a re-reading of the script.
#include <algorithm>
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/TableAttributes.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"
#include "script/edit/EditInterface.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// The tests open a grid on a small script, fix its measures or scale, plot it, and then check
// either the numbers the layout left in the grid and graph records or the pixels on the screen.
// Pixel checks need the window shown before the plot and the screen read after it; the others work
// on a window that stays hidden. When the script changes under an open grid, ReadInGrid has to run
// before the next plot. Dark takes window coordinates and ignores a pixel's top byte, so only pure
// black passes.
bool Dark(const ScreenImage& screen, WindowPtr w, SInt32 h, SInt32 v) {
  const Point p = GlobalPoint(w, Point{static_cast<short>(v), static_cast<short>(h)});
  return (screen.At(p.h, p.v) & 0xFFFFFF) == 0;
}

// Leaves the fractions unreduced, so 2/4 and 4/4 are told apart from 1/2 and 1/1.
std::vector<std::string> Fractions(const std::vector<GridWeight>& weights) {
  std::vector<std::string> out;
  for (const GridWeight& w : weights) out.push_back(std::to_string(w.num) + "/" + std::to_string(w.den));
  return out;
}

class GridDrawingTest : public GridTest {
 protected:
  // Draws with the given measures.
  static void Measure(GridRec* rec, SInt32 cw, SInt32 ch) {
    // Set before the plot, which lays the table out from these two values; this gives the tests
    // exact sizes to expect.
    rec->graph->cell_width = cw;
    rec->graph->cell_height = ch;
    PlotGrid(rec->wind, rec);
  }
};

TEST_F(GridDrawingTest, TheRegionsFollowTheCellMeasures) {
  OpenLines(TwoFactors(2, 3));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Measure(rec, 48, 16);
  GridGraph* gr = rec->graph;
  const SInt32 cm = gr->cell_margin;
  EXPECT_EQ(gr->factor_width, 64) << "one title column and the CH strip";
  EXPECT_EQ(gr->widths, (std::vector<SInt32>{48, 48}));
  EXPECT_EQ(gr->heights, (std::vector<SInt32>{16, 16, 16}));
  // The left strip of 64 and two columns of 48 make 160, and a fixed 10 and the cell margin come
  // on top. The height works alike: three cell rows, a title row and the names row, 16 each.
  EXPECT_EQ(gr->table_width, 170 + cm);
  EXPECT_EQ(gr->table_height, 16 * 5 + cm + 10);
  EXPECT_EQ(gr->h_start - gr->h_offset, 64);
  EXPECT_EQ(gr->v_start - gr->v_offset, 32) << "one title row and the names row";
  EXPECT_EQ(rec->grid->grid_size, 6);
}

TEST_F(GridDrawingTest, NestedLevelsSplitTheirColumnAndShareItsWeight) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  const Strings table = {"T::", " FactorTable: A B", "  A:> a1 a2", "   " + weights + ":>> 2", "   a1:>> C",
                         "    C:>>> c1 c2 c3", "     " + weights + ":>>>> 1 1 2", "  B:> b1"};
  OpenLines(table);
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Measure(rec, 40, 12);
  EXPECT_EQ(rec->graph->widths, (std::vector<SInt32>{40, 40, 40, 120}))
      << "A's columns take half of 6 CW each; c1..c3 one CW each";
  // Level a1 weighs 2 and C's weights add up to 4, so c1 gets 2 x 1/4 = 2/4 and c3 gets 2 x 2/4 =
  // 4/4. No weight is given for a2, which counts as 1/1.
  EXPECT_EQ(Fractions(rec->grid->hweights), (std::vector<std::string>{"2/4", "2/4", "4/4", "1/1"}));

  // The same table down the left.
  CloseGridDialog(rec->wind);
  // With no factor across the top, both go down the left. The window was closed first, so the new
  // one reads the changed count.
  SetTopCount(Ref("T"), 0, 0);
  rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Measure(rec, 40, 12);
  EXPECT_EQ(rec->grid->tc_zero, 1);
  // B has the single level b1, so it adds no rows and the four weights stay as they were.
  EXPECT_EQ(Fractions(rec->grid->vweights), (std::vector<std::string>{"2/4", "2/4", "4/4", "1/1"}))
      << "A then B down the left";
}

TEST_F(GridDrawingTest, CellWeightsAreWholeNumbersOrReducedFractions) {
  struct Case {
    GridWeight h, v;
    short base;
    const char* text;
  };
  // The cell's weight is the product of column weight, row weight and base: 2 x 1/3 x 3 = 2, and
  // 2/4 x 1 x 1 reduces to 1/2.
  for (const Case& c : {Case{{2, 1}, {1, 3}, 3, "2"}, Case{{1, 2}, {1, 3}, 1, "1/6"}, Case{{2, 4}, {1, 1}, 1, "1/2"},
                        Case{{4, 4}, {3, 1}, 2, "6"}})
    EXPECT_EQ(CellWeightText(c.h, c.v, c.base), c.text);
  std::vector<GridWeight> w{{1, 1}, {1, 1}, {2, 1}};
  CorrectWeights(&w, {2, 1});
  EXPECT_EQ(Fractions(w), (std::vector<std::string>{"2/4", "2/4", "4/4"}));
  std::vector<GridWeight> big{{30000, 1}, {30000, 1}};
  // Each of two equal weights gets half of 30000/7, which is 15000/7. Multiplied out unreduced it
  // would be 900,000,000 over 420,000, far more than 16 bits hold.
  CorrectWeights(&big, {30000, 7});
  for (const GridWeight& g : big) EXPECT_GT(g.den, 0) << "no zero or wrapped denominator";
  EXPECT_EQ(CellWeightText(big[0], {1, 1}, 1), "15000/7");
}

TEST_F(GridDrawingTest, DivideAndRoundNeverGoesBelowZeroNorDividesByZero) {
  struct Case {
    SInt32 n, d, base, want;
  };
  // The wanted values are those of rounding up and then taking the base away, with 0 as the floor.
  // 17/4 goes up to 5, less 4 is 1; 3/4 goes up to 1, less 4 is negative and gives 0. A zero
  // divisor gives 0.
  for (const Case& c : {Case{10, 4, 0, 3}, Case{17, 4, 4, 1}, Case{16, 4, 4, 0}, Case{3, 4, 4, 0}, Case{7, 0, 1, 0}})
    EXPECT_EQ(DivideAndRound(c.n, c.d, c.base), c.want) << c.n << "/" << c.d;
}

TEST_F(GridDrawingTest, AnEmptyTableOrOneOfTooManyCellsShowsOnlyAMessage) {
  struct Case {
    Strings script;
    SInt32 cells;
  };
  // The two large tables fall either side of 32,767, the top of a signed 16-bit count: 182 x 181
  // is too many, 181 x 181 still fits.
  const Case cases[] = {
      {{"T::", " FactorTable:"}, 0},
      {TwoFactors(182, 181), 0},  // 32,942 cells
      {TwoFactors(181, 181), 32761},
  };
  for (const Case& c : cases) {
    OpenLines(c.script);
    GridRec* rec = OpenGrid("T");
    ASSERT_NE(rec, nullptr);
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    EXPECT_EQ(rec->grid->grid_size, c.cells);
    EXPECT_EQ(static_cast<SInt32>(rec->grid->selected.size()), c.cells) << "the cell bytes match the count";
    Rect area{};
    GetDItemRect(rec->wind, kGridItem, &area);
    bool ink = false;
    // Read once after the plot, then scanned from 10 pixels inside the item's corner until the
    // first black pixel turns up.
    const ScreenImage screen = ReadScreenImage();
    for (SInt32 h = area.left + 10; h < area.left + 120 && !ink; h++)
      for (SInt32 v = area.top + 10; v < area.top + rec->graph->cell_down + 12 && !ink; v++) ink = Dark(screen, rec->wind, h, v);
    EXPECT_TRUE(ink) << "the message or the table is drawn";
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridDrawingTest, TheLargestSetAtTheLargestScaleDrawsItsFarCornerInPlace) {
  OpenLines(TwoFactors(181, 181));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  SetGridMeasures(rec->graph, 150);
  // Asks the next plot to set the scroll bars for the new measures. Their maximums are read right
  // after it, so the order matters.
  rec->graph->scrolls_need_reset = 1;
  PlotGrid(rec->wind, rec);
  ASSERT_GT(rec->graph->table_width, 32767) << "wider than a rectangle can say";
  SetControlValue(rec->hscroll, GetControlMaximum(rec->hscroll));
  SetControlValue(rec->vscroll, GetControlMaximum(rec->vscroll));
  rec->grid->selected.back() = 1;
  // The second plot draws the table at the scrolled position with the last cell selected; the box
  // and pixels checked below depend on it.
  PlotGrid(rec->wind, rec);
  const GridBox last = GridCellBox(rec, rec->grid->grid_size - 1);
  const Rect& view = rec->graph->view;
  // These must hold before any pixel is read: a cell outside the view isn't painted, and its
  // coordinates would point at something else.
  ASSERT_GE(last.left, view.left);
  ASSERT_LE(last.right, view.right) << "scrolled to the far corner";
  ASSERT_LE(last.bottom, view.bottom);
  const ScreenImage screen = ReadScreenImage();
  EXPECT_TRUE(Dark(screen, rec->wind, last.left + 2, last.top + 2)) << "the selected last cell is painted where it is";
  // Six pixels left of the last cell's edge lies inside the cell before it, which shows that the
  // paint isn't shifted or too wide.
  EXPECT_FALSE(Dark(screen, rec->wind, last.left - 6, last.top + 4)) << "its unselected neighbour is not";
}

TEST_F(GridDrawingTest, ATableFarWiderThanItsCellsStillSetsItsBars) {
  // Nominal widths multiply the widest nesting: 30 x 150 twice is 20 million
  // columns (over a billion pixels) for 32,041 cells.
  Strings script = {"T::", " FactorTable: A B"};
  for (const char* f : {"A", "B"}) {
    std::string levels = "  " + std::string(f) + ":>", nested = "    N" + std::string(f) + ":>>>";
    // Adding 32 turns the factor's capital letter into its small one, so A gets the levels a1 to
    // a30 and B gets b1 to b30.
    for (int i = 1; i <= 30; i++) levels += " " + std::string(1, static_cast<char>(f[0] + 32)) + std::to_string(i);
    for (int i = 1; i <= 150; i++) nested += " n" + std::to_string(i);
    script.push_back(levels);
    script.push_back("   " + std::string(1, static_cast<char>(f[0] + 32)) + "1:>> N" + f);
    script.push_back(nested);
  }
  OpenLines(script);
  SetTopCount(Ref("T"), 0, 2);
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  PlotGrid(rec->wind, rec);
  EXPECT_EQ(rec->grid->top_width, 4500 * 4500);
  // Each factor has 29 plain levels and one split into 150, so 179 leaves. The nominal width
  // instead counts all 30 levels as 150 wide, 4500 per factor.
  EXPECT_EQ(rec->grid->grid_size, 179 * 179);
  EXPECT_GT(rec->graph->table_width, 1000000000);
  EXPECT_EQ(GetControlMaximum(rec->hscroll), 32767) << "the bar's range is clamped";
}

TEST_F(GridDrawingTest, TheSelectionSurvivesARereadingByFactorAndLevelNames) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2", "  B:> b1 b2"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  PlotGrid(rec->wind, rec);
  // Kept through every re-reading below, so ReadInGrid has to refill this same GridData rather
  // than replace it.
  GridData* g = rec->grid;
  g->selected[3] = 1;  // a2/b2
  g->top->on = 1;      // factor A's name
  ASSERT_TRUE(g->boxes);
  (*g->boxes)[1].selected = 1;  // the title a2
  PlotGrid(rec->wind, rec);

  char a3[] = "a3";
  AddATok(Ref("T>>FactorTable>>A"), -1, 0, a3);
  ReadInGrid(Ref("T"), rec);
  PlotGrid(rec->wind, rec);
  // With a third column a2/b2 moves from cell 3 to cell 4: row 1 starts at 3 and a2 is column 1.
  ASSERT_EQ(g->grid_size, 6);
  EXPECT_EQ(std::vector<unsigned char>(g->selected.begin(), g->selected.end()),
            (std::vector<unsigned char>{0, 0, 0, 0, 1, 0}))
      << "a2/b2 is found again in its new place";
  EXPECT_EQ(g->top->on, 1) << "the factor name stays selected";
  EXPECT_EQ((*g->boxes)[1].selected, 1) << "so does the title a2";
  EXPECT_EQ(g->column_selected, 1);

  char b9[] = "b9";
  // Index 1 is b2, so the selected a2/b2 has no match by name any more.
  SetATok(Ref("T>>FactorTable>>B"), 1, b9);
  ReadInGrid(Ref("T"), rec);
  PlotGrid(rec->wind, rec);
  EXPECT_EQ(std::count(g->selected.begin(), g->selected.end(), 1), 0) << "a renamed level drops the cell";

  // A renamed factor drops its cells too.
  g->selected[0] = 1;  // a1/b1
  char b[] = "B", c[] = "C";
  // The factor's name stands in two places, as the attribute that holds its levels and as an entry
  // in FactorTable's list, and both have to change together. Its levels keep their names, so only
  // the factor's name can make the match fail.
  ChangeAttribName(Ref("T>>FactorTable"), b, c);
  SetATok(Ref("T>>FactorTable"), 1, c);
  ReadInGrid(Ref("T"), rec);
  PlotGrid(rec->wind, rec);
  // Makes sure the rename reached the grid; otherwise the empty selection below would prove
  // nothing.
  ASSERT_EQ(Names(g->left), (Strings{"C"}));
  EXPECT_EQ(std::count(g->selected.begin(), g->selected.end(), 1), 0) << "a renamed factor drops the cell";
}

TEST_F(GridDrawingTest, TheWindowShowsNestedTitlesWeightsAndASelection) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  OpenLines({"Trial Table::", " FactorTable: A B", "  A:> a1 a2", "   " + weights + ":>> 2 1", "   a1:>> C",
             "    C:>>> c1 c2", "  B:> b1 b2 b3", "   " + weights + ":>> 1 3"});
  GridRec* rec = OpenGrid("Trial Table");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  // The columns are a1/c1, a1/c2 and a2, so cell 1 is a1/c2 with b1 and cell 5 is a2 with b2. One
  // selected cell lies under a nested title and the other under a plain one.
  rec->grid->selected[1] = 1;
  rec->grid->selected[5] = 1;
  PlotGrid(rec->wind, rec);
  ExpectGoldenWindow(rec->wind, MENTOVA_TEST_FIXTURES, "grid-window.png");
}

}  // namespace
