// Lists: a program's own definition with binary cells, clicks and the
// selection rules, double clicks, drags with scrolling, scroll bars, cell
// data through row and column changes, finding, and the standard look.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

// Cells in failure output.
std::ostream& operator<<(std::ostream& os, const Point& c) { return os << "(" << c.v << "," << c.h << ")"; }

namespace {

constexpr int16_t kOriginH = 100;
constexpr int16_t kOriginV = 100;
constexpr int16_t kRowHeight = 16;
constexpr int16_t kCustomDef = 128;

// What the custom definition was asked to do.
struct DefCall {
  int16_t message;
  Cell cell;
  bool selected;
  uint32_t value;  // the cell's binary contents, when drawn
};
std::vector<DefCall> g_calls;

// Cells hold a 4-byte big-endian number, zero bytes included.
void CountingDef(int16_t msg, Boolean sel, Rect* r, Cell c, int32_t offset, int16_t len,
                 ListHandle lh) {
  uint32_t value = 0;
  if (msg == lDrawMsg && len == 4) {
    const auto* p = reinterpret_cast<const unsigned char*>(*(**lh).cells + offset);
    value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  if (msg == lDrawMsg) EraseRect(r);
  g_calls.push_back({msg, c, sel != 0, value});
}

void PutValue(uint32_t v, Cell c, ListHandle lh) {
  unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  LSetCell(b, 4, c, lh);
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    Rect r{kOriginV, kOriginH, 500, 600};
    Str255 title = {4, 'L', 'i', 's', 't'};
    window_ = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    RegisterListDefProc(kCustomDef, CountingDef);
    g_calls.clear();
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    for (ListHandle l : made_) LDispose(l);
    if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
    RegisterListDefProc(kCustomDef, nullptr);
    ResetEventState();
    clock_test::UseRealClock();
  }

  // A one-column list of `rows` rows in a view five rows high (rows 10 to
  // 90, columns 10 to 110), with a vertical scroll bar.
  ListHandle Make(int16_t rows, int16_t proc = kCustomDef, int16_t cols = 1, bool draw = true) {
    Rect view{10, 10, 10 + 5 * kRowHeight, 110};
    ListBounds data{0, 0, 0, cols};
    ListHandle l = LNew(&view, &data, Point{kRowHeight, static_cast<int16_t>(100 / cols)}, proc,
                        window_, draw, false, false, true);
    EXPECT_NE(l, nullptr);
    if (!l) return nullptr;
    made_.push_back(l);
    LAddRow(rows, 0, l);
    return l;
  }

  static Point CellPoint(int16_t row, int16_t col = 0, int16_t colWidth = 100) {
    return Point{static_cast<int16_t>(10 + row * kRowHeight + 4),
                 static_cast<int16_t>(10 + col * colWidth + 4)};
  }
  static Point Global(Point p) {
    return Point{static_cast<int16_t>(p.v + kOriginV), static_cast<int16_t>(p.h + kOriginH)};
  }

  // A press at `from`, moves through `path` two ticks apart and a release
  // `hold` ticks after the last, handed to LClick; answers its result.
  bool Drag(ListHandle l, Point from, std::initializer_list<Point> path, EventModifiers mods = 0,
            UInt32 hold = 2) {
    UInt32 t = TickCount();
    input_.MouseDown(Global(from), mods, t);
    UInt32 step = 0;
    Point last = from;
    for (Point p : path) {
      input_.MoveMouse(Global(p), t + 2 * ++step);
      last = p;
    }
    input_.MouseUp(Global(last), t + 2 * step + hold);
    EventRecord e;
    EXPECT_TRUE(GetNextEvent(mDownMask, &e));
    bool dbl = LClick(from, e.modifiers, l);
    while (GetNextEvent(mUpMask, &e)) {
    }
    return dbl;
  }
  bool Click(ListHandle l, Point at, EventModifiers mods = 0) { return Drag(l, at, {}, mods); }
  // A press released in the same tick: a held scroll arrow repeats once a
  // tick, so this is one step.
  void Tap(ListHandle l, Point at) { Drag(l, at, {}, 0, 0); }
  // Ten rows in view, so every row of a ten-row list can be clicked.
  static void ShowTenRows(ListHandle l) { LSize(100, static_cast<int16_t>(10 * kRowHeight), l); }
  void Pause() { clock_test::AdvanceTicks(GetDblTime() + 1); }

  static std::vector<Cell> Selected(ListHandle l) {
    std::vector<Cell> out;
    Cell c{0, 0};
    while (LGetSelect(true, &c, l)) {
      out.push_back(c);
      if (!LNextCell(true, true, &c, l)) break;
    }
    return out;
  }
  static std::vector<Cell> Rows(std::initializer_list<int> rows) {
    std::vector<Cell> out;
    for (int r : rows) out.push_back(Cell{static_cast<int16_t>(r), 0});
    return out;
  }
  static std::vector<Cell> RowSpan(int a, int b) {
    std::vector<Cell> out;
    for (int r = a; r <= b; ++r) out.push_back(Cell{static_cast<int16_t>(r), 0});
    return out;
  }
  static void SelectOnly(ListHandle l, std::vector<Cell> cells) {
    for (Cell c : Selected(l)) LSetSelect(false, c, l);
    for (Cell c : cells) LSetSelect(true, c, l);
  }

  static bool Black(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kOriginH),
                             static_cast<int16_t>(v + kOriginV));
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }

  WindowPtr window_ = nullptr;
  InputDriver input_;
  std::vector<ListHandle> made_;
};

std::map<int, int> DrawsPerRow() {
  std::map<int, int> n;
  for (const DefCall& c : g_calls)
    if (c.message == lDrawMsg) ++n[c.cell.v];
  return n;
}

}  // namespace

TEST_F(ListTest, CustomDefinitionDrawsEachVisibleCellOnceWithItsBytes) {
  ListHandle l = Make(0, kCustomDef, 1, false);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.front().message, lInitMsg);
  LAddRow(20, 0, l);
  for (int16_t r = 0; r < 20; ++r) PutValue(0x00010000u * r + 0x00FF00u, Cell{r, 0}, l);
  g_calls.clear();
  LSetDrawingMode(true, l);
  EXPECT_TRUE(g_calls.empty());  // turning drawing on draws nothing by itself

  RgnHandle all = NewRgn();
  Rect view = (**l).rView;
  RectRgn(all, &view);
  LUpdate(all, l);
  EXPECT_EQ(DrawsPerRow(), (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  for (const DefCall& c : g_calls) EXPECT_EQ(c.value, 0x00010000u * c.cell.v + 0x00FF00u);

  // A view six and a half rows high shows seven rows, partly.
  LSize(100, static_cast<int16_t>(6 * kRowHeight + kRowHeight / 2), l);
  EXPECT_EQ((**l).visible.bottom, 7);
  g_calls.clear();
  view = (**l).rView;
  RectRgn(all, &view);
  LUpdate(all, l);
  EXPECT_EQ(DrawsPerRow().size(), 7u);

  // After scrolling the update draws the rows now in view, once each.
  LScroll(0, 3, l);
  g_calls.clear();
  LUpdate(all, l);
  std::map<int, int> want;
  for (int r = 3; r < 10; ++r) want[r] = 1;
  EXPECT_EQ(DrawsPerRow(), want);

  // Only the cells the region touches.
  g_calls.clear();
  Rect one{26, 10, 42, 110};  // the second row shown
  RectRgn(all, &one);
  LUpdate(all, l);
  EXPECT_EQ(DrawsPerRow(), (std::map<int, int>{{4, 1}}));
  DisposeRgn(all);

  g_calls.clear();
  made_.clear();
  LDispose(l);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].message, lCloseMsg);
}

TEST_F(ListTest, SecondClickOnTheSameCellSoonIsADoubleClick) {
  ListHandle l = Make(10);
  EXPECT_FALSE(Click(l, CellPoint(2)));
  EXPECT_TRUE(Click(l, CellPoint(2)));
  EXPECT_EQ(LLastClick(l), (Cell{2, 0}));
  Pause();
  EXPECT_FALSE(Click(l, CellPoint(2)));
  EXPECT_FALSE(Click(l, CellPoint(3)));  // soon, but another cell
  EXPECT_EQ(LLastClick(l), (Cell{3, 0}));
  EXPECT_EQ(Selected(l), Rows({3}));
}

TEST_F(ListTest, ShiftClickExtendsFromTheFarCornerOfTheSelection) {
  struct Case {
    const char* what;
    uint8_t flags;
    std::vector<Cell> before;
    int click;
    std::vector<Cell> after;
  } cases[] = {
      {"below one cell", 0, Rows({2}), 7, RowSpan(2, 7)},
      {"nothing selected", 0, {}, 7, Rows({7})},
      {"inside a run: from its far end", 0, RowSpan(2, 7), 4, RowSpan(4, 7)},
      {"inside, nearer the end", 0, RowSpan(2, 7), 6, RowSpan(2, 6)},
      {"beyond a run", 0, RowSpan(2, 7), 9, RowSpan(2, 9)},
      {"above", 0, Rows({5}), 1, RowSpan(1, 5)},
      {"disjoint cells become one run", 0, Rows({1, 4}), 6, RowSpan(1, 6)},
      {"no extending: the cell is added", lNoExtend, Rows({2}), 7, Rows({2, 7})},
      {"only one", lOnlyOne, Rows({2}), 7, Rows({7})},
  };
  ListHandle l = Make(10);
  ShowTenRows(l);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pause();
    SetListSelectionFlags(l, c.flags);
    SelectOnly(l, c.before);
    Click(l, CellPoint(static_cast<int16_t>(c.click)), shiftKey);
    EXPECT_EQ(Selected(l), c.after);
  }

  // In two dimensions the run is the rectangle between the corners.
  Rect view{10, 10, 90, 110};
  ListBounds data{0, 0, 5, 4};
  ListHandle grid = LNew(&view, &data, Point{kRowHeight, 25}, kCustomDef, window_, true, false,
                         false, false);
  ASSERT_NE(grid, nullptr);
  made_.push_back(grid);
  LSetSelect(true, Cell{1, 1}, grid);
  Pause();
  Click(grid, CellPoint(3, 2, 25), shiftKey);
  EXPECT_EQ(Selected(grid), (std::vector<Cell>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
}

TEST_F(ListTest, CommandClickTogglesAndPlainClickSelectsOne) {
  ListHandle l = Make(10);
  ShowTenRows(l);
  Click(l, CellPoint(1));
  Pause();
  Click(l, CellPoint(4), cmdKey);
  EXPECT_EQ(Selected(l), Rows({1, 4}));
  Pause();
  Click(l, CellPoint(1), cmdKey);
  EXPECT_EQ(Selected(l), Rows({4}));
  SetListSelectionFlags(l, lNoDisjoint);
  Pause();
  Click(l, CellPoint(6), cmdKey);
  EXPECT_EQ(Selected(l), Rows({6}));

  // A command-drag gives every cell passed over the first cell's new state.
  SetListSelectionFlags(l, 0);
  SelectOnly(l, RowSpan(0, 4));
  Pause();
  Drag(l, CellPoint(1), {CellPoint(2), CellPoint(3)}, cmdKey);
  EXPECT_EQ(Selected(l), Rows({0, 4}));

  // A plain click below the last cell clears the selection.
  ListHandle shortList = Make(2);
  LSetSelect(true, Cell{1, 0}, shortList);
  Click(shortList, CellPoint(4));
  EXPECT_TRUE(Selected(shortList).empty());
  EXPECT_EQ(LLastClick(shortList), (Cell{-1, -1}));
}

TEST_F(ListTest, DragsFollowOrSpanAndScrollPastTheView) {
  ListHandle l = Make(20);
  Drag(l, CellPoint(1), {CellPoint(2), CellPoint(3)});
  EXPECT_EQ(Selected(l), Rows({3}));  // the selection follows the mouse

  SetListSelectionFlags(l, lExtendDrag);
  Pause();
  Drag(l, CellPoint(3), {CellPoint(2), CellPoint(1)});
  EXPECT_EQ(Selected(l), RowSpan(1, 3));

  // Held below the view, the list scrolls a row a step and the span grows.
  Pause();
  Point below{static_cast<int16_t>(10 + 5 * kRowHeight + 20), 20};
  Drag(l, CellPoint(2), {CellPoint(4), below, below, below});
  EXPECT_GE((**l).visible.top, 2);
  Cell last{static_cast<int16_t>((**l).visible.bottom - 1), 0};
  EXPECT_EQ(Selected(l), RowSpan(2, last.v));
  EXPECT_EQ(GetControlValue((**l).vScroll), (**l).visible.top);
}

TEST_F(ListTest, ScrollBarScrollsAndIsPinnedToTheData) {
  ListHandle l = Make(12);
  ControlHandle bar = (**l).vScroll;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetControlMaximum(bar), 12 - 5);
  EXPECT_EQ((**bar).contrlRect, (Rect{9, 110, 91, 126}));

  Rect r = (**bar).contrlRect;
  Point down{static_cast<int16_t>(r.bottom - 5), static_cast<int16_t>(r.left + 8)};
  Point pageDown{static_cast<int16_t>(r.bottom - 25), static_cast<int16_t>(r.left + 8)};
  Tap(l, down);
  EXPECT_EQ((**l).visible.top, 1);
  EXPECT_EQ(GetControlValue(bar), 1);
  EXPECT_FALSE(Click(l, down));  // held two ticks: two steps, and no cell
  EXPECT_EQ((**l).visible.top, 3);
  LScroll(0, -2, l);
  Tap(l, pageDown);
  EXPECT_EQ((**l).visible.top, 5);
  EXPECT_EQ(LLastClick(l), (Cell{-1, -1}));  // scroll-bar clicks pick no cell

  LScroll(0, 100, l);
  EXPECT_EQ((**l).visible.top, 7);
  EXPECT_EQ((**l).visible.bottom, 12);
  LScroll(0, -100, l);
  EXPECT_EQ((**l).visible.top, 0);

  // Deleting rows pulls the view back; when all rows fit the bar is off.
  LScroll(0, 7, l);
  LDelRow(8, 0, l);
  EXPECT_EQ((**l).visible.top, 0);
  EXPECT_EQ(GetControlMaximum(bar), 0);
  EXPECT_EQ(GetControlHilite(bar), 255);

  // The first selected cell scrolls into view.
  LAddRow(10, 4, l);
  LSetSelect(true, Cell{11, 0}, l);
  LAutoScroll(l);
  EXPECT_EQ((**l).visible.top, 9);
}

TEST_F(ListTest, CellDataFollowsRowsAndColumns) {
  ListHandle l = Make(3);
  LSetCell("zero", 4, Cell{0, 0}, l);
  LSetCell("one", 3, Cell{1, 0}, l);
  LSetCell("two", 3, Cell{2, 0}, l);
  LSetSelect(true, Cell{2, 0}, l);
  auto text = [&](int16_t r, int16_t c = 0) {
    char buf[64];
    int16_t len = sizeof buf;
    LGetCell(buf, &len, Cell{r, c}, l);
    return std::string(buf, static_cast<size_t>(len));
  };

  EXPECT_EQ(LAddRow(2, 1, l), 1);
  EXPECT_EQ(text(0) + "|" + text(1) + "|" + text(2) + "|" + text(3) + "|" + text(4), "zero|||one|two");
  Cell moved{4, 0};
  EXPECT_TRUE(LGetSelect(false, &moved, l));

  LAddToCell("!", 1, Cell{3, 0}, l);
  EXPECT_EQ(text(3), "one!");
  char small[2];
  int16_t len = 2;
  LGetCell(small, &len, Cell{0, 0}, l);
  EXPECT_EQ(len, 2);
  LClrCell(Cell{0, 0}, l);
  EXPECT_EQ(text(0), "");

  LAddColumn(1, 0, l);
  EXPECT_EQ(text(3, 1), "one!");
  EXPECT_EQ(text(3, 0), "");
  LDelColumn(1, 0, l);
  EXPECT_EQ(text(3), "one!");
  LDelRow(2, 1, l);
  EXPECT_EQ(text(1) + "|" + text(2), "one!|two");
  Cell sel{0, 0};
  ASSERT_TRUE(LGetSelect(true, &sel, l));
  EXPECT_EQ(sel, (Cell{2, 0}));

  int32_t offset;
  int16_t cellLen;
  LGetCellDataLocation(&offset, &cellLen, Cell{1, 0}, l);
  EXPECT_EQ(std::string(*(**l).cells + offset, static_cast<size_t>(cellLen)), "one!");
  LGetCellDataLocation(&offset, &cellLen, Cell{9, 0}, l);
  EXPECT_EQ(offset, -1);

  // Bytes from the list's own store survive the store moving, and a
  // change that finds no memory leaves the cell as it was.
  memory_test::SetMoveOnResize(true);
  LGetCellDataLocation(&offset, &cellLen, Cell{2, 0}, l);
  LSetCell(*(**l).cells + offset, cellLen, Cell{0, 0}, l);
  EXPECT_EQ(text(0), "two");
  memory_test::FailNthAllocation(1);
  LSetCell("much longer text", 16, Cell{0, 0}, l);
  memory_test::FailNthAllocation(0);
  EXPECT_EQ(text(0), "two");
  LDelRow(0, 0, l);
  EXPECT_EQ((**l).dataBounds.bottom, 0);
}

TEST_F(ListTest, SearchAndStepping) {
  ListHandle l = Make(4);
  const char* names[] = {"Alpha", "beta", "Gamma", "BETA"};
  for (int16_t r = 0; r < 4; ++r) LSetCell(names[r], static_cast<int16_t>(std::strlen(names[r])), Cell{r, 0}, l);
  Cell c{0, 0};
  ASSERT_TRUE(LSearch("BETA", 4, nullptr, &c, l));
  EXPECT_EQ(c, (Cell{1, 0}));
  c.v = 2;
  ASSERT_TRUE(LSearch("beta", 4, nullptr, &c, l));
  EXPECT_EQ(c, (Cell{3, 0}));
  auto exact = [](Ptr a, Ptr b, int16_t al, int16_t bl) -> int16_t {
    return al == bl && std::memcmp(a, b, static_cast<size_t>(al)) == 0 ? 0 : 1;
  };
  c = Cell{0, 0};
  ASSERT_TRUE(LSearch("BETA", 4, exact, &c, l));
  EXPECT_EQ(c, (Cell{3, 0}));
  c = Cell{0, 0};
  EXPECT_FALSE(LSearch("delta", 5, nullptr, &c, l));

  Cell step{3, 0};
  EXPECT_FALSE(LNextCell(true, true, &step, l));
  step = Cell{0, 0};
  EXPECT_TRUE(LNextCell(false, true, &step, l));
  EXPECT_EQ(step, (Cell{1, 0}));
  EXPECT_FALSE(LNextCell(true, false, &step, l));  // one column: no next along the row
}

TEST_F(ListTest, StandardDefinitionDrawsTextAndSelection) {
  ListHandle l = Make(3, 0);
  LSetCell("Hi", 2, Cell{0, 0}, l);
  LSetCell("x", 1, Cell{1, 0}, l);
  RgnHandle all = NewRgn();
  Rect view = (**l).rView;
  RectRgn(all, &view);
  LUpdate(all, l);
  bool ink = false;
  for (int16_t v = 10; v < 26; ++v)
    for (int16_t h = 10; h < 40; ++h) ink = ink || Black(h, v);
  EXPECT_TRUE(ink);
  EXPECT_FALSE(Black(100, 20));  // the cell's empty right part

  LSetSelect(true, Cell{0, 0}, l);
  EXPECT_TRUE(Black(100, 20));
  LActivate(false, l);
  EXPECT_FALSE(Black(100, 20));
  LUpdate(all, l);
  EXPECT_FALSE(Black(100, 20));
  LActivate(true, l);
  EXPECT_TRUE(Black(100, 20));

  // With lNoNilHilite an empty cell never shows selected.
  SetListSelectionFlags(l, lNoNilHilite);
  LSetSelect(true, Cell{2, 0}, l);
  EXPECT_FALSE(Black(100, 10 + 2 * kRowHeight + 4));
  DisposeRgn(all);
}

TEST_F(ListTest, UnknownDefinitionAndShortMemoryMakeNoList) {
  Rect view{10, 10, 90, 110};
  ListBounds data{0, 0, 3, 1};
  EXPECT_EQ(LNew(&view, &data, Point{0, 0}, 999, window_, true, false, false, true), nullptr);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    memory_test::FailNthAllocation(n);
    ListHandle l = LNew(&view, &data, Point{0, 0}, 0, window_, true, false, false, true);
    memory_test::FailNthAllocation(0);
    if (l) {
      EXPECT_EQ((**l).dataBounds.bottom, 3);
      LDispose(l);
    }
  }
}

TEST_F(ListTest, RecordHoldsAPointerAndTheLastClick) {
  ListHandle l = Make(3);
  // A block shorter than any list record can be told from a list.
  EXPECT_GE(GetHandleSize(reinterpret_cast<Handle>(l)), kListRecordMinBytes);

  // The reference value carries a whole host pointer.
  static int owner = 0;
  SetListRefCon(l, reinterpret_cast<intptr_t>(&owner));
  EXPECT_EQ(reinterpret_cast<int*>(GetListRefCon(l)), &owner);

  SetListSelectionFlags(l, lOnlyOne);
  EXPECT_EQ((**l).selFlags, lOnlyOne);
  const UInt32 before = TickCount();
  Click(l, CellPoint(1));
  EXPECT_EQ((**l).lastClick, (Cell{1, 0}));
  EXPECT_EQ((**l).clikLoc, CellPoint(1));
  EXPECT_GE(static_cast<UInt32>((**l).clikTime), before);
}
