// Clicks, drags and arrow keys in the grid window, driven through the input
// driver: what each modifier does to the cell selection, title clicks and
// their repetitions, moving a level by dragging its title (and its weight
// with it), factor-name clicks, empty space, and the arrow keys.
#include <string>
#include <vector>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridClicks.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;
using Bytes = std::vector<unsigned char>;

// Each test opens a grid on a small script, shows and plots it, then sends input at points worked
// out from the boxes the plot laid out. The results are read back from the grid's selection bytes,
// the titles' and factors' marks, and the script's values. The point helpers need a plotted grid,
// so a test opens its window through Shown before it asks for a point. Cells are numbered row by
// row: with three columns and two rows, 0 to 2 are the first row and 3 to 5 the second.
constexpr UInt8 kLeftKey = 123, kRightKey = 124, kDownKey = 125, kUpKey = 126;

class GridClicksTest : public GridTest {
 protected:
  // Returns null when the grid can't be opened, so callers assert on the result before they use
  // it. The plot comes last because the point helpers read the boxes it lays out.
  GridRec* Shown(const char* templ) {
    GridRec* rec = OpenGrid(templ);
    if (!rec) return nullptr;
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    return rec;
  }
  // The box is in window coordinates and the result in global ones, which the input driver takes.
  // The midpoint is narrowed to a short, so the box has to lie within that range: top 32 and
  // bottom 48 give v 40.
  static Point Centre(GridRec* rec, const GridBox& b) {
    return GlobalPoint(rec->wind, Point{static_cast<short>((b.top + b.bottom) / 2),
                                        static_cast<short>((b.left + b.right) / 2)});
  }
  static Point Cell(GridRec* rec, SInt32 pos) { return Centre(rec, GridCellBox(rec, pos)); }
  // The `nth` drawn title of level `col` of factor `factor`.
  static Point Title(GridRec* rec, const std::string& factor, SInt32 col, int nth = 0) {
    const std::vector<TitleRec>& titles = *rec->grid->boxes;
    // A title and its box share an index in `boxes` and `boxesPos`. The count `nth` drops only
    // when factor and level both match, since && stops earlier otherwise. With nth 1 the first
    // match lowers it to 0 and the second one is returned.
    for (size_t i = 0; i < titles.size(); i++)
      if (titles[i].grid && grid_test::Text(titles[i].grid->name) == factor && titles[i].col == col && nth-- == 0)
        return Centre(rec, (*rec->graph->boxesPos)[i]);
    // ADD_FAILURE doesn't stop the test: it goes on with a zero point but is already marked as
    // failed.
    ADD_FAILURE() << "no title " << factor << " " << col;
    return {};
  }
  static Point Name(GridRec* rec, const std::string& factor) {
    for (GridItem* i = rec->grid->top; i; i = i->next)
      if (grid_test::Text(i->name) == factor) return Centre(rec, (*rec->graph->gridBoxes)[static_cast<size_t>(i->boxid)]);
    ADD_FAILURE() << "no factor " << factor;
    return {};
  }
  // A click, then time enough that the next one is no double click.
  void ClickAt(Point where, EventModifiers modifiers = 0) {
    input->Click(where, modifiers);
    Drain();
    clock_test::AdvanceTicks(GetDblTime() + 1);
  }
  void Drag(Point from, Point to, EventModifiers modifiers = 0) {
    // Press, move and release carry rising times and are all sent before Drain, so the whole
    // gesture is waiting when the press is handled.
    const UInt32 now = TickCount();
    input->MouseDown(from, modifiers, now + 1);
    input->MoveMouse(to, now + 3);
    input->MouseUp(to, now + 5);
    Drain();
    clock_test::AdvanceTicks(GetDblTime() + 1);
  }
  // Only positive marks count. An `on` of -2 marks a drag target, not a selected factor, and is
  // left out.
  static Strings SelectedFactors(GridRec* rec) {
    Strings out;
    for (GridItem* i = rec->grid->top; i; i = i->next)
      if (i->on > 0) out.push_back(grid_test::Text(i->name));
    return out;
  }
  // Gives the raw states, so a leftover -2 target mark shows up as well as a plain selection.
  static std::vector<short> TitleStates(GridRec* rec) {
    std::vector<short> out;
    for (const TitleRec& t : *rec->grid->boxes) out.push_back(t.selected);
    return out;
  }
};

TEST_F(GridClicksTest, ModifiersDecideWhatACellClickDoesToTheSelection) {
  struct Step {
    SInt32 cell;
    EventModifiers modifiers;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Bytes selected;
  };
  // Three columns (A) by two rows (B).
  const Case cases[] = {
      {"a plain click selects only its cell", {{0, 0}, {4, 0}}, {0, 0, 0, 0, 1, 0}},
      {"Command adds a cell and keeps the rest", {{1, 0}, {4, cmdKey}}, {0, 1, 0, 0, 1, 0}},
      {"Command on a selected cell deselects only it", {{1, 0}, {4, cmdKey}, {1, cmdKey}}, {0, 0, 0, 0, 1, 0}},
      {"a second Command-click selects it again", {{1, 0}, {1, cmdKey}, {1, cmdKey}}, {0, 1, 0, 0, 0, 0}},
      {"a plain click on a selected cell keeps the selection", {{1, 0}, {4, cmdKey}, {4, 0}}, {0, 1, 0, 0, 1, 0}},
      {"Shift spans the old selection and the cell", {{1, 0}, {3, shiftKey}}, {1, 1, 0, 1, 1, 0}},
      {"Control keeps only what was selected inside", {{0, 0}, {1, cmdKey}, {1, controlKey}}, {0, 1, 0, 0, 0, 0}},
      {"Control on an unselected cell leaves nothing", {{0, 0}, {2, controlKey}}, {0, 0, 0, 0, 0, 0}},
      {"Shift and Command select the cell alone", {{0, 0}, {1, cmdKey}, {4, shiftKey | cmdKey}}, {0, 0, 0, 0, 1, 0}},
  };
  // Each case gets a fresh window, so no selection carries over. In the Shift case cell 1 is row
  // 0, column 1 and cell 3 is row 1, column 0; the rectangle around both covers cells 0, 1, 3 and
  // 4.
  for (const Case& c : cases) {
    OpenLines(TwoFactors(3, 2));
    GridRec* rec = Shown("T");
    ASSERT_NE(rec, nullptr);
    // Several cases click the same cell twice running. ClickAt's wait keeps the second click from
    // counting as a double click, which would leave the selection alone.
    for (const Step& s : c.steps) ClickAt(Cell(rec, s.cell), s.modifiers);
    EXPECT_EQ(rec->grid->selected, c.selected) << c.what;
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridClicksTest, DraggingOverCellsSelectsTheirRectangleAndCommandTogglesIt) {
  OpenLines(TwoFactors(3, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  Drag(Cell(rec, 0), Cell(rec, 4));
  EXPECT_EQ(rec->grid->selected, (Bytes{1, 1, 0, 1, 1, 0}));
  // The drag covers columns 1 and 2 in both rows, so cells 1, 2, 4 and 5. Cells 1 and 4 were on
  // and go off, 2 and 5 come on, and 0 and 3 lie outside and stay on.
  Drag(Cell(rec, 1), Cell(rec, 5), cmdKey);
  EXPECT_EQ(rec->grid->selected, (Bytes{1, 0, 1, 1, 0, 1})) << "the dragged cells toggle";
  // Dragging out of the table clamps to its last cells.
  Drag(Cell(rec, 0), Point{32000, 32000});
  EXPECT_EQ(rec->grid->selected, (Bytes{1, 1, 1, 1, 1, 1}));
}

TEST_F(GridClicksTest, ADoubleClickOnACellAsksToOpenWithoutChangingTheSelection) {
  OpenLines(TwoFactors(3, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  const UInt32 t = TickCount();
  // DoGridClick is called directly with its own times, so the gaps between clicks are exact and
  // don't depend on the test clock. A result of 1 asks for the cell to be opened.
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 1), 0, t), 0);
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 2), cmdKey, t + 1), 0);
  // The Command-click one tick earlier counts as the first half of the double click. Cell 2, which
  // it added, stays selected beside cell 1.
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 2), 0, t + 2), 1);
  EXPECT_EQ(rec->grid->selected, (Bytes{0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 2), cmdKey, t + 3), 0) << "Command is never a double click";
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 5), 0, t + GetDblTime() + 10), 0);
  // This click comes two double-click times and 10 ticks after the one before it on the same cell,
  // so it starts anew.
  EXPECT_EQ(DoGridClick(rec->wind, Cell(rec, 5), 0, t + 3 * GetDblTime() + 20), 0) << "too late";
}

TEST_F(GridClicksTest, ATitleClickSelectsEveryRepetitionOfItsLevelAndOptionOnlyItself) {
  // A and B across the top (B repeated under a1 and a2), C down the left.
  struct Case {
    EventModifiers modifiers;
    Bytes cells;
    int titlesSelected;
  };
  const Case cases[] = {
      {0, {1, 0, 1, 0, 1, 0, 1, 0}, 2},
      {optionKey, {1, 0, 0, 0, 1, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    OpenLines({"T::", " FactorTable: A B C", "  A:> a1 a2", "  B:> b1 b2", "  C:> c1 c2"});
    // Two factors across the top give the columns a1/b1, a1/b2, a2/b1 and a2/b2. Level b1 owns
    // columns 0 and 2, which are cells 0, 2, 4 and 6; with Option only column 0 counts, cells 0
    // and 4.
    SetTopCount(Ref("T"), 0, 2);
    GridRec* rec = Shown("T");
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->graph->widths.size(), 4u);
    // Cell 3 belongs to b2, so it shows that the title click replaces an earlier selection and
    // doesn't add to it.
    ClickAt(Cell(rec, 3));
    ClickAt(Title(rec, "B", 0), c.modifiers);
    EXPECT_EQ(rec->grid->selected, c.cells) << c.modifiers;
    int titles = 0;
    for (const TitleRec& t : *rec->grid->boxes) titles += t.selected == 1 ? 1 : 0;
    EXPECT_EQ(titles, c.titlesSelected) << c.modifiers;
    EXPECT_EQ(SelectedFactors(rec), (Strings{"B"})) << "the title's factor is the selected factor";
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridClicksTest, DraggingALevelTitleMovesTheLevelWithItsWeightAsOneStep) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  struct Case {
    SInt32 from, to;
    Strings levels, weights;
  };
  // The script gives a weight for a1 alone; the other levels count as 1, and the move writes all
  // three out. Moving a3 to the front puts a1 second, and its 5 goes second too.
  const Case cases[] = {
      {0, 2, {"a2", "a3", "a1"}, {"1", "1", "5"}},
      {2, 0, {"a3", "a1", "a2"}, {"1", "5", "1"}},
  };
  for (const Case& c : cases) {
    OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2 a3", "   " + weights + ":>> 5", "  B:> b1 b2"});
    GridRec* rec = Shown("T");
    ASSERT_NE(rec, nullptr);
    Drag(Title(rec, "A", c.from), Title(rec, "A", c.to));
    EXPECT_EQ(Values("T>>FactorTable>>A"), c.levels);
    EXPECT_EQ(Values("T>>FactorTable>>A>>" + weights), c.weights) << "the weight follows its level";
    EXPECT_STREQ(undo_action, "Move Level");
    // A title holds -2 while it is the drop target. Were the mark to outlive the drag, the next
    // plot would still draw the title as a target.
    for (short state : TitleStates(rec)) EXPECT_NE(state, -2) << "no target mark is left";
    DoScriptUndo(rec->wind);
    EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a1", "a2", "a3"}));
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridClicksTest, ALevelDroppedOnItselfOrAnotherFactorsTitleMovesNothing) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2 a3", "  B:> b1 b2"});
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  // Empties the undo record first, so the last check can only see a step made by the three drags
  // below.
  ClearScriptUndo();
  Drag(Title(rec, "A", 0), Title(rec, "B", 1));
  Drag(Title(rec, "A", 1), Title(rec, "A", 1));
  Drag(Title(rec, "B", 0), Cell(rec, 4));
  // Both lists are compared, since a drop across factors could disturb the source or the target.
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a1", "a2", "a3"}));
  EXPECT_EQ(Values("T>>FactorTable>>B"), (Strings{"b1", "b2"}));
  EXPECT_EQ(CanScriptUndo(rec->wind, nullptr), 0) << "no step was made";
}

TEST_F(GridClicksTest, AFactorNameClickSelectsOnlyThatFactorAndEmptySpaceClearsEverything) {
  OpenLines(TwoFactors(3, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  ClickAt(Name(rec, "A"));
  EXPECT_EQ(SelectedFactors(rec), (Strings{"A"}));
  ClickAt(Name(rec, "B"));
  EXPECT_EQ(SelectedFactors(rec), (Strings{"B"}));

  // Empty space below the table: nothing was selected, so no change is recorded.
  const Point empty = GlobalPoint(rec->wind, Point{static_cast<short>(rec->graph->view.bottom - 3),
                                                   static_cast<short>(rec->graph->view.right - 3)});
  // Set to 0 by hand so that a later nonzero value can only come from the click that follows.
  rec->grid->newSelection = 0;
  ClickAt(empty);
  EXPECT_TRUE(SelectedFactors(rec).empty());
  // Factor B's name was still selected before this click. Clearing a factor name alone doesn't
  // count as a changed selection.
  EXPECT_EQ(rec->grid->newSelection, 0u);
  ClickAt(Cell(rec, 2));
  // Adds a title to the selected cell, so the next click on empty space has both kinds of
  // selection to clear.
  ClickAt(Title(rec, "A", 1), cmdKey);
  rec->grid->newSelection = 0;
  ClickAt(empty);
  EXPECT_EQ(rec->grid->selected, Bytes(6, 0));
  EXPECT_EQ(TitleStates(rec), std::vector<short>(rec->grid->boxes->size(), 0));
  EXPECT_NE(rec->grid->newSelection, 0u) << "clearing a selection is a change";
}

TEST_F(GridClicksTest, ArrowKeysMoveOrExtendTheCellSelection) {
  struct Case {
    const char* what;
    Bytes before;
    UInt8 key;
    EventModifiers modifiers;
    Bytes after;
  };
  // In the last two cases one selected cell is already at the edge. Cell 4 has no row below it, so
  // it stays and cell 1 is dropped; cell 0 can't go left, so the result is cell 5 moved to 4.
  const Case cases[] = {
      {"nothing selected: the first cell", {0, 0, 0, 0, 0, 0}, kRightKey, 0, {1, 0, 0, 0, 0, 0}},
      {"up moves the first cell of a later row alone", {0, 0, 0, 1, 1, 0}, kUpKey, 0, {1, 0, 0, 0, 0, 0}},
      {"up with Shift in the first row changes nothing", {1, 1, 0, 0, 0, 0}, kUpKey, shiftKey, {1, 1, 0, 0, 0, 0}},
      {"Shift right extends every cell", {1, 0, 0, 1, 0, 0}, kRightKey, shiftKey, {1, 1, 0, 1, 1, 0}},
      {"down walks from the last cell", {0, 1, 0, 0, 1, 0}, kDownKey, 0, {0, 0, 0, 0, 1, 0}},
      {"left stops at the first column", {1, 0, 0, 0, 0, 1}, kLeftKey, 0, {0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    OpenLines(TwoFactors(3, 2));
    GridRec* rec = Shown("T");
    ASSERT_NE(rec, nullptr);
    // Written straight into the grid, so any starting pattern can be set up without clicks. It
    // must keep one byte for each of the six cells.
    rec->grid->selected = c.before;
    input->PressKey(c.key, c.modifiers);
    Drain();
    EXPECT_EQ(rec->grid->selected, c.after) << c.what;
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridClicksTest, DragTargetsAreDrawnDotted) {
  OpenLines({"T::", " FactorTable: A B C", "  A:> a1 a2 a3", "  B:> b1 b2", "  C:> c1 c2"});
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  // What the drags mark while the mouse is over a target: level a3 and factor C.
  for (TitleRec& t : *rec->grid->boxes)
    if (grid_test::Text(t.grid->name) == "A" && t.col == 2) t.selected = -2;
  // The marks are set by hand because a driven drag has ended, and cleared them, by the time Drain
  // returns.
  for (GridItem* i = rec->grid->top; i; i = i->next)
    if (grid_test::Text(i->name) == "C") i->on = -2;
  PlotGrid(rec->wind, rec);
  ExpectGoldenWindow(rec->wind, MENTOVA_TEST_FIXTURES, "grid-drag-targets.png");
}

}  // namespace
