// The grid window driven through the input driver: its title, one window
// per template, the zoom steps and their limits, fit and fit again, the
// enabling of Delete Set, the set's information line, what opening and
// closing write into the script, and closing when the template goes.
#include <set>
#include <sstream>
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/SBxStrings.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"
#include "script/edit/EditInterface.h"
#include "script/read/files/ScriptFileFixture.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

class GridWindowTest : public GridTest {
 protected:
  // The click is only queued; Drain runs the event loop until it has been handled, so the caller
  // can check the result at once. The tests bring the window up with Show first.
  void ClickItem(WindowPtr w, short item) {
    input->Click(ItemCentre(w, item));
    Drain();
  }
  static std::string Title(WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return grid_test::Text(t);
  }
  static int GridWindows() {
    int n = 0;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) n += GetGridWindowRec(w) ? 1 : 0;
    return n;
  }
  // Every line of the script's text.
  static std::set<std::string> ScriptLines() {
    // A set drops order and repeats, so comparing two snapshots tells which lines appeared or
    // vanished, not where or how often.
    std::set<std::string> lines;
    for (SInt16 i = 0; i < NumConfigStrings; i++) {
      // An empty slot is read as empty text and adds no lines.
      std::stringstream text(ConfigStrings[i] ? SlotText(ConfigStrings[i]) : "");
      std::string line;
      while (std::getline(text, line, '\r'))
        for (std::stringstream sub(line); std::getline(sub, line, '\n');) lines.insert(line);
    }
    return lines;
  }
  static ScreenImage ItemImage(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(w, item, &r);
    // The item's rectangle is local to the window while the picture is taken from the screen, so
    // both corners are converted. A Point takes the vertical value first.
    const Point tl = GlobalPoint(w, Point{r.top, r.left}), br = GlobalPoint(w, Point{r.bottom, r.right});
    return ScreenArea(Rect{tl.v, tl.h, br.v, br.h});
  }
};

TEST_F(GridWindowTest, TheTitleIsTheNameWhenItHoldsTheTableWordAndOneWindowServesATemplate) {
  // The word is taken from the builder's own strings, so the test name holds just what the title
  // rule looks for.
  const std::string word = BuilderString(_str_TABLE);
  const std::string named = "My " + word;
  OpenLines({"T::", " FactorTable: A", "  A:> a1", named + "::", " FactorTable: A", "  A:> a1"});
  GridRec* t = OpenGrid("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Title(t->wind), "Table Set: T");
  GridRec* n = OpenGrid(named.c_str());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(Title(n->wind), named);
  // The same record comes back, not a second one for the same template, which is why the count
  // below stays at 2.
  EXPECT_EQ(OpenGrid("T"), t) << "the open window comes to the front";
  EXPECT_EQ(FrontWindow(), t->wind);
  EXPECT_EQ(GridWindows(), 2);
}

TEST_F(GridWindowTest, ZoomIconsStepTheScaleUntilTheirLimits) {
  OpenLines(TwoFactors(2, 3));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  // Taken at scale 32, while zooming in is still possible, to compare with the icon once the limit
  // is reached.
  const ScreenImage plain = ItemImage(rec->wind, kGridZoomIn);
  std::vector<short> seen;
  for (int i = 0; i < 8; i++) {
    ClickItem(rec->wind, kGridZoomIn);
    seen.push_back(rec->graph->scale);
  }
  // Each step is scale * 5 / 4 in whole numbers: 50 gives 62 (62.5 cut), 62 gives 77. At 150 a
  // further click changes nothing.
  EXPECT_EQ(seen, (std::vector<short>{40, 50, 62, 77, 96, 120, 150, 150}));
  // Cell width follows the scale from 55 at scale 32: 150 * 55 / 32 = 257 after the cut.
  EXPECT_EQ(rec->graph->cell_width, 150 * 55 / 32);
  EXPECT_FALSE(ItemImage(rec->wind, kGridZoomIn).pixels == plain.pixels) << "the zoom-in icon is dimmed";

  seen.clear();
  // Puts the scale back to 32 without clicks, so the steps down start where the steps up did.
  SetGridMeasures(rec->graph, 32);
  for (int i = 0; i < 9; i++) {
    ClickItem(rec->wind, kGridZoomOut);
    seen.push_back(rec->graph->scale);
  }
  // Each step is scale * 4 / 5 cut to a whole number: 32 gives 25, 16 gives 12. The next step from
  // 4 would be 3, below the limit, so it stays. Because of the cuts a step down does not always
  // undo a step up: 62 goes to 49, not 50.
  EXPECT_EQ(seen, (std::vector<short>{25, 20, 16, 12, 9, 7, 5, 4, 4}));
}

// real_scale holds the scale to return to after a fit and is 0 when there is none. It decides what
// a click on Fit does: fit the table, or go back.
TEST_F(GridWindowTest, FitTwiceGoesBackUnlessTheWindowWasResizedBetween) {
  OpenLines(TwoFactors(2, 3));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  ClickItem(rec->wind, kGridFit);
  const short fitted = rec->graph->scale;
  EXPECT_GT(fitted, 32) << "a small table grows to the window";
  EXPECT_EQ(rec->graph->real_scale, 32);
  ClickItem(rec->wind, kGridFit);
  EXPECT_EQ(rec->graph->scale, 32);
  EXPECT_EQ(rec->graph->real_scale, 0);

  // The previous click cleared real_scale, so this one fits again and remembers 32, which the
  // resize then has to drop.
  ClickItem(rec->wind, kGridFit);
  SizeWindow(rec->wind, 400, 300, true);
  // SizeWindow changes the window alone; the grid's own reaction to a new size is run by this
  // call.
  ResizeGridWindow(rec->wind);
  EXPECT_EQ(rec->graph->real_scale, 0) << "resizing forgets the fit";
  Drain();
  ClickItem(rec->wind, kGridFit);
  EXPECT_NE(rec->graph->scale, 32) << "a new fit for the smaller window";
  // Going back would have given 32; a fit to the smaller window gives a scale below the first one.
  EXPECT_LT(rec->graph->scale, fitted);
}

TEST_F(GridWindowTest, FitDoesNothingForATableWithoutCells) {
  OpenLines({"T::", " FactorTable:"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  ClickItem(rec->wind, kGridFit);
  EXPECT_EQ(rec->graph->scale, 32);
  // real_scale has to stay 0 too, or the next click on Fit would count as a way back from a fit
  // that never happened.
  EXPECT_EQ(rec->graph->real_scale, 0);
}

// The first case has two sets and shows the first, whose weight is 3; the second has one set and
// no weights, so the button is off and the line ends after the access word.
TEST_F(GridWindowTest, DeleteSetNeedsTwoSetsAndTheInformationLineShowsAWeightAboveOne) {
  struct Case {
    Strings script;
    bool deleteSet;
    std::string info;
  };
  const Case cases[] = {
      {{"T::", " FactorTable: A B", "  Sets:> 1 1", "  BaseCellWeights:> 3 1", "  A:> a1", "  B:> b1"}, true,
       "Normal, Factor, Weight: 3"},
      {{"T::", " FactorTable: A", "  A:> a1"}, false, "Normal, Factor"},
  };
  for (const Case& c : cases) {
    OpenLines(c.script);
    GridRec* rec = OpenGrid("T");
    ASSERT_NE(rec, nullptr);
    Show(rec->wind);
    CheckGridEnables(rec->wind);
    EXPECT_EQ(IsEnabledDItem(rec->wind, kGridDeleteSet) != 0, c.deleteSet) << c.info;
    EXPECT_STREQ(rec->grid->info, c.info.c_str());
    // The next case opens another script with the same template name, so this window is closed
    // before that.
    CloseGridDialog(rec->wind);
  }
}

TEST_F(GridWindowTest, OpeningViewingAndClosingWriteOnlyTheDisplayDataAndMissingCellValues) {
  OpenLines(TwoFactors(2, 3));
  const std::set<std::string> before = ScriptLines();
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  ClickItem(rec->wind, kGridZoomIn);
  ClickItem(rec->wind, kGridFit);
  // Scrolling is part of viewing and must not write anything beyond the kinds of line allowed
  // below.
  input->Click(ItemCentre(rec->wind, kGridVScroll));
  Drain();
  // Closed before the second snapshot, so that what closing writes is checked as well.
  CloseGridDialog(rec->wind);
  const std::set<std::string> after = ScriptLines();
  for (const std::string& line : before) EXPECT_TRUE(after.count(line)) << "lost: " << line;
  // Each line that was not there before must be display data, cell values or the entries that hold
  // them; any other line is a change to the user's script.
  for (const std::string& line : after) {
    if (before.count(line)) continue;
    EXPECT_TRUE(line.find("GridDisplayData") != std::string::npos || line.find("CrossingValues") != std::string::npos ||
                line.find("Zoomed") != std::string::npos || line == "BuilderData::" || line.find("T:") != std::string::npos)
        << "written: " << line;
  }
  EXPECT_FALSE(Values("BuilderData>>T>>GridDisplayData").empty());
  // The script had no CrossingValues; opening the grid made them for the missing cells.
  EXPECT_NE(Ref("T>>CrossingValues"), nullptr);
}

TEST_F(GridWindowTest, TheWindowClosesWhenItsTemplateIsGoneAndRereadsAChangedTable) {
  OpenLines(TwoFactors(2, 3));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  char a3[] = "a3";
  // The script is changed behind the window's back; nothing tells the grid, so only its idle pass
  // in Drain can notice.
  AddATok(Ref("T>>FactorTable>>A"), -1, 0, a3);
  Drain();
  EXPECT_EQ(rec->graph->widths.size(), 3u) << "the idle pass read the new level";
  char name[] = "T";
  DeleteEntry(name);
  // The idle pass closes the window once the template is missing. `rec` is not used after this,
  // since it goes with the window; the windows are counted instead.
  Drain();
  EXPECT_EQ(GridWindows(), 0);
}

TEST_F(GridWindowTest, ScrollingABoxIntoViewStepsAtLeastOnePixel) {
  // Forty levels each way make the table larger than the window, so that both bars have room to
  // move.
  OpenLines(TwoFactors(40, 40));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  PlotGrid(rec->wind, rec);
  // With a smaller range, reaching the maximum would say little about the size of the steps.
  ASSERT_GT(GetControlMaximum(rec->vscroll), 2);
  const Rect view = rec->graph->view;
  // A step of 0 would never bring the box nearer, so ScrollRectIntoView has to count it as at
  // least one pixel.
  rec->graph->vscroll_move = 0;  // an area not laid out yet
  const GridBox below{view.bottom + 3, view.left + 20, view.bottom + 5, view.left + 30};
  ScrollRectIntoView(rec, &below);
  EXPECT_EQ(GetControlValue(rec->vscroll), GetControlMaximum(rec->vscroll)) << "steps of one pixel, clamped";
  // Its top and bottom lie within the view, 20 to 30 pixels down, so only the horizontal bar has
  // anything to do.
  const GridBox right{view.top + 20, view.right + 100, view.top + 30, view.right + 200};
  rec->graph->hscroll_move = (view.right - view.left) / 4;
  ScrollRectIntoView(rec, &right);
  EXPECT_GT(GetControlValue(rec->hscroll), 0) << "inside the view vertically: the horizontal bar moves";
}

TEST_F(GridWindowTest, ANewTemplateGetsAnEmptyFactorTable) {
  OpenLines({"T::", " Events: E"});
  // Works on the script alone: no window is opened, and the table it adds lists no factors.
  InitGridTrial(Ref("T"));
  ASSERT_NE(Ref("T>>FactorTable"), nullptr);
  EXPECT_TRUE(Values("T>>FactorTable").empty());
}

}  // namespace
