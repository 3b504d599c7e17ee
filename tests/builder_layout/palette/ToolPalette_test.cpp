// The tool palette: its cell layout, the selection's steps, the shared
// floating palette and the windows told of it, drops, the magnet's docking,
// and the register of floating windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/dialogs/DialogsTestSupport.h"
#include "builder_layout/palette/ToolPalette.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Tests the palette's geometry, selection, scrolling and links to windows, then the separate
// register of floating windows. Callbacks handed to the palette and the register log their calls
// in globals (told, drops, notes), which a test resets just before the step it measures. The
// fixture gives each test fresh screens and windows, puts the options back and disposes the
// dialogs listed in `made`. Tests that link a window remove the link themselves before that
// happens.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    saved = options;
    InitPInfo();
  }
  void TearDown() override {
    for (DialogPtr d : made) DisposeDialog(d);
    options = saved;
  }
  // A window with a magnet item 11.
  DialogPtr Window() {
    // The first ten items are there so that the magnet gets number 11; it lies at 220 to 236 from
    // the top.
    ItemList items;
    for (short i = 1; i <= 11; i++) items.Add(userItem, Rect{static_cast<short>(i * 20), 10, static_cast<short>(i * 20 + 16), 26});
    const Rect bounds{50, 50, 300, 300};
    DialogPtr d = NewDialog(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x01W"), true, documentProc,
                            reinterpret_cast<WindowPtr>(-1), false, 0, items.Make());
    made.push_back(d);
    return d;
  }
  OptionRecord saved;
  std::vector<DialogPtr> made;
};

TEST_F(PaletteTest, IconsFormTwoColumnsAndHeadersStartRowsLower) {
  const Rect item{100, 10, 400, 52};
  struct Case {
    short pos;
    Rect cell;  // top, left, bottom, right
  };
  // Headers 13 lower than the cell before them, icons 21 apart across and down.
  const Case cases[] = {
      {1, {115, 12, 135, 32}},  {2, {115, 33, 135, 53}},  {3, {136, 12, 156, 32}},  {4, {136, 33, 156, 53}},
      {6, {170, 12, 190, 32}},  {7, {170, 33, 190, 53}},  {8, {191, 12, 211, 32}},  {13, {233, 33, 253, 53}},
  };
  // Position 4 starts at 136, so the next row would start at 157; the header between them adds 13,
  // which puts position 6 at 170.
  for (const Case& c : cases) {
    Rect cell{};
    ASSERT_TRUE(PaletteCellRect(item, 0, -1, -1, -1, 0, c.pos, &cell)) << c.pos;
    EXPECT_EQ(cell, c.cell) << c.pos;
  }
  Rect scrolled{};
  // A scroll of -21 lifts the cells by one row, here from 115 to 94.
  ASSERT_TRUE(PaletteCellRect(item, 0, -1, -1, -1, -21, 1, &scrolled));
  EXPECT_EQ(scrolled.top, 115 - 21);
  Rect none{};
  // The ranges run from 1 to 4 and then from 15, so position 6 falls in the gap and gets no cell.
  EXPECT_FALSE(PaletteCellRect(item, 1, 4, 15, -1, 0, 6, &none)) << "the trial-type range leaves objects out";
}

TEST_F(PaletteTest, ASelectionNeverRestsOnWhatTheWindowDisables) {
  options.usePalette = 0;
  PaletteInfo tools{};
  tools.tools_on = 1;
  tools.events_on = 1;  // the trial-type window: tools and events only
  tools.palette_active = 3;
  CyclePaletteActive(nullptr, 28, 1, 4, &tools, 0);
  EXPECT_EQ(tools.palette_active, 1) << "from the last tool back to the first";
  // True means the position is barred. With objects_on left at 0 this holds from 5 up to the first
  // event.
  for (short pos = 5; pos < kFirstEventPosition; pos++) EXPECT_TRUE(CheckPaletteActive(pos, &tools)) << pos;
  // Starts on a barred position, outside the range 1 to 4, so the step has to bring the selection
  // back inside.
  tools.palette_active = 8;
  CyclePaletteActive(nullptr, 28, 1, 4, &tools, shiftKey);
  EXPECT_EQ(tools.palette_active, 1) << "Shift starts again at the range's start";
}

// Each change procedure call: the window and the PaletteInfo it was given.
std::vector<std::pair<DialogPtr, PaletteInfo*>> told;
void Told(DialogPtr dial, PaletteInfo* p) { told.emplace_back(dial, p); }
// A pressed band scrolls one step at once and then one per 10 ticks while
// the mouse stays in it; on release the bands show again.
TEST_F(PaletteTest, AHeldScrollBandRepeatsEveryTenTicksWhileInside) {
  options.usePalette = 0;
  // Ticks pass under the test's control, which makes the number of repeats exact.
  clock_test::UseVirtualClock();
  ItemList items;
  items.Add(userItem, Rect{20, 10, 100, 52});
  const Rect bounds{50, 50, 300, 300};
  DialogPtr dial = NewDialog(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x01W"), true, documentProc,
                             reinterpret_cast<WindowPtr>(-1), false, 0, items.Make());
  made.push_back(dial);
  // A copy, so that scrolling here leaves the shared record alone.
  PaletteInfo p = pinfo;
  p.tools_on = p.objects_on = p.factors_on = 1;
  // Has to run before the click: it finds that the icons do not fit the 80 pixels of the item and
  // turns the bands on.
  UpdateIconBar(dial, 1, 0, -1, -1, -1, &p, 0);
  ASSERT_EQ(p.uses_scrolls, 1) << "the icons overflow the item";
  // 5 pixels above the item's bottom edge, inside the lower band; the point at 60 is in the
  // middle, between the bands.
  const Point band = GlobalPoint(dial, Point{95, 30});
  const Point off = GlobalPoint(dial, Point{60, 30});
  struct Case {
    std::vector<std::pair<UInt32, Point>> moves;  // after the press, in ticks
    short scroll;
  };
  const Case cases[] = {
      {{{5, band}, {10, band}, {20, band}, {30, band}, {35, band}}, -4 * 21},  // at once, then at 10, 20, 30
      {{{10, off}, {20, off}, {30, band}}, -2 * 21},                           // none while outside
  };
  for (const Case& c : cases) {
    // Both cases use the same record; without this the second would start from -84.
    p.scroll = 0;
    InputDriver input;
    const UInt32 now = TickCount();
    input.MouseDown(band, 0, now);
    for (const auto& [at, where] : c.moves) input.MoveMouse(where, now + at);
    // Released one tick after the last move, at 36 and 31, so the step due at 40 never comes.
    input.MouseUp(c.moves.back().second, now + c.moves.back().first + 1);
    EventRecord down{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &down, 0, nullptr));
    // Tracks the mouse until it is released, which is why the moves and the release were queued
    // beforehand.
    DoIconBarClick(dial, 1, 0, -1, -1, -1, &p, down.where);
    EXPECT_EQ(p.scroll, c.scroll);
    EXPECT_EQ(p.uses_scrolls, 1) << "the bands show again after the release";
    FlushEvents(everyEvent, 0);
  }
  clock_test::UseRealClock();
}

int drops = 0;
// Called with drop at 0 it just reports its area; a nonzero drop is counted, so `drops` staying 0
// shows that nothing was created.
short Drop(Rect* area, DialogPtr, short icon, short drop) {
  *area = Rect{0, 0, 0, 0};  // holds no point
  if (drop) drops++;
  return drop ? icon : 0;
}

TEST_F(PaletteTest, UsePaletteSharesOneSelectionAndTellsEveryWindow) {
  options.usePalette = 0;
  DialogPtr one = Window(), two = Window();
  PaletteInfo* p1 = LinkMagnetIcon(one, 11, Told, Drop);
  PaletteInfo* p2 = LinkMagnetIcon(two, 11, Told, Drop);
  EXPECT_NE(p1, p2) << "each window its own selection";
  EXPECT_NE(p1, &pinfo);
  // Linking may already have called the procedure, and just the calls made by the toggle are to be
  // counted.
  told.clear();
  // The option is set first; TogglePaletteState then brings the linked windows in line with it.
  options.usePalette = 1;
  TogglePaletteState();
  ASSERT_EQ(told.size(), 2u);
  for (auto& [dial, p] : told) EXPECT_EQ(p, &pinfo) << "every window now shares the palette's";
  told.clear();
  options.usePalette = 0;
  TogglePaletteState();
  ASSERT_EQ(told.size(), 2u);
  // The same two records come back, in the order of linking, so a window's own selection outlives
  // the time spent sharing.
  EXPECT_EQ(told[0].second, p1);
  EXPECT_EQ(told[1].second, p2);
  EXPECT_EQ(paletteWindow, nullptr) << "no floating palette without the option";
  RemoveMagnetLink(one);
  RemoveMagnetLink(two);
}

TEST_F(PaletteTest, ADropOutsideTheAreaCreatesNothing) {
  options.usePalette = 0;
  DialogPtr dial = Window();
  LinkMagnetIcon(dial, 11, Told, Drop);
  PaletteInfo p{};
  p.palette_active = 10;
  drops = 0;
  EXPECT_EQ(DoPaletteDrag(nullptr, &p), 0) << "no link, no drag";
  EXPECT_EQ(DoPaletteDrag(dial, &p), 0) << "released outside the drop area";
  EXPECT_EQ(drops, 0);
  EXPECT_EQ(p.special_cursor_on, 0) << "the icon cursor is taken back";
  RemoveMagnetLink(dial);
}

// The register of floating windows: each told 0 at a suspension, 1 when resumed.
std::vector<std::pair<WindowPtr, short>> notes;
void Note(WindowPtr wind, short resume) { notes.emplace_back(wind, resume); }

TEST_F(PaletteTest, FloatingWindowsAreToldOfSuspensionAndResumption) {
  // Made-up addresses will do, since the register hands them back without looking inside.
  WindowPtr a = reinterpret_cast<WindowPtr>(0x10), b = reinterpret_cast<WindowPtr>(0x20);
  EXPECT_EQ(DoneOpeningGhost(a, Note), 0);
  DoneOpeningGhost(b, Note);
  // A window without a procedure is accepted and passed over: the notes below name a and b alone.
  DoneOpeningGhost(reinterpret_cast<WindowPtr>(0x30), nullptr);
  notes.clear();
  SuspendGhostWindows();
  ResumeGhostWindows();
  EXPECT_EQ(notes, (std::vector<std::pair<WindowPtr, short>>{{a, 0}, {b, 0}, {a, 1}, {b, 1}}));
  CloseGhostWindow(a);
  CloseGhostWindow(b);
  notes.clear();
  SuspendGhostWindows();
  EXPECT_TRUE(notes.empty());
}

TEST_F(PaletteTest, APointOverAFloatingWindowFindsIt) {
  const Rect bounds{100, 100, 200, 160};
  WindowPtr floating = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x05Tools"), true,
                                  floatProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  const Rect docBounds{100, 300, 200, 400};
  // The title is split because a hex escape takes in all hex digits that follow, and the D of
  // "Doc" is one.
  WindowPtr document = NewCWindow(nullptr, &docBounds, reinterpret_cast<const unsigned char*>("\x03" "Doc"), true,
                                  documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(floating, nullptr);
  // Points are given as vertical, then horizontal: 150 is within both windows' height, and 130 or
  // 350 picks the window.
  EXPECT_EQ(PtInGhost(Point{150, 130}), floating);
  EXPECT_EQ(PtInGhost(Point{150, 350}), nullptr) << "a document window is no ghost";
  EXPECT_EQ(PtInGhost(Point{10, 10}), nullptr);
  // These windows are not in `made`, so the test disposes them itself.
  DisposeWindow(document);
  DisposeWindow(floating);
}

}  // namespace
