// Table views and the shared grid data: one record per template shared by
// the window and the views, set switching in either showing in the other,
// a deleted template, duplicated views, and the host's reference value
// kept across every view call.
#include <algorithm>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "platform/dialogs/ItemPoints.h"
#include "script/edit/EditInterface.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// Places table views in an item of a host dialog, opens the grid window of the same template
// beside them, and checks that they work on one shared record. A test makes a view, then runs its
// idle pass by hand to have it read and draw the table. What is shared, such as the current set
// and the selection, is checked through the grid record; what belongs to one view, such as its
// offsets and scale, through its graph. The host's reference value is compared after the view
// calls, which must leave it as they found it.
constexpr intptr_t kHostValue = 0x5EED;

class TableViewTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The host uses the grid window's dialog, which has the item kGridItem for the views to lie
    // in.
    host = OpenADialog(kGridDialogID, 1);
    SetWRefCon(host, kHostValue);
  }
  // The views are freed before the base teardown. A test that frees a view itself must take it out
  // of the list first, or it would be freed twice here.
  void TearDown() override {
    for (void* v : views) FreeTableData(v);
    views.clear();
    GridTest::TearDown();
  }
  GridRec* View(const char* templ) {
    void* v = GetFactorTableData(host, kGridItem, Ref(templ));
    if (v) views.push_back(v);
    return static_cast<GridRec*>(v);
  }
  // Sets of one factor each: set 0 holds A, set 1 holds B and set 2 holds C, so the name of the
  // top factor tells which set is read.
  static Strings ThreeSets() {
    return {"T::", " FactorTable: A B C", "  Sets:> 1 1 1", "  A:> a1", "  B:> b1", "  C:> c1"};
  }
  DialogPtr host = nullptr;
  std::vector<void*> views;
};

TEST_F(TableViewTest, TheWindowAndAViewShareOneRecordThatOutlivesTheWindow) {
  OpenLines(TwoFactors(2, 2));
  GridRec* view = View("T");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->updateVersion, -1) << "the first idle pass draws";
  EXPECT_EQ(view->graph->show_weights, 0);
  Rect item{};
  GetDItemRect(host, kGridItem, &item);
  EXPECT_EQ(view->graph->h_offset, item.left + 5);
  EXPECT_EQ(view->graph->v_offset, item.top + 5);
  GridRec* window = OpenGrid("T");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->grid, view->grid);
  // The count of holders: one for the view and one for the window. Closing the window takes it to
  // 1, and the record stays for the view.
  EXPECT_EQ(view->grid->locked, 2);
  // The idle pass answers 1 when it has drawn, 0 when there was nothing to do and -1 when the
  // template is gone.
  EXPECT_EQ(FactorTableDataBackground(host, view), 1);
  EXPECT_EQ(GetWRefCon(host), kHostValue);

  CloseGridDialog(window->wind);
  ASSERT_EQ(FindGridData(Ref("T")), view->grid);
  EXPECT_EQ(view->grid->locked, 1);
  EXPECT_EQ(FactorTableDataBackground(host, view), 0) << "nothing changed";
  char a3[] = "a3";
  AddATok(Ref("T>>FactorTable>>A"), -1, 0, a3);
  EXPECT_EQ(FactorTableDataBackground(host, view), 1) << "the view reads and draws the change";
  // One width for each level of A: two from the script and the a3 just added.
  EXPECT_EQ(view->graph->widths.size(), 3u);
  EXPECT_EQ(GetWRefCon(host), kHostValue);
}

TEST_F(TableViewTest, SetsSwitchCyclicallyAndEveryDisplayFollows) {
  OpenLines(ThreeSets());
  GridRec* view = View("T");
  ASSERT_NE(view, nullptr);
  GridRec* window = OpenGrid("T");
  ASSERT_NE(window, nullptr);
  Show(window->wind);
  std::vector<short> seen;
  for (int i = 0; i < 3; i++) {
    // The last argument is the direction, 1 for forward and 0 for backward. Starting from set 0,
    // three steps forward give 1, 2 and, round the end, 0.
    ChangeTableDataSet(host, view, 1);
    seen.push_back(view->grid->crossing_set);
    EXPECT_EQ(GetWRefCon(host), kHostValue);
  }
  EXPECT_EQ(seen, (std::vector<short>{1, 2, 0}));
  ChangeTableDataSet(host, view, 0);
  EXPECT_EQ(view->grid->crossing_set, 2) << "backward from the first set goes to the last";
  Drain();
  EXPECT_EQ(window->updateVersion, window->grid->updateVersion) << "the window drew the set at its idle pass";
  EXPECT_EQ(grid_test::Text(window->grid->top->name), "C");

  // The window's pop-up: the second item.
  FactorTableDataBackground(host, view);
  Rect popup{};
  GetDItemRect(window->wind, kGridSetPopUp, &popup);
  const Point press = ItemCentre(window->wind, kGridSetPopUp);
  const short current = static_cast<short>(window->grid->crossing_set + 1);
  // The menu opens with its current item over the box, in rows of 16. With set 2 showing, current
  // is 3, so the second item is one row up: its middle is at popup.top + 1 - 16 + 8, or popup.top
  // - 7.
  const Point pick = GlobalPoint(window->wind, Point{static_cast<short>(popup.top + 1 + (2 - current) * 16 + 8),
                                                     static_cast<short>(popup.left + 12)});
  // The press, the move and the release are queued together with rising times, because the menu
  // follows the mouse within a single call and the test gets no turn in between.
  const UInt32 now = TickCount();
  input->MouseDown(press, 0, now + 1);
  input->MoveMouse(pick, now + 3);
  input->MouseUp(pick, now + 5);
  Drain();
  EXPECT_EQ(window->grid->crossing_set, 1);
  EXPECT_EQ(FactorTableDataBackground(host, view), 1) << "the view shows the window's set at its next idle pass";
  EXPECT_EQ(grid_test::Text(view->grid->top->name), "B");
}

TEST_F(TableViewTest, ATableOfOneSetStaysOnIt) {
  OpenLines(TwoFactors(1, 1));
  GridRec* view = View("T");
  ASSERT_NE(view, nullptr);
  // With one set both directions lead back to set 0.
  ChangeTableDataSet(host, view, 1);
  ChangeTableDataSet(host, view, 0);
  EXPECT_EQ(view->grid->crossing_set, 0);
}

TEST_F(TableViewTest, AViewOfADeletedTemplateAnswersMinusOneAndIgnoresClicks) {
  OpenLines(TwoFactors(2, 2));
  GridRec* view = View("T");
  ASSERT_NE(view, nullptr);
  // A pass that draws comes first, so that the -1 below is due to the deletion and the table has a
  // place on the screen to click in.
  ASSERT_EQ(FactorTableDataBackground(host, view), 1);
  char name[] = "T";
  DeleteEntry(name);
  EXPECT_EQ(FactorTableDataBackground(host, view), -1);
  EventRecord click{};
  click.what = mouseDown;
  // Just inside the start of the table, a spot that would meet a cell if the template were still
  // there.
  click.where = GlobalPoint(host, Point{static_cast<short>(view->graph->v_start + 2),
                                        static_cast<short>(view->graph->h_start + 2)});
  const std::vector<unsigned char> before = view->grid->selected;
  ClickInTableData(host, &click, view);
  EXPECT_EQ(view->grid->selected, before);
  EXPECT_EQ(GetWRefCon(host), kHostValue);
}

// Two clicks on one cell at once are a double click only within one view:
// in a view opened after the first one went, or in another view beside
// it, the second click selects the cell.
TEST_F(TableViewTest, AClickInAnotherViewNeverCompletesADoubleClick) {
  OpenLines(TwoFactors(2, 2));
  const UInt32 now = TickCount();
  // Both clicks get the same time and fall on the same spot, so nothing but the view can keep them
  // from being a double click. Cell 3 is the last of the four, counted from 0 as in the selection.
  auto clickCell3 = [&](GridRec* view) {
    EventRecord click{};
    click.what = mouseDown;
    click.when = now;
    const GridBox cell = GridCellBox(view, 3);
    click.where = GlobalPoint(host, Point{static_cast<short>(cell.top + 2), static_cast<short>(cell.left + 2)});
    ClickInTableData(host, &click, view);
  };
  GridRec* first = View("T");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(FactorTableDataBackground(host, first), 1);
  clickCell3(first);
  ASSERT_EQ(first->grid->selected, (std::vector<unsigned char>{0, 0, 0, 1}));
  std::erase(views, first);
  // This was the record's last holder, so the next view starts with an empty selection. The new
  // view may be given the old one's address, so a remembered pointer alone would not tell the two
  // apart.
  FreeTableData(first);

  GridRec* next = View("T");
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(FactorTableDataBackground(host, next), 1);
  ASSERT_EQ(next->grid->selected, (std::vector<unsigned char>{0, 0, 0, 0}));
  clickCell3(next);
  EXPECT_EQ(next->grid->selected, (std::vector<unsigned char>{0, 0, 0, 1})) << "after the view went";

  GridRec* beside = View("T");
  ASSERT_NE(beside, nullptr);
  ASSERT_EQ(FactorTableDataBackground(host, beside), 1);
  // The views share the table's selection: cleared, so the click shows.
  std::fill(beside->grid->selected.begin(), beside->grid->selected.end(), 0);
  clickCell3(beside);
  EXPECT_EQ(beside->grid->selected, (std::vector<unsigned char>{0, 0, 0, 1})) << "in another view";
}

TEST_F(TableViewTest, AClickSelectsTheCellUnderItAndADuplicateSharesTheData) {
  OpenLines(TwoFactors(2, 2));
  GridRec* view = View("T");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(FactorTableDataBackground(host, view), 1);
  EventRecord click{};
  click.what = mouseDown;
  const GridBox cell = GridCellBox(view, 3);
  click.where = GlobalPoint(host, Point{static_cast<short>(cell.top + 2), static_cast<short>(cell.left + 2)});
  ClickInTableData(host, &click, view);
  EXPECT_EQ(view->grid->selected, (std::vector<unsigned char>{0, 0, 0, 1}));
  EXPECT_EQ(GetWRefCon(host), kHostValue);

  // An unusual scale on the original shows that the duplicate gets a graph of its own at the
  // starting scale of 32, and not a copy of this one.
  view->graph->scale = 77;
  auto* copy = static_cast<GridRec*>(DuplicateTableData(view));
  ASSERT_NE(copy, nullptr);
  views.push_back(copy);
  EXPECT_EQ(copy->grid, view->grid);
  EXPECT_EQ(view->grid->locked, 2);
  EXPECT_NE(copy->graph, view->graph);
  EXPECT_EQ(copy->graph->scale, 32);
  // Null is accepted in place of a view: there is nothing to duplicate, nothing to free, and the
  // idle pass answers 0.
  EXPECT_EQ(DuplicateTableData(nullptr), nullptr);
  FreeTableData(nullptr);
  EXPECT_EQ(FactorTableDataBackground(host, nullptr), 0);
}

}  // namespace
