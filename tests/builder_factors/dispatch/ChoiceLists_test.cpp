// The device, flag, filter and timer lists run through the dialog runner:
// which catalogue a message picks, ticks written at once and in catalogue
// order, names the catalogue lacks, clicks that must change nothing, the
// keys that end the dialogs, and how a row is drawn.
#include "builder_factors/dispatch/ChoiceLists.h"

#include <random>

#include "DispatchTestSupport.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "toolkit/drawing/CheckMarkTracking.h"

namespace {

using namespace dispatch_test;
// Runs the list dialogs for devices and timers through the dialog runner, with the user's steps
// queued beforehand and played while each dialog is up. A click on a row changes the script's
// attribute at once, so the tests look at the attribute between steps as well as after the dialog
// ends, and cancelling must bring the old text back. The lists behind the dialogs are also built
// directly, to compare names, ticks and icons without a window. Drawing is judged from pixels read
// off the screen at offsets from a row's cell. Both dialogs use the same item numbers for OK and
// the list.
enum : short { kOK = 1, kList = 4, kCancel = 5 };

class ChoiceListsTest : public DispatchTest {
 protected:
  // Builds the list without a dialog and marks each ticked row with a plus, so one comparison
  // covers names, order and ticks. A null list gives no rows; any other is freed here after its
  // names have been copied.
  std::vector<std::string> RowNames(const char* entry, const char* attrib, const char* msg) {
    std::vector<std::string> out;
    ZYMList rows = GetIdevList(Attr(entry, attrib), msg);
    for (short i = 0; rows && i < rows->count; ++i) {
      const auto* row = static_cast<IdevForDialog*>(GetFromList(rows, i));
      out.push_back(std::string(row->name) + (row->on ? "+" : ""));
    }
    if (rows) KillList(rows);
    return out;
  }
};

TEST_F(ChoiceListsTest, TheMessagePicksTheCatalogue) {
  Script({"E::\r Devices:\r"}, nullptr);
  // The deciding word is found in any case and inside a longer message: "Data dfils" picks the
  // same list as "DFILs". A null message picks the input devices.
  struct Case {
    const char* msg;
    const char* title;
    std::vector<std::string> rows;
  } cases[] = {
      {"Experiment FLAGS", "Settings", {"Practice", "Feedback"}},
      {"DFILs", "Data Filters", {"StdData"}},
      {nullptr, "Input Devices", {"Mouse", "Keyboard", "Box"}},  // only those that can be enabled
      {"Data dfils", "Data Filters", {"StdData"}},
  };
  for (const Case& c : cases) {
    std::string title;
    // Starts at -1, so a step that never ran cannot pass for an empty list.
    short rows = -1;
    Then([&](DialogPtr d) {
      title = Title(d);
      rows = RowCount(d, kList);
      Key(kKeyO);
    });
    EXPECT_EQ(Run(Attr("E", "Devices"), "InputDevices", c.msg), 1) << c.title;
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(rows, static_cast<short>(c.rows.size())) << c.title;
    EXPECT_EQ(RowNames("E", "Devices", c.msg), c.rows) << c.title;
  }
}

TEST_F(ChoiceListsTest, ANameTheCatalogueLacksIsTickedAndGoesWhenUnticked) {
  Script({"E::\r Devices: Ghost mouse\r"}, nullptr);  // names match in any case
  // A name that is not in the catalogue gets a ticked row after the catalogue's own, although it
  // stands first in the script.
  EXPECT_EQ(RowNames("E", "Devices", nullptr), (std::vector<std::string>{"Mouse+", "Keyboard", "Box", "Ghost+"}));
  ZYMList rows = GetIdevList(Attr("E", "Devices"), nullptr);
  ASSERT_NE(rows, nullptr);
  const auto* ghost = static_cast<IdevForDialog*>(GetFromList(rows, 3));
  // The icon field packs two numbers: the resource id in the low 16 bits and the resource file in
  // the high 16.
  EXPECT_EQ(ghost->icon & 0xFFFF, kUnknownItemIcon);
  EXPECT_EQ(ghost->icon >> 16, ApplicationResource);
  EXPECT_EQ(std::string(ghost->prompt + 1, static_cast<size_t>(ghost->prompt[0])), "Ghost");
  KillList(rows);

  std::vector<std::string> meanwhile;
  Then([&](DialogPtr d) { ClickRow(d, kList, 3); });
  Then([&](DialogPtr d) {
    // Read in the step before OK is clicked, which shows that the click itself wrote the
    // attribute. The rewrite also replaced the script's "mouse" with the catalogue's spelling.
    meanwhile = Values(Attr("E", "Devices"));
    ClickItem(d, kOK);
  });
  EXPECT_EQ(RunUndoable(Attr("E", "Devices"), "InputDevices", nullptr, "E"), 1);
  EXPECT_EQ(meanwhile, std::vector<std::string>{"Mouse"}) << "written at once";
  EXPECT_EQ(Values(Attr("E", "Devices")), std::vector<std::string>{"Mouse"});
}

TEST_F(ChoiceListsTest, TicksAreWrittenInCatalogueOrder) {
  Script({"E::\r Devices:\r"}, nullptr);
  // Box is ticked before Keyboard, yet Keyboard is written first, because the values follow the
  // rows and not the clicks.
  Then([&](DialogPtr d) { ClickRow(d, kList, 2); });
  Then([&](DialogPtr d) { ClickRow(d, kList, 1); });
  Then([&](DialogPtr d) { ClickItem(d, kOK); });
  EXPECT_EQ(RunUndoable(Attr("E", "Devices"), "InputDevices", nullptr, "E"), 1);
  EXPECT_EQ(Values(Attr("E", "Devices")), (std::vector<std::string>{"Keyboard", "Box"}));
}

TEST_F(ChoiceListsTest, AReleaseOutsideTheRowChangesNothing) {
  Script({"E::\r Devices: Mouse\r Timer: mSec\r"}, nullptr);
  // The last argument releases the button outside the row. Row 0 is ticked and row 1 is not, so
  // both an untick and a tick are shown to be called off.
  Then([&](DialogPtr d) { ClickRow(d, kList, 0, true); });
  Then([&](DialogPtr d) { ClickRow(d, kList, 1, true); });
  Then([&](DialogPtr d) { ClickItem(d, kOK); });
  EXPECT_EQ(Run(Attr("E", "Devices"), "InputDevices", nullptr), 1);
  EXPECT_EQ(Values(Attr("E", "Devices")), std::vector<std::string>{"Mouse"});

  // mSec is row 1 of the timers, so a click taken on row 0 would have changed the value.
  Then([&](DialogPtr d) { ClickRow(d, kList, 0, true); });
  Then([&](DialogPtr d) { ClickItem(d, kOK); });
  EXPECT_EQ(Run(Attr("E", "Timer"), "Timers", nullptr), 1);
  EXPECT_EQ(Values(Attr("E", "Timer")), std::vector<std::string>{"mSec"});
}

TEST_F(ChoiceListsTest, CommandKeysEndBothDialogs) {
  Script({"E::\r Devices: Mouse\r Timer: mSec\r"}, nullptr);
  struct Case {
    const char* dialog;
    const char* attrib;
    UInt8 key;
    SInt16 result;
  } cases[] = {
      {"InputDevices", "Devices", kKeyPeriod, 0}, {"InputDevices", "Devices", kKeyC, 0},
      {"InputDevices", "Devices", kKeyO, 1},      {"Timers", "Timer", kKeyPeriod, 0},
      {"Timers", "Timer", kKeyC, 0},              {"Timers", "Timer", kKeyO, 1},
  };
  for (const Case& c : cases) {
    const std::string before = Text("E");
    // Row 2 is unmarked in both lists, so this click alters the script before the key arrives; a
    // cancel then has something to take back.
    Then([&](DialogPtr d) { ClickRow(d, kList, 2); });
    Then([&](DialogPtr) { Key(c.key); });
    EXPECT_EQ(Run(Attr("E", c.attrib), c.dialog, nullptr), c.result) << c.dialog << " " << int{c.key};
    if (c.result == 0) {
      EXPECT_EQ(Text("E"), before) << "the runner took the tick back";
    } else {
      EXPECT_NE(Text("E"), before);
    }
    // An accepted case leaves its change behind, so the script is opened afresh before the next
    // one.
    Script({"E::\r Devices: Mouse\r Timer: mSec\r"}, nullptr);
  }
}

// The result is the marked row's index, or -1 when the attribute is empty or holds more than one
// value. An unknown name such as Atomic is kept in extra and becomes row 3, raising the count from
// 3 to 4.
TEST_F(ChoiceListsTest, TheMarkedTimer) {
  struct Case {
    const char* value;
    short marked, count;
    const char* extra;
  } cases[] = {
      {"mSec", 1, 3, ""}, {"USEC", 2, 3, ""}, {"mSec Ticks", -1, 3, ""}, {"", -1, 3, ""}, {"Atomic", 3, 4, "Atomic"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("E::\r Timer: ") + c.value + "\r";
    Script({text.c_str()}, nullptr);
    // Cleared for each case, so an extra name from the case before cannot show up in this one.
    TimerWindow rec{};
    EXPECT_EQ(GetEnabledTimers(Attr("E", "Timer"), &rec), c.marked) << c.value;
    EXPECT_EQ(rec.Timer_enabled, c.marked);
    EXPECT_EQ(rec.list_count, c.count) << c.value;
    EXPECT_STREQ(rec.extra, c.extra);
  }
}

TEST_F(ChoiceListsTest, ChoosingATimerSetsTokenZeroOnly) {
  Script({"E::\r Timer: mSec Ticks\r"}, nullptr);
  Then([&](DialogPtr d) { ClickRow(d, kList, 2); });
  Then([&](DialogPtr d) { ClickItem(d, kOK); });
  EXPECT_EQ(RunUndoable(Attr("E", "Timer"), "Timers", nullptr, "E"), 1);
  // Only the first value is replaced, by uSec from row 2; the second one, Ticks, stays although
  // the list marks one timer at a time.
  EXPECT_EQ(Values(Attr("E", "Timer")), (std::vector<std::string>{"uSec", "Ticks"}));
}

TEST_F(ChoiceListsTest, AnExtraTimerRowAndClicksBelowTheLastRow) {
  Script({"E::\r Timer: Atomic\r"}, nullptr);
  short rows = -1;
  std::vector<std::string> afterBelow;
  Then([&](DialogPtr d) {
    rows = RowCount(d, kList);
    SavePNG(d, "timer-list.png");
    ClickRow(d, kList, 5);  // the list shows 8 rows; 4 hold timers
  });
  Then([&](DialogPtr d) {
    afterBelow = Values(Attr("E", "Timer"));
    // Choosing row 0 takes Atomic out of the script, so the click on row 3 that follows shows that
    // the extra row outlives the value it came from.
    ClickRow(d, kList, 0);
  });
  Then([&](DialogPtr d) { ClickRow(d, kList, 3); });
  Then([&](DialogPtr d) { ClickItem(d, kOK); });
  EXPECT_EQ(Run(Attr("E", "Timer"), "Timers", nullptr), 1);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(afterBelow, std::vector<std::string>{"Atomic"}) << "a click below the last row changes nothing";
  EXPECT_EQ(Values(Attr("E", "Timer")), std::vector<std::string>{"Atomic"}) << "the extra row chosen again";
  EXPECT_TRUE(Texts().empty());
}

// Ticks, unticks and timer choices at random, accepted: one undoable change.
TEST_F(ChoiceListsTest, ARandomSessionUndoesAndRedoesAsOneChange) {
  // A fixed seed gives the same clicks on every run, so a failing round can be repeated.
  std::mt19937 random(84);
  for (int round = 0; round < 4; ++round) {
    Script({"E::\r Devices: Ghost Keyboard\r Timer: mSec Ticks\r"}, nullptr);
    const bool timer = round % 2 == 1;
    // Gives 2 to 6 clicks; about one in four of them is released outside its row and must count
    // for nothing.
    const int clicks = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < clicks; ++i) {
      // The device list has a fourth row for Ghost, while both timers in the script are catalogue
      // names and leave that list at three.
      const auto row = static_cast<short>(random() % (timer ? 3 : 4));
      const bool outside = random() % 4 == 0;
      // The row and the release are captured by value, because the step runs after this pass of
      // the loop has ended and its variables are gone.
      Then([this, row, outside](DialogPtr d) { ClickRow(d, kList, row, outside); });
    }
    Then([&](DialogPtr d) { ClickItem(d, kOK); });
    EXPECT_EQ(RunUndoable(Attr("E", timer ? "Timer" : "Devices"), timer ? "Timers" : "InputDevices", nullptr, "E"), 1)
        << round;
  }
}

TEST_F(ChoiceListsTest, ARowIsDrawnWithItsBoxMarkIconAndLabel) {
  Script({"E::\r Devices: Keyboard\r"}, nullptr);
  constexpr short kWindowIcon = 129;  // a small icon family of the application
  // Gives the first device a real icon, packed as file and id, so the scan further down has icon
  // pixels to find.
  devices[0].icon = (static_cast<SInt32>(ApplicationResource) << 16) | kWindowIcon;
  ScreenImage img;
  Rect ticked{}, unticked{};
  Point origin{};
  Then([&](DialogPtr d) {
    ListHandle list = GetDialogList(d, kList);
    // A Cell is a Point with the row first: {0, 0} is Mouse, unticked, and {1, 0} is Keyboard,
    // ticked. LRect answers in the dialog's own coordinates, hence the origin taken below.
    LRect(&unticked, Cell{0, 0}, list);
    LRect(&ticked, Cell{1, 0}, list);
    origin = Global(d, Point{0, 0});
    SavePNG(d, "idev-list.png");
    // The screen is copied before Cancel is clicked, because the dialog is gone once the runner
    // returns.
    img = ReadScreenImage();
    ClickItem(d, kCancel);
  });
  EXPECT_EQ(Run(Attr("E", "Devices"), "InputDevices", nullptr), 0);
  const auto px = [&](const Rect& cell, int dv, int dh, bool fromMiddle) {
    const int v = origin.v + (fromMiddle ? (cell.top + cell.bottom) / 2 : cell.top) + dv;
    return img.At(origin.h + cell.left + dh, v) & 0xFFFFFF;
  };
  constexpr uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0;
  for (const Rect* cell : {&ticked, &unticked}) {
    EXPECT_EQ(px(*cell, -5, 3 + 6, true), kGrey) << "the box's top edge, 5 above the middle";
    // The box covers 12 rows, from 5 above the middle to 6 below it, and 12 columns, from left + 3
    // to left + 14.
    EXPECT_EQ(px(*cell, -5 + 11, 3 + 6, true), kGrey) << "its bottom edge: 12 high";
    EXPECT_EQ(px(*cell, 0, 3, true), kGrey) << "its left edge, 3 right of the cell's";
    EXPECT_EQ(px(*cell, 1, 3 + 11, true), kGrey) << "its right edge: 12 wide";
    EXPECT_NE(px(*cell, -6, 3 + 6, true), kGrey) << "nothing above it";
  }
  // The probe is 4 down and 4 across from the box's corner, which lies on the X's falling
  // diagonal.
  EXPECT_EQ(px(ticked, -5 + 4, 3 + 4, true), kBlack) << "the X of a ticked row";
  EXPECT_EQ(px(unticked, -5 + 4, 3 + 4, true), kWhite);
  // The label sits on the baseline 5 above the bottom, from left + 45.
  bool inkAbove = false, inkBelow = false, inkLeft = false;
  const Rect& mouse = unticked;
  // The columns start 5 before the label, so text drawn too far left is caught. The row at bottom
  // - 5 counts neither as above nor as below the baseline.
  for (int v = mouse.top; v < mouse.bottom; ++v)
    for (int h = mouse.left + 40; h < mouse.left + 120; ++h) {
      const bool ink = (img.At(origin.h + h, origin.v + v) & 0xFFFFFF) == kBlack;
      if (!ink) continue;
      if (h < mouse.left + 45) inkLeft = true;
      if (v < mouse.bottom - 5) inkAbove = true;
      if (v >= mouse.bottom - 4) inkBelow = true;
    }
  // The 16 by 16 icon from left + 20, centred on the row's middle.
  bool iconInk = false, inkOutsideIcon = false;
  for (int v = mouse.top; v < mouse.bottom; ++v)
    for (int h = mouse.left + 16; h < mouse.left + 40; ++h) {
      // Any pixel that is not white counts here, since an icon may have colours; the label's scan
      // looks for black alone.
      if ((img.At(origin.h + h, origin.v + v) & 0xFFFFFF) == kWhite) continue;
      const int mid = (mouse.top + mouse.bottom) / 2;
      if (h >= mouse.left + 20 && h < mouse.left + 36 && v >= mid - 8 && v < mid + 8)
        iconInk = true;
      else
        inkOutsideIcon = true;
    }
  EXPECT_TRUE(iconInk);
  EXPECT_FALSE(inkOutsideIcon);
  EXPECT_TRUE(inkAbove);
  EXPECT_FALSE(inkBelow) << "\"Mouse\" has no descender: nothing below its baseline";
  EXPECT_FALSE(inkLeft);
}

// A press on a row's box shows the pressed frame for the shortest click at
// least, and a release outside puts the pixels back and ticks nothing.
TEST_F(ChoiceListsTest, APressedBoxShowsThenItsPixelsComeBack) {
  Script({"E::\r Devices:\r"}, nullptr);
  LaterSteps during;
  std::vector<uint32_t> before, pressed, after;
  Rect global{};
  const auto pixels = [&global] {
    const ScreenImage img = ReadScreenImage();
    std::vector<uint32_t> out;
    for (int v = global.top; v < global.bottom; ++v)
      for (int h = global.left; h < global.right; ++h) out.push_back(img.At(h, v));
    return out;
  };
  Then([&](DialogPtr d) {
    Rect cell{};
    LRect(&cell, Cell{0, 0}, GetDialogList(d, kList));
    // The same 12 by 12 box as in the drawing test, turned into screen coordinates so that one
    // rectangle serves all three readings.
    const short top = static_cast<short>((cell.top + cell.bottom) / 2 - 5);
    const Point tl = Global(d, Point{top, static_cast<short>(cell.left + 3)});
    global = Rect{tl.v, tl.h, static_cast<short>(tl.v + 12), static_cast<short>(tl.h + 12)};
    before = pixels();
    const Point p = RowPoint(d, kList, 0);
    const UInt32 now = TickCount();
    // The button goes down at tick 1, the pixels are read at 4, the mouse leaves at 8 and the
    // release comes at 10, so the reading falls while the box is still held.
    input->MouseDown(p, 0, now + 1);
    during.At(now + 4, [&] { pressed = pixels(); });
    input->MoveMouse(Point{static_cast<short>(p.v + 200), p.h}, now + 8);
    input->MouseUp(Point{static_cast<short>(p.v + 200), p.h}, now + 10);
  });
  Then([&](DialogPtr d) {
    // Read before OK is clicked, while the dialog still covers this part of the screen.
    after = pixels();
    ClickItem(d, kOK);
  });
  EXPECT_EQ(Run(Attr("E", "Devices"), "InputDevices", nullptr), 1);
  // An empty reading would differ from the one before and let the next check pass, so the timed
  // step must be shown to have run.
  ASSERT_FALSE(pressed.empty());
  EXPECT_NE(pressed, before) << "the pressed frame shows";
  EXPECT_EQ(after, before) << "the pixels under it are back";
  EXPECT_TRUE(Values(Attr("E", "Devices")).empty());
}

class MarkDrawingTest : public DispatchTest {};

TEST_F(MarkDrawingTest, TheXRunsCornerToCorner) {
  const Rect bounds{100, 100, 140, 140};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\0"), true, 0, kFirstWindowOfClass,
                           false, 0);
  ASSERT_NE(w, nullptr);
  SetPort(w);
  Rect all = w->portRect;
  // The window is cleared first, so the black pixels found afterwards come from DoX.
  EraseRect(&all);
  Rect box{0, 0, 10, 10};
  DoX(&box);
  const ScreenImage img = ReadScreenImage();
  Point o{0, 0};
  LocalToGlobal(&o);
  const auto ink = [&](int h, int v) { return (img.At(o.h + h, o.v + v) & 0xFFFFFF) == 0; };
  // A box of 10 by 10 has its last pixel at 9, so the two strokes end at (9, 9) and at (9, 0) and
  // (0, 9), with nothing on row or column 10.
  EXPECT_TRUE(ink(0, 0) && ink(9, 9) && ink(5, 5));
  EXPECT_TRUE(ink(9, 0) && ink(0, 9));
  EXPECT_FALSE(ink(10, 10) || ink(10, 0) || ink(0, 10)) << "right - 1 and bottom - 1";
  DisposeWindow(w);
}

}  // namespace
