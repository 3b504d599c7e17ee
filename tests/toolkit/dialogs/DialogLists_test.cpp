// Lists in dialogs: linking and unlinking with their reports, the click
// rules, dragging rows (long lists and scrolling included), arrow keys past
// disabled rows, scrolling the selection into view, sizing, enabling, the
// type-ahead comparison, and the frame, dimming and focus rings drawn.
#include "toolkit/dialogs/DialogLists.h"

#include "DialogsTestSupport.h"
#include "foundations/messages/StringConstants.h"
#include "toolkit/dialogs/ListClicks.h"

namespace {

// Item numbers follow the order of the Add calls in SetUp, counting from 1, so reordering those
// calls means renumbering here.
enum : short { kListsList = 1, kListsSecond = 2, kListsOK = 3 };
constexpr short kListsRow = 16;
// Rect fields run top, left, bottom, right, so the bottom is 20 + 160 = 180. The scrolling, paging
// and drop points below rely on exactly ten rows fitting.
const Rect kListsListBox{20, 20, 20 + 10 * kListsRow, 220};  // ten rows in view
// 80 pixels high, room for five rows, so a list of two or three rows leaves empty space below its
// last row to click in.
const Rect kSecondBox{20, 260, 100, 390};

// Fixture with one dialog holding two user items and a button. Tests call Make to put a list over
// the first item, then drive it by row number through Click or Drag, which turn rows into points
// from the list's current scroll position.
class DialogLists : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    // The base class must run first: it sets up the virtual clock, the screen and the managers
    // that Dialog needs, and starts catching reports.
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(userItem, kListsListBox).Add(userItem, kSecondBox).Add(ctrlItem + btnCtrl, Rect{200, 300, 220, 380}, "OK");
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
  }

  // Each call fills the shared rec anew. A test that calls this in a loop unlinks the old list
  // first, so that item and record are free for the next one; the list itself is disposed of in
  // TearDown. Returns null when the list could not be created.
  ListHandle Make(short rows, bool onlyOne = false) {
    ListHandle l = LinkedList(d, kListsList, &rec, rows);
    if (l && onlyOne) SetListSelectionFlags(l, lOnlyOne);
    return l;
  }

  // The middle of row `row` as it shows now, local.
  Point RowPoint(ListHandle l, short row) {
    // LRect answers for the present scroll position, so a point taken before a scroll no longer
    // names the same row after it.
    Rect r{};
    LRect(&r, Cell{row, 0}, l);
    return Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 20)};
  }

  Cell Click(ListHandle l, short row, EventModifiers mods = 0, Boolean* selected = nullptr) {
    return DoListClick(d, kListsList, RowPoint(l, row), mods, selected);
  }

  // Presses at `from` now, moves along `path` (ticks from now, local
  // point) and releases at the last place `releaseAt` ticks from now.
  void Press(Point from, std::initializer_list<std::pair<UInt32, Point>> path, UInt32 releaseAt) {
    // All times are offsets from this one reading, which keeps the moves and the release in order
    // however the clock advances later.
    const UInt32 t = TickCount();
    input_.MouseDown(Global(from), 0, t);
    Point last = from;
    for (const auto& [at, where] : path) {
      input_.MoveMouse(Global(where), t + at);
      last = where;
    }
    input_.MouseUp(Global(last), t + releaseAt);
    // The press is taken out of the queue here, as an event loop would do before it starts a drag.
    // The moves and the release stay scheduled for the tracking code. A failed assertion leaves
    // only this helper, not the calling test.
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  }

  // Returns the row DragListRow answers. The pointer moves at tick 2 and is released at tick 4, so
  // a drag of this kind is far too short for repeated scrolling.
  short Drag(ListHandle l, short row, Point to) {
    Rect cell{};
    LRect(&cell, Cell{row, 0}, l);
    Press(RowPoint(l, row), {{2, to}}, 4);
    const short target = DragListRow(l, &kListsListBox, Cell{row, 0}, &cell);
    // Drops events left over from this drag, so that a test can drag several times without one
    // release ending the next drag.
    FlushEvents(everyEvent, 0);
    return target;
  }

  DialogPtr d = nullptr;
  ListDialogItemStruct rec{};
};

TEST_F(DialogLists, CreatedListLeavesRoomForItsScrollBar) {
  ListHandle l = Make(3);
  ASSERT_NE(l, nullptr);
  // The item is 200 pixels wide and the scroll bar takes 15 of them: the cells end at 220 - 15 =
  // 205 and are 185 wide.
  EXPECT_EQ((**l).rView, (Rect{kListsListBox.top, kListsListBox.left, kListsListBox.bottom, 205}));
  EXPECT_EQ((**l).cellSize, (Point{kListsRow, 185}));
  EXPECT_NE(GetListVerticalScrollBar(l), nullptr);
  EXPECT_EQ(GetListHorizontalScrollBar(l), nullptr);

  EXPECT_EQ(rec.verify, kListRecordVerify);
  EXPECT_TRUE(rec.moveable && rec.linear && rec.search && !rec.horiz);
  EXPECT_EQ(rec.hilite, 1);
  EXPECT_EQ(rec.hitFlag, 0);
  EXPECT_EQ(rec.CompareProc, nullptr);
  EXPECT_EQ(GetListDialogRecord(l), &rec);
  EXPECT_EQ(UserItemProc(GetDItemCtl(d, kListsList)), DialogListItemProc);
  EXPECT_EQ(GetDialogList(d, kListsList), l);
}

TEST_F(DialogLists, FindsTheVisibleCellUnderAPoint) {
  ListHandle l = Make(30);
  // Rows 5 to 14 are now in view, so row 7 shows third from the top, at 52 to 68. The result must
  // be the row's number in the list, not its place on the screen.
  LScroll(0, 5, l);
  EXPECT_EQ(FindCellClicked(RowPoint(l, 7), l), (Cell{7, 0}));
  EXPECT_EQ(FindCellClicked(Point{static_cast<short>(kListsListBox.top + 4), 210}, l), kNoCellClicked) << "scroll bar";
  EXPECT_EQ(FindCellClicked(Point{static_cast<short>(kListsListBox.top - 2), 40}, l), kNoCellClicked) << "above";
  EXPECT_EQ(FindCellClicked(Point{}, nullptr), kNoCellClicked);
  // Two rows end at 20 + 32 = 52, while the point tested lies at 20 + 48 = 68, inside the item but
  // past the data.
  ListHandle shortList = LinkedList(d, kListsSecond, &rec, 2);
  EXPECT_EQ(FindCellClicked(Point{static_cast<short>(kSecondBox.top + 3 * kListsRow), 300}, shortList), kNoCellClicked)
      << "below the last row";
}

TEST_F(DialogLists, UpdateRedrawsTheListAtOnce) {
  ListHandle l = Make(3);
  // Blackens the whole item first, so that white pixels afterwards can come only from the update.
  PaintRect(&kListsListBox);
  UpdateDialogList(d, kListsList);
  // The update must close any window redraw it opens; a level left open would carry over into
  // later drawing.
  EXPECT_EQ(g_RgnIndex, 0);
  const ScreenImage img = Snapshot();
  Rect row{};
  LRect(&row, Cell{0, 0}, l);
  // Sampled close to the right edge of the cell, clear of the short text at its left.
  EXPECT_EQ(At(img, static_cast<short>(row.right - 3), static_cast<short>(row.top + 3)), 0xFFFFFFu)
      << "the cell is drawn again";
  EXPECT_EQ(At(img, static_cast<short>(kListsListBox.left + 3), static_cast<short>(kListsListBox.bottom - 3)), 0xFFFFFFu)
      << "below the rows is erased";
}

TEST_F(DialogLists, ClickRules) {
  struct Case {
    const char* what;
    bool onlyOne;
    std::initializer_list<short> before;
    short row;
    EventModifiers mods;
    Cell result;
    std::vector<short> after;
  };
  const Case cases[] = {
      {"below the last row of a single-selection list", true, {2}, 7, 0, kNoCellClicked, {}},
      {"below the last row with Shift", false, {2}, 7, shiftKey, kNoCellClicked, {2, 3, 4}},
      {"a plain click selects one", false, {1, 3}, 2, 0, Cell{2, 0}, {2}},
      {"Command adds one", false, {1}, 3, cmdKey, Cell{3, 0}, {1, 3}},
      {"Command on a selected row deselects it", false, {1, 3}, 3, cmdKey, kNoCellClicked, {1}},
      {"a selected row stays as it is", false, {1, 3}, 3, 0, Cell{3, 0}, {1, 3}},
  };
  // Every case gets a new list with its own selection flags, and the link is removed at the end so
  // that the next round can use the same item.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListHandle l = Make(5, c.onlyOne);
    SelectRows(l, c.before);
    // There is no cell 7 in a list of five rows to ask LRect about, so the point is worked out: 20
    // + 7 * 16 + 4 = 136, below the rows but still inside the item.
    Point at = c.row < 5 ? RowPoint(l, c.row) : Point{static_cast<short>(kListsListBox.top + c.row * kListsRow + 4), 40};
    EXPECT_EQ(DoListClick(d, kListsList, at, c.mods, nullptr), c.result);
    EXPECT_EQ(SelectedRows(l), c.after);
    RemoveListLink(l);
  }
}

// The range runs from the clicked row back to the closest selected row before it, and looks after
// it only when there is none. With 0 and 9 selected, a click on 4 fills 0 to 4 and leaves 9
// selected on its own.
TEST_F(DialogLists, ShiftClickExtendsToTheNearestSelectedRow) {
  const struct {
    std::initializer_list<short> before;
    short row;
    std::vector<short> after;
  } cases[] = {
      {{2}, 7, {2, 3, 4, 5, 6, 7}},
      {{}, 7, {7}},
      {{6}, 1, {1, 2, 3, 4, 5, 6}},  // none before: towards the end
      {{0, 9}, 4, {0, 1, 2, 3, 4, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ListHandle l = Make(10);
    SelectRows(l, c.before);
    EXPECT_EQ(Click(l, c.row, shiftKey), (Cell{c.row, 0}));
    EXPECT_EQ(SelectedRows(l), c.after);
    RemoveListLink(l);
  }
}

TEST_F(DialogLists, DisabledRowsCannotBeSelected) {
  ListHandle l = Make(10);
  SelectRows(l, {2});
  EnableListItem(0, 4, l);
  EXPECT_TRUE(IsListCellDisabled(l, Cell{4, 0}));
  // The answer is a value of its own, distinct from the one for a click that hits no cell, so a
  // caller can tell the two apart.
  EXPECT_EQ(Click(l, 4), kDisabledCellClicked);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{})) << "the single click still deselected the rest";
  // Shift passes over it.
  SelectRows(l, {2});
  Click(l, 6, shiftKey);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{2, 3, 5, 6}));

  // The flag reports the row's state before the click. Row 3 was selected by the Shift-click
  // above, hence true.
  Boolean selected = false;
  EXPECT_EQ(Click(l, 3, 0, &selected), (Cell{3, 0}));
  EXPECT_TRUE(selected) << "it was selected already";
}

TEST_F(DialogLists, EnablingEmptiesOrOverwritesTheDisabledSet) {
  ListHandle l = Make(10);
  // Row 3 enters the set twice. Enabling it once must remove both entries, or the row would stay
  // disabled.
  EnableListItem(0, 3, l);
  EnableListItem(0, 3, l);  // no duplicate check
  EnableListItem(0, 5, l);
  EnableListCell(0, Cell{7, 0}, l);
  EnableListItem(1, 3, l);
  EXPECT_FALSE(IsListCellDisabled(l, Cell{3, 0})) << "every entry equal to it goes";
  EXPECT_TRUE(IsListCellDisabled(l, Cell{5, 0}));
  EXPECT_TRUE(IsListCellDisabled(l, Cell{7, 0}));
  // A negative row number empties the whole set, even though the first argument here asks for
  // disabling. Other tests use this to start afresh.
  EnableListItem(0, -1, l);  // whatever `enable` says
  for (short r : {3, 5, 7}) EXPECT_FALSE(IsListCellDisabled(l, Cell{r, 0})) << r;

  // A horizontal list counts columns.
  rec.horiz = 1;
  // The same index 2 now stands for column 2 of row 0. The direction is read from the record at
  // the time of the call, so changing it affects a list already linked.
  EnableListItem(0, 2, l);
  EXPECT_TRUE(IsListCellDisabled(l, Cell{0, 2}));
  EXPECT_FALSE(IsListCellDisabled(l, Cell{2, 0}));
}

TEST_F(DialogLists, DraggingARowReportsWhereItWasDropped) {
  ListHandle l = Make(10);
  const short above = static_cast<short>(kListsListBox.top - 5);
  EXPECT_EQ(Drag(l, 2, Point{above, 40}), 0);
  EXPECT_EQ(rec.itemMoved, 2);
  EXPECT_EQ(rec.toBefore, 0);
  EXPECT_EQ(rec.hitFlag, kListHitMoved);

  rec.hitFlag = 0;
  // Values no drag could report, so the checks after dropping the row on itself show that neither
  // field was written.
  rec.itemMoved = rec.toBefore = -5;
  EXPECT_EQ(Drag(l, 2, RowPoint(l, 2)), 2);
  EXPECT_EQ(rec.hitFlag, 0) << "dropped on itself";
  EXPECT_EQ(rec.itemMoved, -5);

  EXPECT_EQ(Drag(l, 2, RowPoint(l, 6)), 6);
  EXPECT_EQ(rec.toBefore, 6);
  rec.hitFlag = kListHitOpened;
  // Column 215 lies in the scroll bar strip, between 205 and 220. A drop there has no target row,
  // so the answer is the row count, 10, which means after the last row.
  EXPECT_EQ(Drag(l, 2, Point{static_cast<short>(kListsListBox.top + 4), 215}), 10) << "beside the cells: the row count";
  EXPECT_EQ(rec.hitFlag, kListHitOpened + kListHitMoved) << "raised, not set";
}

TEST_F(DialogLists, DraggingInALongListKeepsWholeRowNumbers) {
  // 200 rows of 2 pixels all show, so row 150 can be dropped on row 10.
  ItemList items;
  // 410 pixels high, enough for 200 rows of 2 pixels without scrolling, in a dialog made taller
  // than usual to hold it.
  items.Add(userItem, Rect{10, 20, 420, 220});
  DialogPtr tall = Dialog(items, 450);
  ASSERT_NE(tall, nullptr);
  ListDialogItemStruct longRec{};
  ListHandle l = LinkedList(tall, 1, &longRec, 200, 2);
  ASSERT_NE(l, nullptr);
  Rect box{}, cell{};
  GetDItemRect(tall, 1, &box);
  LRect(&cell, Cell{150, 0}, l);
  // Row 150 begins at 10 + 300 = 310 and the release is at 10 + 20 + 1 = 31, within row 10. A row
  // number above 127 would come back changed if it passed through a signed byte.
  Press(Point{static_cast<short>(cell.top + 1), 40}, {{2, Point{static_cast<short>(box.top + 10 * 2 + 1), 40}}}, 4);
  EXPECT_EQ(DragListRow(l, &box, Cell{150, 0}, &cell), 10);
  EXPECT_EQ(longRec.itemMoved, 150);
  EXPECT_EQ(longRec.toBefore, 10);
}

TEST_F(DialogLists, ADraggedRowScrollsAtMostOnceASecond) {
  ListHandle l = Make(40);
  Rect cell{};
  LRect(&cell, Cell{2, 0}, l);
  const Point below{static_cast<short>(kListsListBox.bottom + 10), 40};
  // Below the item from tick 1 to 130, moving every ten ticks.
  std::vector<std::pair<UInt32, Point>> path;
  for (UInt32 t = 1; t <= 121; t += 10) path.push_back({t, Point{static_cast<short>(below.v + (t & 1)), 40}});
  const UInt32 start = TickCount();
  input_.MouseDown(Global(RowPoint(l, 2)), 0, start);
  for (const auto& [at, where] : path) input_.MoveMouse(Global(where), start + at);
  input_.MouseUp(Global(path.back().second), start + 130);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_EQ(DragListRow(l, &kListsListBox, Cell{2, 0}, &cell), 40) << "dropped below the last row";
  // A second is 60 ticks. The first step comes as soon as the pointer is below the item, and a
  // fourth would fall at tick 181, after the release at 130, so the top row goes from 0 to 3.
  EXPECT_EQ(TopLeftCell(l), (Cell{3, 0})) << "steps at ticks 1, 61 and 121";
}

TEST_F(DialogLists, ArrowsStepPastDisabledRows) {
  ListHandle l = Make(10);
  // With rows 4 and 5 disabled, Down from 3 has to land on 6 and Up from 6 on 3. At either end of
  // the list the selection stays where it is.
  EnableListItem(0, 4, l);
  EnableListItem(0, 5, l);
  const struct {
    const char* what;
    std::initializer_list<short> before;
    short key;
    EventModifiers mods;
    std::vector<short> after;
  } cases[] = {
      {"Down from 3 over the disabled rows", {3}, 31, 0, {6}},
      {"Down on the last row", {9}, 31, 0, {9}},
      {"Up on the first row", {0}, 30, 0, {0}},
      {"Up over the disabled rows", {6}, 30, 0, {3}},
      {"Shift-Down grows", {1}, 31, shiftKey, {1, 2}},
      {"Shift-Down past the selected rows", {1, 2}, 31, shiftKey, {1, 2, 3}},
      {"Down from the first of several", {1, 7}, 31, 0, {2}},
      {"Right acts as Down in a linear list", {2}, 29, 0, {3}},
      {"another key moves nothing", {2}, 'a', 0, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectRows(l, c.before);
    (**l).lastClick = Cell{1, 0};
    DoListArrow(d, kListsList, c.key, c.mods);
    EXPECT_EQ(SelectedRows(l), c.after);
  }
  // Without a selection the first selectable row is taken.
  EnableListItem(0, 0, l);
  // Rows 0, 4 and 5 are disabled by now, so the first selectable row is 1. The key is Up, which
  // shows that the direction does not matter here.
  SelectRows(l, {});
  DoListArrow(d, kListsList, 30, 0);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{1}));
  // The loop planted row 1 as the last click before each key; after arrow keys it must name no
  // cell.
  EXPECT_EQ((**l).lastClick, kNoCellClicked);
}

// A negated key code does not step: it keeps the selection if that row is selectable and otherwise
// looks for the nearest enabled row, first in the key's direction and then in the other. With 0, 1
// and 2 disabled and 1 selected, nothing is free above, so the search turns down and stops at 3.
TEST_F(DialogLists, ANegatedArrowKeepsASelectableRow) {
  ListHandle l = Make(10);
  const struct {
    const char* what;
    std::initializer_list<short> disabled;
    short selected;
    short key;
    std::vector<short> after;
  } cases[] = {
      {"a selectable row stays", {}, 5, -30, {5}},
      {"a disabled row moves up to the nearest", {5, 4}, 5, -30, {3}},
      {"or down when none is up", {0, 1, 2}, 1, -30, {3}},
      {"a negated Down looks down first", {5}, 5, -31, {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one list, so the rows disabled by the case before must be cleared first.
    EnableListItem(1, -1, l);
    for (short r : c.disabled) EnableListItem(0, r, l);
    // Selects through the List Manager directly, which knows nothing of disabled rows; a click
    // could not produce this starting state.
    SelectRows(l, {c.selected});
    DoListArrow(d, kListsList, c.key, 0);
    EXPECT_EQ(SelectedRows(l), c.after);
  }
}

// With ten rows in view, centring row 40 puts row 40 - 5 = 35 on top. Just inside the bottom gives
// 40 - 9 = 31, and just inside the top gives 40 itself.
TEST_F(DialogLists, AutoScrollBringsTheSelectionIntoView) {
  ListHandle l = Make(100);
  const struct {
    short top, selected, justInside, newTop;
  } cases[] = {
      {0, 40, 0, 35},   // to the middle
      {0, 40, 1, 31},   // just inside the bottom
      {50, 40, 0, 35},
      {50, 40, 1, 40},  // just inside the top
      {30, 35, 0, 30},  // in view: no scroll
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << " " << c.selected << " " << c.justInside);
    // LScroll moves by a distance, not to a row, so the current top row is subtracted.
    LScroll(0, static_cast<short>(c.top - TopLeftCell(l).v), l);
    ASSERT_EQ(TopLeftCell(l).v, c.top);
    SelectRows(l, {c.selected});
    ListAutoScroll(l, c.justInside);
    EXPECT_EQ(TopLeftCell(l).v, c.newTop);
  }
  SelectRows(l, {});
  ListAutoScroll(l, 0);
  EXPECT_EQ(TopLeftCell(l).v, 30) << "nothing happens without a selection";
}

TEST_F(DialogLists, SizingAndSelectingTheNewRow) {
  ListHandle l = Make(5);
  SelectRows(l, {1});
  SetListSizeAndSelectNew(l, 5, 1);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{1})) << "the same size leaves the selection";
  SetListSizeAndSelectNew(l, 30, 1);
  EXPECT_EQ((**l).dataBounds.bottom, 30);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{29}));
  // Centring row 29 would ask for top row 24, but 30 rows with ten in view allow 20 at most.
  EXPECT_EQ(TopLeftCell(l).v, 20) << "scrolled to the middle, pinned to the end";
  SetListSize(l, 3, 2);
  EXPECT_EQ((**l).dataBounds, (Rect{0, 0, 3, 2}));

  EXPECT_EQ(GetDialogListSelect(d, kListsList), -1);
  LSetSelect(true, Cell{2, 1}, l);
  LSetSelect(true, Cell{1, 0}, l);
  // The answer is the row of the first selected cell in reading order: row 1 comes before row 2,
  // though it was selected later. The count takes in cells of both columns.
  EXPECT_EQ(GetDialogListSelect(d, kListsList), 1);
  EXPECT_EQ(CountDialogListSelect(d, kListsList), 2);
  EXPECT_EQ(GetDialogListSelect(d, kListsOK), -1) << "no list there";
  EXPECT_EQ(CountDialogListSelect(d, kListsOK), 0);
  DeselectExceptThisCell(Cell{2, 1}, l);
  EXPECT_EQ(CountDialogListSelect(d, kListsList), 1);
  // The cell named is spared, not selected. Cell 0,0 was unselected and stays so, while the last
  // selected cell is cleared, which leaves none.
  DeselectExceptThisCell(Cell{0, 0}, l);
  EXPECT_EQ(CountDialogListSelect(d, kListsList), 0) << "its own state does not change";
}

TEST_F(DialogLists, StandardCompareMatchesTheStartWithoutCase) {
  const struct {
    const char* cell;
    const char* typed;
    bool match;
  } cases[] = {{"Apple", "ap", true},   {"apple", "AP", true}, {"Apple", "pl", false},
               {"Ap", "apple", false},  {"x", "", true},       {"\x8a" "b", "\x80" "b", false},
               {"\x8a" "b", "\x8a" "B", true}};
  // A match means the typed text is a prefix of the cell: a cell shorter than it fails, and empty
  // text matches everything. Case is ignored for the plain letters tried, but bytes 0x8a and 0x80
  // count as different.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell << "/" << c.typed);
    std::string a = c.cell, b = c.typed;
    EXPECT_EQ(StandardListCompare(a.data(), b.data(), static_cast<int16_t>(a.size()), static_cast<int16_t>(b.size())) == 0,
              c.match);
  }
}

TEST_F(DialogLists, UnlinkingReportsWhatIsMissing) {
  ListHandle l = Make(3);
  RemoveListLink(l);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(GetActiveItemRecord(d), nullptr) << "the last list took the record";
  // The link is already gone, so a second removal must report the mistake instead of passing
  // silently.
  RemoveListLink(l);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].text, "Unable to unlink missing list.");
  EXPECT_EQ(reports()[0].header, GlobalString(sc_PROGRAM_ERROR));
  EXPECT_EQ(reports()[0].icon, 11);

  // A link whose dialog lost its record.
  LinkListInDialog(d, kListsList, l);
  // Takes the record away behind the link's back, leaving a list that is still linked in a dialog
  // without focus data.
  RemoveActiveItemRecord(d);
  RemoveListLink(l);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1].text, "Unable find dialog record in unlinking list.");

  // Before any list was ever linked nothing is said.
  ZYMList saved = dialogLists;
  dialogLists = nullptr;
  RemoveListLink(l);
  // The registry is shared by the whole program, and TearDown looks lists up in it, so it has to
  // be put back before the test ends.
  dialogLists = saved;
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(DialogLists, UnlinkingTheActiveListMovesTheFocusOn) {
  // Both lists are linked at the same time, so the second needs a record of its own; sharing rec
  // would overwrite the first list's settings.
  ListDialogItemStruct second{};
  ListHandle a = Make(3);
  ListHandle b = LinkedList(d, kListsSecond, &second, 3);
  SetActiveInDialog(d, kListsList);
  RemoveListLink(a);
  EXPECT_EQ(GetActiveInDialog(d), kListsSecond);
  RemoveListLink(b);
  EXPECT_EQ(GetActiveItemRecord(d), nullptr);
}

TEST_F(DialogLists, FocusOnlyItemsTakeTheFocusButNoClicks) {
  // The handle is just 8 cleared bytes, too small for a list record, so the list calls below must
  // recognise it before reading any list fields.
  ListHandle h = FocusOnly(d, kListsSecond);
  EXPECT_TRUE(IsFocusOnlyHandle(h));
  EXPECT_EQ(GetDialogList(d, kListsSecond), nullptr);
  EXPECT_NE(FindItemLink(d, kListsSecond), nullptr);
  // Starts as true to show that the click clears it even when there is no list to ask.
  Boolean selected = true;
  EXPECT_EQ(DoListClick(d, kListsSecond, Point{40, 300}, 0, &selected), kNoCellClicked);
  EXPECT_FALSE(selected);
  EXPECT_EQ(GetDialogListSelect(d, kListsSecond), -1);
  EnableListItem(0, 1, h);  // no cells: nothing to disable
  EXPECT_FALSE(IsListCellDisabled(h, Cell{1, 0}));
  EXPECT_TRUE(IsFocusableItem(d, kListsSecond));
}

// The focus ring lies 3 pixels outside the frame, the frame 1 outside the item.
class ListDrawing : public DialogLists {
 protected:
  // The frame is 1 pixel outside the item and the ring 3 beyond that, so the ring is found at left
  // - 4. Sampling halfway down keeps away from the corners.
  static uint32_t RingPixel(const ScreenImage& img, const Rect& box) {
    return At(img, static_cast<short>(box.left - 4), static_cast<short>((box.top + box.bottom) / 2));
  }
  static uint32_t FramePixel(const ScreenImage& img, const Rect& box) {
    return At(img, static_cast<short>(box.left - 1), static_cast<short>((box.top + box.bottom) / 2));
  }
  static constexpr uint32_t kGrey = 0x808080;
  static constexpr uint32_t kWhite = 0xFFFFFF;
};

TEST_F(ListDrawing, OneListDrawsNoRingASecondBringsThem) {
  ListHandle a = Make(3);
  SetActiveInDialog(d, kListsList);
  // This flag holds while the dialog has a single focusable item and is what the missing ring goes
  // with; linking the second list below clears it.
  EXPECT_EQ(GetActiveItemRecord(d)->onlyOne, 1);
  DrawDialog(d);
  ScreenImage img = Snapshot();
  EXPECT_EQ(FramePixel(img, kListsListBox), kGrey) << "the list's frame";
  EXPECT_EQ(RingPixel(img, kListsListBox), kWhite) << "the only focusable item has no ring";

  ListDialogItemStruct second{};
  LinkedList(d, kListsSecond, &second, 3);
  EXPECT_EQ(GetActiveItemRecord(d)->onlyOne, 0);
  DrawDialog(d);
  img = Snapshot();
  EXPECT_EQ(RingPixel(img, kListsListBox), kGrey) << "the active list's ring";
  EXPECT_EQ(RingPixel(img, kSecondBox), kWhite);

  // The ring follows the focus.
  SetActiveInDialog(d, kListsSecond);
  // No DrawDialog comes before this snapshot: changing the focus has to erase the old ring and
  // draw the new one by itself.
  img = Snapshot();
  EXPECT_EQ(RingPixel(img, kListsListBox), kWhite);
  EXPECT_EQ(RingPixel(img, kSecondBox), kGrey);

  // No ring on a list that asks for none, nor in an inactive dialog.
  second.hilite = 0;
  DialogListItemProc(d, -kListsSecond);
  EXPECT_EQ(RingPixel(Snapshot(), kSecondBox), kWhite);
  second.hilite = 1;
  ActivateDialog(d, 0);
  EXPECT_EQ(RingPixel(Snapshot(), kSecondBox), kWhite);
  ActivateDialog(d, 1);
  EXPECT_EQ(RingPixel(Snapshot(), kSecondBox), kGrey);
  (void)a;
}

TEST_F(ListDrawing, ADisabledListIsDimmed) {
  ListHandle l = Make(3);
  // Ten wide letters give the row plenty of black pixels, so a drop in their number is easy to
  // measure.
  LSetCell("WWWWWWWWWW", 10, Cell{0, 0}, l);
  DrawDialog(d);
  Rect row{};
  LRect(&row, Cell{0, 0}, l);
  auto black = [&](const ScreenImage& img) {
    int n = 0;
    for (short v = row.top; v < row.bottom; ++v)
      for (short h = row.left; h < row.right; ++h) n += At(img, h, v) == 0;
    return n;
  };
  const int plain = black(Snapshot());
  // Without any black text at the start, the comparisons below would prove nothing.
  ASSERT_GT(plain, 0);
  const VelmarEnvType saved = VelmarEnv;
  for (bool trueGrey : {true, false}) {
    SCOPED_TRACE(trueGrey);
    // The system version decides how dimming is drawn. From 0x0700 the text turns grey and no
    // black pixel may remain; with 0x0600 it is enough that there are fewer.
    VelmarEnv.theWorld.systemVersion = trueGrey ? 0x0700 : 0x0600;
    EnableDialogItem(d, kListsList, 0);
    const int dimmed = black(Snapshot());
    EXPECT_LT(dimmed, plain);
    if (trueGrey) {
      EXPECT_EQ(dimmed, 0);
    }
    // Dimming must leave the port's foreground colour black again, or whatever is drawn next would
    // come out tinted.
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore, (RGBColor{0, 0, 0}));
    EnableDialogItem(d, kListsList, 1);
    // The count must match exactly, so nothing of the dimming may linger. It also gives the second
    // round the same starting picture.
    EXPECT_EQ(black(Snapshot()), plain) << "enabling takes the dimming away";
  }
  // The environment is program-wide, and later tests would otherwise run with the altered system
  // version.
  VelmarEnv = saved;
}

}  // namespace
