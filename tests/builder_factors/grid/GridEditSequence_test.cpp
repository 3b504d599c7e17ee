// A seeded random run of the grid's edits through its window (new,
// nested, renamed, moved and deleted factors; new, renamed and deleted
// levels; New Set from the pop-up and Delete Set), each followed by Undo
// and Redo: the template's text must come back byte for byte to what it
// was before the step and after it, and the table must pass its checker
// after every step, undo and redo. MENTOVA_MODEL_SEED picks the run.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridEdits.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// Each round picks one action, carries it out with mouse and keyboard, and compares the script's
// text before and after. If the text changed, DoScriptUndo is called twice, first to undo and then
// to redo, and `model` supplies the text expected each time. An edit can rebuild the grid, so
// factors, titles and points are gathered anew each round and the plot is repeated after each
// edit. All choices come from one generator, so the same seed repeats the same run.
constexpr short kPanelItemHeight = 16;

class GridEditSequenceTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The option is global and outlives the test, so its value is kept here for TearDown to put
    // back.
    savedAsk = options.askObjName;
    options.askObjName = 0;
  }
  void TearDown() override {
    options.askObjName = savedAsk;
    answer() = kDefaultAnswer;
    GridTest::TearDown();
  }
  // Covers both the table and BuilderData, so an undo that restores only one of them fails the
  // comparison.
  static std::string Snapshot() { return Definition("T") + "\n" + Definition("BuilderData"); }
  // Returns an empty string for a sound table; a failed comparison with "" then prints what the
  // checker found.
  static std::string Problem() {
    std::string problem;
    return CheckTableInvariants(Ref("T"), &problem) ? "" : problem;
  }
  void Settle() { clock_test::AdvanceTicks(GetDblTime() + 1); }
  // The grid read and laid out again after a change.
  void Refresh() {
    // Pending events go first, since they may carry out the edit; the plot then gives the new box
    // positions. If the window is gone there is no record and nothing is plotted.
    Drain();
    if (GridRec* r = GetGridWindowRec(wind)) PlotGrid(wind, r);
  }
  GridRec* Rec() { return GetGridWindowRec(wind); }
  Point Centre(const GridBox& b) {
    return Global(wind, Point{static_cast<short>((b.top + b.bottom) / 2), static_cast<short>((b.left + b.right) / 2)});
  }
  std::vector<GridItem*> Factors() {
    std::vector<GridItem*> out;
    for (GridItem* i = Rec()->grid->top; i; i = i->next)
      if (i->ref && !i->external && i->name[0] && i->boxid >= 0) out.push_back(i);
    return out;
  }
  Point NamePoint(GridItem* i) { return Centre((*Rec()->graph->gridBoxes)[static_cast<size_t>(i->boxid)]); }
  // Title indices of real levels.
  std::vector<size_t> Titles() {
    std::vector<size_t> out;
    GridRec* r = Rec();
    if (!r->grid->boxes || !r->graph->boxesPos) return out;
    for (size_t i = 0; i < r->grid->boxes->size() && i < r->graph->boxesPos->size(); i++) {
      const TitleRec& t = (*r->grid->boxes)[i];
      // A negative `col` turns into a huge size_t and fails the bound, so `columns` is read only
      // at a valid index. Columns that stand for no real level are left out.
      if (t.grid && t.grid->ref && !t.grid->external &&
          static_cast<size_t>(t.col) < t.grid->columns.size() &&
          t.grid->columns[static_cast<size_t>(t.col)].not_here == grid_real_level)
        out.push_back(i);
    }
    return out;
  }
  Point TitlePoint(size_t i) { return Centre((*Rec()->graph->boxesPos)[i]); }
  void Click(Point p) {
    // Waits before and after, so this click can't pair up with the one before or the one after it.
    Settle();
    input->Click(p);
    Drain();
    Settle();
  }
  void Press(short item) {
    input->Click(ItemCentre(wind, item));
    Refresh();
  }
  // A double click whose prompt gets `name` and OK.
  void Rename(Point p, const std::string& name) {
    Settle();
    const UInt32 now = TickCount();
    // Planned before the clicks because the prompt is answered while the events are still being
    // handled, before Refresh returns. The step falls at tick 20, well after the second click at
    // tick 4.
    later.At(now + 20, [this, name] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      // No prompt opened, so typing now would send the keys to the grid itself.
      if (d == wind) return;
      input->TypeString(name, 0, TickCount() + 1, 1);
      // The click on OK is timed by the name's length so that it comes after the last key. For
      // r12, typing starts one tick from now and the click comes at six.
      input->Click(ItemCentre(d, gnd_OK), 0, TickCount() + 3 + static_cast<UInt32>(name.size()));
    });
    input->Click(p, 0, now + 1);
    input->Click(p, 0, now + 4);
    Refresh();
    Settle();
  }
  void Drag(Point from, Point to) {
    Settle();
    const UInt32 now = TickCount();
    input->MouseDown(from, 0, now + 1);
    input->MoveMouse(to, now + 3);
    input->MouseUp(to, now + 5);
    Refresh();
    Settle();
  }
  // New Set, the pop-up's last item.
  void NewSetFromPopUp() {
    GridRec* r = Rec();
    const short items = CountMenuItems(r->grid->sets);
    // Sets count from 0 and menu items from 1.
    const short current = static_cast<short>(r->grid->crossing_set + 1);
    Rect box{};
    GetDItemRect(wind, kGridSetPopUp, &box);
    const Point at = Global(wind, Point{static_cast<short>(box.top + 1), static_cast<short>(box.left + 1)});
    // The menu opens with its current item over the box, so rows are counted from that item. With
    // item 1 current, the middle of item 4 is 3 x 16 + 8 = 56 below `at`.
    auto row = [&](short item) {
      return Point{static_cast<short>(at.v + (item - current) * kPanelItemHeight + kPanelItemHeight / 2),
                   static_cast<short>(at.h + 10)};
    };
    Settle();
    const UInt32 now = TickCount();
    input->MouseDown(row(current), 0, now + 1);
    input->MoveMouse(row(items), now + 3);
    input->MouseUp(row(items), now + 5);
    Refresh();
    Settle();
  }
  short savedAsk = 0;
  WindowPtr wind = nullptr;
  LaterSteps later;
};

TEST_F(GridEditSequenceTest, EveryEditUndoesAndRedoesByteForByte) {
  const char* seedText = std::getenv("MENTOVA_MODEL_SEED");
  // Without the variable the seed is 86; text that isn't a number gives 0.
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 86u;
  std::mt19937 rng(seed);
  // `n` must not be 0, which is why the cases skip empty lists first. The standard fixes mt19937's
  // output, so with a plain remainder a seed gives the same picks under any standard library.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  // The sets hold A with B, and C alone. The keys under CrossingValues contain level names, so the
  // text that has to come back reaches beyond the factor lists.
  OpenLines({"T::", " FactorTable: A B C", "  Sets:> 2 1", "  SetNames:> 1 2", "  Types:> Norm Norm",
             "  FactTypes:> Normal Normal Normal", "  A:> a1 a2", "   a1:>> N", "    N:>>> n1 n2", "  B:> b1 b2",
             "  C:> c1 c2", " CrossingValues:", "  E:>", "   Dur:>> ", "    1_a1_n1_b1_:>>> 5", "    1_a1___b2_:>>> 6",
             "    1___b1_:>>> 7", "    1_a2___:>>> 8", "    2_c1_:>>> 9", "    _:>>> 1"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  wind = rec->wind;
  Show(wind);
  PlotGrid(wind, rec);
  ClearScriptUndo();
  // The last entry is always the text the script should have now.
  std::vector<std::string> model{Snapshot()};
  int steps = 0, undone = 0, renames = 0;
  for (int round = 0; round < 40; round++) {
    ASSERT_NE(Rec(), nullptr);
    const size_t action = pick(10);
    std::vector<GridItem*> factors = Factors();
    std::vector<size_t> titles = Titles();
    std::string what;
    // Drops the selection left by the round before, because the selection affects which buttons
    // are enabled and what they act on.
    Click(Global(wind, Point{static_cast<short>(Rec()->graph->view.bottom - 3),
                             static_cast<short>(Rec()->graph->view.right - 3)}));  // nothing selected
    // Emptied each round, so a step found after the action must be its own.
    ClearScriptUndo();
    const std::string before = Snapshot();
    ASSERT_EQ(before, model.back()) << "round " << round;
    switch (action) {
      case 0:
        what = "New Factor";
        Press(kGridNewFactor);
        break;
      case 1:
        // Leaves the switch and goes on to the next round; the skipped round still counts towards
        // the 40.
        if (titles.empty()) continue;
        what = "New Factor under a level";
        Click(TitlePoint(titles[pick(titles.size())]));
        // Tries either reply in case New Factor asks something, then restores the default for the
        // rounds that follow.
        answer() = pick(2) ? 1 : -1;
        if (IsEnabledDItem(wind, kGridNewFactor)) Press(kGridNewFactor);
        answer() = kDefaultAnswer;
        break;
      case 2:
        if (factors.empty()) continue;
        what = "New Level";
        Click(NamePoint(factors[pick(factors.size())]));
        if (IsEnabledDItem(wind, kGridNewLevel)) Press(kGridNewLevel);
        break;
      case 3:
        if (titles.empty()) continue;
        what = "Rename a level";
        // Level and factor renames share one counter, so no rename repeats the name given by an
        // earlier one.
        Rename(TitlePoint(titles[pick(titles.size())]), "r" + std::to_string(++renames));
        break;
      case 4:
        if (factors.empty()) continue;
        what = "Rename a factor";
        Rename(NamePoint(factors[pick(factors.size())]), "F" + std::to_string(++renames));
        break;
      case 5:
        if (factors.size() < 2) continue;
        what = "Move Factor";
        {
          const size_t from = pick(factors.size());
          // Picks among the others without a retry. With three factors and `from` 1, a pick of 0
          // stays 0 and a pick of 1 becomes 2.
          size_t to = pick(factors.size() - 1);
          if (to >= from) to++;
          Drag(NamePoint(factors[from]), NamePoint(factors[to]));
        }
        break;
      case 6:
        what = "New Set";
        NewSetFromPopUp();
        break;
      case 7:
        if (!IsEnabledDItem(wind, kGridDeleteSet)) continue;
        what = "Delete Set";
        Press(kGridDeleteSet);
        break;
      case 8:
        if (factors.empty()) continue;
        what = "Delete Factor";
        Click(NamePoint(factors[pick(factors.size())]));
        if (IsEnabledDItem(wind, kGridDeleteFactor)) Press(kGridDeleteFactor);
        break;
      default:
        if (titles.size() < 2) continue;
        what = "Delete Levels";
        Click(TitlePoint(titles[pick(titles.size())]));
        if (IsEnabledDItem(wind, kGridDeleteLevels)) Press(kGridDeleteLevels);
        break;
    }
    ASSERT_NE(Rec(), nullptr) << what;
    const std::string after = Snapshot();
    EXPECT_EQ(Problem(), "") << "round " << round << ": " << what;
    // The action was refused or changed nothing, so there is no step to undo.
    if (after == before) continue;
    steps++;
    ASSERT_EQ(CanScriptUndo(wind, nullptr), 1) << "round " << round << ": " << what << " left no step";
    model.push_back(after);
    DoScriptUndo(wind);
    Refresh();
    ASSERT_EQ(Snapshot(), model[model.size() - 2]) << "round " << round << ": " << what << " undone";
    EXPECT_EQ(Problem(), "") << "round " << round << ": " << what << " undone";
    // The same call now redoes, since the last thing it did was undo.
    DoScriptUndo(wind);
    Refresh();
    ASSERT_EQ(Snapshot(), model.back()) << "round " << round << ": " << what << " redone";
    EXPECT_EQ(Problem(), "") << "round " << round << ": " << what << " redone";
    if (pick(4) == 0) {
      // Left undone: the model steps back.
      DoScriptUndo(wind);
      Refresh();
      // Keeps the model in step with the script; otherwise the next round's opening comparison
      // would fail.
      model.pop_back();
      ASSERT_EQ(Snapshot(), model.back()) << "round " << round << ": " << what << " undone again";
      undone++;
    }
  }
  // Stops a run from passing when its clicks miss and hardly any round changes the script.
  EXPECT_GT(steps, 10) << "seed " << seed << ": too few edits took effect";
  RecordProperty("steps", steps);
  RecordProperty("undone", undone);
}

}  // namespace
