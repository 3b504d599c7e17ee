// The graphic layout window: opening on the current experiment, its
// coordinates and line ends, what its drawing skips, the trash icon and
// the experiment followed at idle time, Clean Up from the Build menu,
// scrolling to the selection and the palette's docking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tree/LayoutFixture.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/resources/Resources.h"
#include "platform/screen/GoldenImage.h"
#include "platform/sound/channels/SoundManager.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Opens the layout and palette windows for the tests below and closes whichever are still open at
// the end. The two dialog globals tell what is open, and both are null when there is nothing to
// close.
class LayoutWindowTest : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    InitDialogs(nullptr);
  }
  void TearDown() override {
    // The windows go before the base class takes down what they were opened on. A test may have
    // closed the layout itself, as the first one does, so each global is checked.
    if (graphic) CloseGraphicLayoutWindow(GetDialogWindow(graphic));
    if (paletteWindow) CloseToolPalette(GetDialogWindow(paletteWindow));
    LayoutTest::TearDown();
  }
  void OpenExperiment() {
    // E owns both groups and G1 owns T. With the trash that makes five layout items, the number
    // several tests below count on.
    OpenLines({"E::", "\tGroups: G1 G2", "G1::", "\tTrialTypes: T", "G2:: 1", "T:: 1"});
    Mark("E", "Experiment");
    Mark("G1", "Group", {"E"});
    Mark("G2", "Group", {"E"});
    Mark("T", "TrialType", {"G1"});
    OpenGraphicLayout();
    // A failing assert here leaves only this helper, not the test that called it.
    ASSERT_NE(graphic, nullptr) << "dialog 731 is in the application's resources";
  }
  // A pixel of the window's content, in window coordinates.
  static uint32_t Pixel(short h, short v) {
    const ScreenImage image = WindowImage(GetDialogWindow(graphic));
    return image.pixels[static_cast<size_t>(v) * image.width + h] & 0xFFFFFF;
  }
};

TEST_F(LayoutWindowTest, OpensOnTheExperimentAndClosesWhenItGoes) {
  OpenExperiment();
  Str255 title;
  GetWTitle(GetDialogWindow(graphic), title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "E");
  EXPECT_EQ(layout->count(), 5);
  EXPECT_EQ(LayoutGrowLimits().left, 60) << "no narrower than 60";
  EXPECT_EQ(LayoutGrowLimits().top, 40) << "no lower than 40";
  // The picture is saved for looking at; no test compares it with another.
  SaveImage(WindowImage(GetDialogWindow(graphic)), std::string(MENTOVA_BUILD_DIR) + "/layout-window.png");
  // With no current experiment the idle pass closes the window and clears both globals. TearDown
  // then finds nothing left to close.
  CurrentInChange = 0;
  GraphicLayoutBackground(GetDialogWindow(graphic));
  EXPECT_EQ(graphic, nullptr) << "no current experiment, no window";
  EXPECT_EQ(layout, nullptr);
}

TEST_F(LayoutWindowTest, LinesRunDownToOwnedObjectsAndSidewaysToFactors) {
  OpenExperiment();
  // The items are built by hand and never join the layout. Point takes the vertical value first,
  // so child lies 40 below owner and factor 70 to its right.
  LayoutItem owner{}, child{}, factor{};
  owner.width = 50;
  owner.position = Point{40, 100};
  child.position = Point{80, 100};
  factor.position = Point{40, 170};
  factor.rec = &objProcRecs[2];  // the factor kind
  const short x = XPos(&owner), y = YPos(&owner);
  struct Case {
    LayoutItem* linked;
    short vert;
    short x1, y1, x2, y2;
  };
  // Icons are 16 pixels square. A line to an owned object leaves the middle of the owner's lower
  // edge and meets the middle of the child's upper edge. A line to a factor leaves the owner's
  // right end, 50 pixels along, at half the icon's height.
  const Case cases[] = {
      {&child, 0, static_cast<short>(x + 8), static_cast<short>(y + 16), static_cast<short>(XPos(&child) + 8), YPos(&child)},
      {&factor, 0, static_cast<short>(x + 50), static_cast<short>(y + 8), XPos(&factor), static_cast<short>(y + 8)},
  };
  for (const Case& c : cases) {
    options.displayVert = c.vert;
    short x1, y1, x2, y2;
    GetLineEndPoints(x, y, owner.width, c.linked, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<short>{x1, y1, x2, y2}), (std::vector<short>{c.x1, c.y1, c.x2, c.y2}));
  }
}

TEST_F(LayoutWindowTest, ItemsJustAboveTheAreaStillDraw) {
  OpenExperiment();
  const Rect area = LayoutArea();
  LayoutItem* g2 = Item("G2");
  ASSERT_NE(g2, nullptr);
  // G2's icon's last 6 rows lie in the area: its black pixels there show.
  layout_v_off = YPos(g2) - (area.top - 10) + layout_v_off;
  // YPos falls as the offset grows, so adding the distance still to go puts the item exactly
  // there. Icon rows 0 to 9 then lie above the area and rows 10 to 15 inside it.
  EXPECT_EQ(YPos(g2), area.top - 10);
  PlotLayoutItems(-2);
  Handle icon = GetResource('ics#', kGroupIcon);
  ASSERT_NE(icon, nullptr);
  const auto* bits = reinterpret_cast<const unsigned char*>(*icon);
  int shown = 0;
  for (short row = 10; row < 16; ++row)
    for (short col = 0; col < 16; ++col) {
      // Each icon row is two bytes with the leftmost pixel in the top bit: row 10, column 9 is bit
      // 0x40 of byte 21. Only set bits are checked, because clear ones say nothing about the
      // drawing.
      if (!(bits[row * 2 + col / 8] & (0x80 >> (col % 8)))) continue;
      ++shown;
      EXPECT_EQ(Pixel(static_cast<short>(XPos(g2) + col), static_cast<short>(area.top - 10 + row)), 0x000000u)
          << row << "," << col;
    }
  EXPECT_GT(shown, 0) << "the icon has black pixels in its last rows";
  // The return value tells whether the icon lies wholly inside the area, not whether something was
  // drawn: the icon cut by the edge has just been drawn and still gives 0.
  EXPECT_EQ(PlotOneIcon(g2, 0), 0) << "not wholly inside";
}

// With the clip widened to the window, what a drawn item puts above the
// area shows: 10 pixels above is drawn, 17 above is skipped outright.
TEST_F(LayoutWindowTest, AnItemSeventeenAboveTheAreaIsNotDrawn) {
  OpenExperiment();
  const Rect area = LayoutArea();
  LayoutItem* g2 = Item("G2");
  ASSERT_NE(g2, nullptr);
  Handle icon = GetResource('ics#', kGroupIcon);
  ASSERT_NE(icon, nullptr);
  const auto* bits = reinterpret_cast<const unsigned char*>(*icon);
  WindowPtr wind = GetDialogWindow(graphic);
  // ClipRect and EraseRect work on the current port, so it has to be the layout window's before
  // the loop.
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(wind)));
  Rect port{};
  GetWindowPortBounds(wind, &port);
  struct Case {
    short above;
    bool drawn;
  };
  for (const Case c : {Case{10, true}, Case{17, false}}) {
    // At 17 above, the icon's last row is two rows above the area's first, so no part of it
    // reaches the area. At 10 above, its last six rows do.
    layout_v_off = YPos(g2) - (area.top - c.above) + layout_v_off;
    ASSERT_EQ(YPos(g2), area.top - c.above);
    ASSERT_GE(YPos(g2), 0) << "the rows above the area are in the window";
    // The clip is opened before each draw. Clipped to the area, both cases would leave the strip
    // above it blank and could not be told apart.
    ClipRect(&port);
    const Rect above{0, 0, area.top, port.right};
    // The strip is wiped each time, or black pixels from the first case would be counted in the
    // second.
    EraseRect(&above);
    PlotOneIcon(g2, 0);
    int black = 0;
    for (short row = 0; row < 16; ++row)
      for (short col = 0; col < 16; ++col) {
        const short v = static_cast<short>(YPos(g2) + row);
        // Only pixels above the area that are set in the icon count, so nothing drawn inside the
        // area can make the check pass.
        if (v >= area.top || !(bits[row * 2 + col / 8] & (0x80 >> (col % 8)))) continue;
        black += Pixel(static_cast<short>(XPos(g2) + col), v) == 0x000000u;
      }
    EXPECT_EQ(black > 0, c.drawn) << c.above << " pixels above";
  }
  ClipRect(&port);
}

TEST_F(LayoutWindowTest, PendingClicksFireAtIdleTimeAfterTheirPause) {
  clock_test::UseVirtualClock();
  OpenExperiment();
  WindowPtr wind = GetDialogWindow(graphic);
  // An Option-click on E selects E and all it owns once the double-click time is over.
  option_click_which = Item("E")->index;
  option_click_time = TickCount();
  // The wait must be longer than the double-click time, not equal to it: at exactly that many
  // ticks a second click could still belong to the first. One tick more lets the selection go
  // ahead.
  clock_test::AdvanceTicks(GetDblTime());
  GraphicLayoutBackground(wind);
  EXPECT_EQ(Item("E")->selected, 0) << "not before the double-click time has passed";
  clock_test::AdvanceTicks(1);
  GraphicLayoutBackground(wind);
  EXPECT_EQ(option_click_which, -1);
  for (const char* name : {"E", "G1", "G2", "T"}) EXPECT_EQ(Item(name)->selected, 1) << name;
  // The trash is a layout item but not owned by E, so selecting all that E owns passes it by.
  EXPECT_EQ(layout->at(trash_item)->selected, 0);
  // A click on a selected name starts its edit after 30 ticks.
  for (LayoutItem& item : layout->items) item.selected = 0;
  Item("G1")->selected = 1;
  // The value -1 stands for a click that is still waiting. The checks below find 1 once the edit
  // has opened and 0 after the wait was called off.
  in_name_edit = -1;
  in_name_click_time = TickCount();
  clock_test::AdvanceTicks(30);
  GraphicLayoutBackground(wind);
  EXPECT_EQ(in_name_edit, -1) << "still pending at 30 ticks";
  clock_test::AdvanceTicks(1);
  GraphicLayoutBackground(wind);
  EXPECT_EQ(in_name_edit, 1);
  EXPECT_EQ(Item("G1")->nameInEdit, 1);
  // The edit is ended before the next part, which sets the same globals for a new pending click.
  EndNameEditting(1);
  // A read before the pause is over cancels a pending edit.
  in_name_edit = -1;
  in_name_click_time = TickCount();
  ReadLayoutInformation(0, 1, 0);
  // As shown above, 31 ticks are enough to open the edit, so its absence here is due to the read
  // and not to too short a wait.
  clock_test::AdvanceTicks(31);
  GraphicLayoutBackground(wind);
  EXPECT_EQ(in_name_edit, 0);
  EXPECT_EQ(Item("G1")->nameInEdit, 0);
  // The clock is shared with the other tests of the program, so the real one is put back.
  clock_test::UseRealClock();
}

TEST_F(LayoutWindowTest, TheTrashIconFollowsTheTrashAtIdleTime) {
  OpenExperiment();
  // Only the low 16 bits are compared, as the icon's number: 178 while the trash is empty and 177
  // while its list holds a name.
  EXPECT_EQ(layout->at(trash_item)->icon & 0xFFFF, 178);
  char name[] = "Trash";
  EntryRef* list = LocateDataEntry(name);
  char g2[] = "G2";
  // The list is changed in the script alone, without a call to the layout, so the new icon can
  // only come from the idle pass that follows.
  AddATok(list, -1, 0, g2);
  GraphicLayoutBackground(GetDialogWindow(graphic));
  EXPECT_EQ(layout->at(trash_item)->icon & 0xFFFF, 177);
  KillATok(list, 0, 0);
  GraphicLayoutBackground(GetDialogWindow(graphic));
  EXPECT_EQ(layout->at(trash_item)->icon & 0xFFFF, 178);
}

TEST_F(LayoutWindowTest, CleanUpIsTheBuildMenusThirdItemWhileActive) {
  OpenExperiment();
  // The first token is the horizontal position, so 900 moves G2 far to the right of where Clean Up
  // will put it.
  Data("G2", "LayoutPos", {"900", "40"});
  GraphicLayoutBackground(GetDialogWindow(graphic));
  EXPECT_EQ(Item("G2")->position.h, 900) << "the stored position read at idle time";
  ActivateGraphicLayout(GetDialogWindow(graphic), 1);
  ASSERT_NE(BuilderMenuItemHandler, nullptr);
  // Activating the window puts its handler behind the Build menu. A result of 1 means that the
  // item was handled.
  EXPECT_EQ(BuilderMenuItemHandler(3), 1);
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Clean Up");
  EXPECT_LT(Item("G2")->position.h, 900);
  ActivateGraphicLayout(GetDialogWindow(graphic), 0);
}

TEST_F(LayoutWindowTest, ScrollingToAnItemLeftOfTheViewStepsBack) {
  OpenExperiment();
  // G2 is placed far out so that the layout is much wider than its area and the scroll bar has
  // enough steps to go back over.
  Data("G2", "LayoutPos", {"3000", "40"});
  GraphicLayoutBackground(GetDialogWindow(graphic));
  ASSERT_GT(GetControlMaximum(hscroll), 5);
  SetControlValue(hscroll, GetControlMaximum(hscroll));
  // Setting the control does not move the layout by itself: this call takes up the new value
  // before the scroll to the selection is tried.
  ReadScrollsAndRedrawLayout();
  Item("G1")->selected = 1;
  GraphicScrollToSelected();
  const Rect area = LayoutArea();
  const SInt32 w = area.right - area.left;
  const SInt32 c = Item("G1")->position.h - layout_h_pmin + 10;
  const short value = GetControlValue(hscroll);
  // One scroll step is a tenth of the area's width. In an area 500 wide, an item with c at 130
  // needs value 2, since 100 <= 130 < 150. A larger value would put its left edge out of view, a
  // smaller one would go back further than needed.
  EXPECT_GE(c, value * w / 10) << "the item's left edge is in view";
  EXPECT_LT(c, (value + 1) * w / 10) << "and the value went back no further than it needed";
}

TEST_F(LayoutWindowTest, DraggingTheDockedPaletteAwayTurnsTheMagnetOff) {
  options.usePalette = 1;
  options.paletteOpen = 1;
  options.paletteMagnet = 1;
  OpenExperiment();
  OpenToolPalette();
  ASSERT_NE(paletteWindow, nullptr) << "dialog 738 is in the application's resources";
  WindowPtr front = GetDialogWindow(graphic);
  // The first call docks the palette and remembers the window it sits beside. The second finds it
  // 200 pixels from that place, takes this as a drag by the user, and lets go of both the window
  // and the magnet.
  UpdatePalettePosition(front);
  EXPECT_EQ(windowNextTo, front);
  Rect palette{};
  GetWindowBounds(GetDialogWindow(paletteWindow), kWindowContentRgn, &palette);
  MoveWindow(GetDialogWindow(paletteWindow), static_cast<short>(palette.left + 200), palette.top, false);
  UpdatePalettePosition(front);
  EXPECT_EQ(options.paletteMagnet, 0);
  EXPECT_EQ(windowNextTo, nullptr);
  pinfo.tools_on = pinfo.objects_on = 1;
  UpdateIconBar(nullptr, 0, 0, 0, 0, 0, nullptr, 0);  // the floating palette's own
  SaveImage(WindowImage(GetDialogWindow(paletteWindow)), std::string(MENTOVA_BUILD_DIR) + "/layout-palette.png");
}

TEST_F(LayoutWindowTest, TheMagnetActsOnlyWhenReleasedOverIt) {
  options.usePalette = 1;
  options.paletteOpen = 0;
  options.paletteMagnet = 0;
  OpenExperiment();
  const Point inside = ItemCentre(graphic, kLayoutMagnetItem);
  const Point outside{static_cast<short>(inside.v + 60), static_cast<short>(inside.h + 200)};
  // No button is held down, so the click is over at once and counts where the mouse stands. The
  // four cases run in order on one state, so each result builds on the one before: the last
  // undocks the palette but leaves it open.
  InputDriver input;
  struct Case {
    Point where;
    bool open;
    short magnet;
  };
  // Off the magnet nothing; on it the palette opens docked, then undocks.
  for (const Case c : {Case{outside, false, 0}, Case{inside, true, 1}, Case{outside, true, 1}, Case{inside, true, 0}}) {
    input.MoveMouse(c.where);
    DoMagnetIconClick(graphic);
    EXPECT_EQ(paletteWindow != nullptr, c.open) << c.where.h;
    EXPECT_EQ(options.paletteMagnet, c.magnet) << c.where.h;
  }
}

TEST_F(LayoutWindowTest, TheYenSignPopsEveryIconUntilAKeyIsPressed) {
  clock_test::UseVirtualClock();
  OpenExperiment();
  auto pops = [] {
    size_t n = 0;
    // Each icon that pops leaves one sound record with command 0, so their number tells how far
    // the animation got.
    for (const auto& r : snd_test::ChannelRecords()) n += r.cmd == 0;
    return n;
  };
  struct Case {
    bool keyFirst;
    size_t pops;
  };
  for (const Case c : {Case{false, 5}, Case{true, 1}}) {
    // Keys left in the queue would stop the animation early, and old sound records would be
    // counted again, so both are emptied for each case.
    FlushEvents(everyEvent, 0);
    snd_test::ClearChannelRecords();
    // The key is already waiting when the animation starts. One icon still pops, which shows that
    // the check for a key comes after a pop and not before the first.
    if (c.keyFirst) PostEvent(keyDown, 'x');
    EXPECT_EQ(GraphicLayoutCommand(static_cast<short>(180), GetDialogWindow(graphic), 0, nullptr), 1);
    EXPECT_EQ(pops(), c.pops) << "four objects and the trash";
  }
  FlushEvents(everyEvent, 0);
  clock_test::UseRealClock();
}

// The blown-up pictures are drawn over the area only while each runs: the
// off-screen copy puts the area back, and only the icons are left erased.
TEST_F(LayoutWindowTest, TheAnimationLeavesTheAreaAsItWasButTheIcons) {
  clock_test::UseVirtualClock();
  OpenExperiment();
  FlushEvents(everyEvent, 0);
  // The layout is drawn in full before the first picture, so that what differs afterwards comes
  // from the animation alone.
  PlotLayoutItems(-2);
  const ScreenImage before = WindowImage(GetDialogWindow(graphic));
  BlowUpIcons();
  const ScreenImage after = WindowImage(GetDialogWindow(graphic));
  const Rect area = LayoutArea();
  std::vector<Rect> icons;
  for (LayoutItem& item : layout->items)
    icons.push_back(
        Rect{YPos(&item), XPos(&item), static_cast<short>(YPos(&item) + 16), static_cast<short>(XPos(&item) + 16)});
  int changed = 0, erased = 0;
  for (short v = area.top; v < area.bottom; ++v)
    for (short h = area.left; h < area.right; ++h) {
      const size_t at = static_cast<size_t>(v) * after.width + h;
      const Point pt{v, h};
      bool inIcon = false;
      for (const Rect& r : icons) inIcon = inIcon || PtInRect(pt, &r);
      // Inside an icon's square each pixel must have turned white. Outside it must match the first
      // picture, whatever it showed there.
      if (inIcon) erased += (after.pixels[at] & 0xFFFFFF) != 0xFFFFFFu;
      else changed += (after.pixels[at] & 0xFFFFFF) != (before.pixels[at] & 0xFFFFFF);
    }
  EXPECT_EQ(changed, 0) << "pixels outside the icons differ after the animation";
  EXPECT_EQ(erased, 0) << "icon pixels left on";
  clock_test::UseRealClock();
}

TEST_F(LayoutWindowTest, TheFactorsBoxReadsAgainAndKeepsTheSelection) {
  OpenLines({"E::", "\tFactors: F", "\tGroups: G", "G:: 1", "F:: 1"});
  Mark("E", "Experiment");
  Mark("G", "Group", {"E"});
  Mark("F", "Factor", {"E"});
  options.showFactors = 0;
  OpenGraphicLayout();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(Item("F"), nullptr);
  // Select All gives every object the same state, so E is deselected again below. With G on and E
  // off, the check can tell a kept selection from one that was cleared or set anew.
  GraphicLayoutEdit(GetDialogWindow(graphic), edit_SelectAll, 0);
  EXPECT_EQ(layout->at(trash_item)->selected, 0) << "Select All leaves the trash out";
  for (const char* name : {"E", "G"}) EXPECT_EQ(Item(name)->selected, 1) << name;
  Item("E")->selected = 0;
  Rect box{};
  GetDItemRect(graphic, kLayoutFactorsBox, &box);
  // Six pixels in from the left falls on the box itself and not on its label.
  Point where{static_cast<short>((box.top + box.bottom) / 2), static_cast<short>(box.left + 6)};
  // LocalToGlobal converts by the current port, so the layout window's port must be set first.
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(graphic))));
  LocalToGlobal(&where);
  InputDriver input;
  input.Click(where);
  EventRecord click{};
  ASSERT_TRUE(WaitNextEvent(mDownMask, &click, 0, nullptr));
  EXPECT_EQ(GraphicLayoutEvent(GetDialogWindow(graphic), &click), 1);
  EXPECT_EQ(options.showFactors, 1);
  ASSERT_NE(Item("F"), nullptr) << "read again with the factors";
  EXPECT_EQ(Item("G")->selected, 1) << "the selection kept";
  EXPECT_EQ(Item("E")->selected, 0);
  // F was not in the layout when the selection was made, so it has to arrive unselected.
  EXPECT_EQ(Item("F")->selected, 0);
}

TEST_F(LayoutWindowTest, PicturesOfTheVerticalDisplayAndTheIconBar) {
  options.displayVert = 1;
  OpenExperiment();
  // The icon bar's record may be missing, so it is checked before its parts are switched on for
  // the picture.
  if (p) p->tools_on = p->objects_on = 1;
  UpdateIconBar(graphic, kLayoutToolBarItem, 0, -1, -1, -1, p, 0);
  PlotLayoutItems(-2);
  EXPECT_GT(Item("G1")->position.v, Item("E")->position.v) << "levels run to the right";
  SaveImage(WindowImage(GetDialogWindow(graphic)), std::string(MENTOVA_BUILD_DIR) + "/layout-window-vertical.png");
}

TEST_F(LayoutWindowTest, NamesSitOnTheirBaselineRightOfTheIcon) {
  OpenExperiment();
  PlotLayoutItems(-2);
  LayoutItem* g2 = Item("G2");
  const short x = XPos(g2), y = YPos(g2);
  const ScreenImage image = WindowImage(GetDialogWindow(graphic));
  // Counts the black pixels in a band of rows, both ends included. It begins 19 pixels in, past
  // the 16-pixel icon and a small gap, so the icon adds nothing, and it ends with the item's
  // width.
  auto inkRows = [&](short top, short bottom) {
    int ink = 0;
    for (short v = top; v <= bottom; v++)
      for (short h = static_cast<short>(x + 19); h < x + g2->width; h++)
        ink += (image.pixels[static_cast<size_t>(v) * image.width + h] & 0xFFFFFF) == 0;
    return ink;
  };
  EXPECT_GT(inkRows(static_cast<short>(y + 3), static_cast<short>(y + 11)), 0) << "the name above its baseline";
  // The baseline is row y + 11. Neither character of the name reaches below it, so the rows from y
  // + 12 to the icon's foot at y + 15 must hold no ink.
  EXPECT_EQ(inkRows(static_cast<short>(y + 12), static_cast<short>(y + 15)), 0) << "\"G2\" has nothing below it";
}

TEST_F(LayoutWindowTest, AToolOtherThanTheArrowBringsItsIconCursor) {
  OpenExperiment();
  ASSERT_NE(p, nullptr);
  p->tools_on = 1;
  // Starting from the arrow, one cycle goes on to the connect tool, and the same call with Shift
  // goes back. The special cursor must come and go with it, since the arrow uses none.
  p->palette_active = 1;
  CyclePaletteActive(graphic, kLayoutToolBarItem, 0, -1, p, 0);
  EXPECT_EQ(p->palette_active, 2) << "the connect tool";
  EXPECT_EQ(p->use_special_cursor, 1);
  EXPECT_NE(p->special_cursor, nullptr) << "made from small icon 191";
  CyclePaletteActive(graphic, kLayoutToolBarItem, 0, -1, p, shiftKey);
  EXPECT_EQ(p->palette_active, 1);
  EXPECT_EQ(p->use_special_cursor, 0) << "the arrow";
  EXPECT_NE(GetClosedScissors(), nullptr);
}

TEST_F(LayoutWindowTest, ARenamedExperimentRetitlesAndZoomsStartAtIcons) {
  OpenExperiment();
  std::string name = "Renamed";
  ChangeEntryName(Ref("E"), name.data());
  // The current experiment is also known by name, so the test changes that copy too. The idle pass
  // then finds the same experiment under its new name and keeps the window open.
  std::strcpy(currentExperimentName, "Renamed");
  GraphicLayoutBackground(GetDialogWindow(graphic));
  ASSERT_NE(graphic, nullptr);
  Str255 title;
  GetWTitle(GetDialogWindow(graphic), title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Renamed");
  Rect box{};
  // The call gives 1 and fills the box with the object's 16-pixel icon square, in the window's own
  // coordinates. Without an object there is no icon to start from, and it gives 0.
  ASSERT_EQ(ZoomFromGraphics(GetDialogWindow(graphic), &box, Ref("G2"), 0), 1);
  LayoutItem* g2 = Item("G2");
  EXPECT_EQ(box, (Rect{YPos(g2), XPos(g2), static_cast<short>(YPos(g2) + 16), static_cast<short>(XPos(g2) + 16)}));
  EXPECT_EQ(ZoomFromGraphics(GetDialogWindow(graphic), &box, nullptr, 0), 0);
}

TEST_F(LayoutWindowTest, ThePalettesIdleStepKeepsTheSelectionSelectableAndHidesUnusedTools) {
  options.usePalette = 1;
  OpenExperiment();
  OpenToolPalette();
  ASSERT_NE(paletteWindow, nullptr);
  WindowPtr w = GetDialogWindow(paletteWindow);
  WindowProcRec* procs = WindowProcs(w);
  ASSERT_NE(procs, nullptr);
  // As the trial-type window sets it: tools and events only.
  pinfo.tools_on = 1;
  pinfo.objects_on = pinfo.factors_on = 0;
  // Icon 8 belongs to a part of the palette that has just been switched off. Left active, it would
  // be a choice the user can no longer see, so the idle step goes back to icon 1.
  pinfo.palette_active = 8;
  procs->NeedTimeProc(w);
  EXPECT_EQ(pinfo.palette_active, 1) << "moved off the block icon to the first tool";
  Rect before{}, after{};
  GetWindowBounds(w, kWindowContentRgn, &before);
  pinfo.tools_on = 0;
  procs->NeedTimeProc(w);
  GetWindowBounds(w, kWindowContentRgn, &after);
  // The palette is put out of sight by moving it down, not by closing it, so paletteWindow stays
  // valid. Its old place is kept as well, for the last check wants exactly the same top again.
  EXPECT_GT(after.top, before.top) << "out of sight while no window uses the tools";
  EXPECT_EQ(palette_is_on, 0);
  pinfo.tools_on = 1;
  procs->NeedTimeProc(w);
  GetWindowBounds(w, kWindowContentRgn, &after);
  EXPECT_EQ(after.top, before.top) << "and back";
}

}  // namespace
