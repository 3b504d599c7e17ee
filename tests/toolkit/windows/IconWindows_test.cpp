// Iconified windows: where icons go, the icon window's geometry, look and
// hit test, and what clicks, keys, drags and closes do to an icon, driven
// through the input driver under the virtual clock.
#include "toolkit/windows/IconWindows.h"

#include <cstdlib>
#include <string>

#include "WindowsTestSupport.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/InputDriver.h"
#include "platform/files/ForkIO.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Drives iconified windows from creation to restoring or closing. Each test makes a real window
// with registered procedures, calls IconifyWindow and takes the newest entry of the global
// iconified list as its icon. Input is queued through the input driver with tick stamps, then
// handed to the icon's EventProc by Deliver, one event at a time. The outcome is read from window
// visibility, the length of the list, windowMemory and the call counters. Those lists and globals
// are shared by the whole process, so the fixture empties or restores them after each test.
constexpr UInt8 kReturnKey = 36, kEnterKey = 76, kDownArrowKey = 125;

// What RealClose answers: 0 refuses the close and leaves the window alone, nonzero lets it go
// ahead.
short closeAnswer = 1;
int closeCalls = 0;
int needTimeCalls = 0;
short RealClose(WindowPtr w) {
  ++closeCalls;
  if (closeAnswer) {
    // Deregistered while the pointer still names a live window, then disposed.
    DeregisterWindow(w);
    DisposeWindow(w);
  }
  return closeAnswer;
}
void RealNeedTime(WindowPtr) { ++needTimeCalls; }

class IconTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    savedAppFile_ = ApplicationResource;
    const std::string app = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    appFile_ = OpenResFilePath(app.c_str(), fsRdPerm);
    ASSERT_GT(appFile_, 0) << "the application's resource file is built first";
    // From here on the application's resources come from the built file; TearDown closes it and
    // puts the earlier reference back.
    ApplicationResource = appFile_;
    FillVelmarEnvFromSystem();
    closeAnswer = 1;
    closeCalls = needTimeCalls = 0;
  }
  void TearDown() override {
    // The count is taken once, so the loop ends even if a DeiconifyWindow call fails to shorten
    // the list. Icons go before the real windows they stand for are deregistered.
    for (int left = Icons(); left > 0; --left) DeiconifyWindow(Latest());
    if (windowMemory) ZeroList(windowMemory);
    for (WindowPtr w : made_)
      if (IsValidWindowPtr(w)) DeregisterWindow(w);
    if (appFile_ > 0) CloseResFile(appFile_);
    ApplicationResource = savedAppFile_;
    WindowsTest::TearDown();
  }

  // The iconified list is a packed run of window pointers, so entry i starts at byte i *
  // sizeof(WindowPtr). Nothing checks the range: i must be from 0 to Icons() - 1.
  static WindowPtr IconAt(int i) {
    WindowPtr w = nullptr;
    std::memcpy(&w, inftext(iconified) + i * sizeof w, sizeof w);
    return w;
  }
  // A list that was never created counts as empty, which lets TearDown and Latest run before any
  // window is iconified.
  static int Icons() { return iconified ? static_cast<int>(inflength(iconified) / sizeof(WindowPtr)) : 0; }
  // Relies on new icons being appended at the end of the list; null when there are none.
  static WindowPtr Latest() { return Icons() ? IconAt(Icons() - 1) : nullptr; }

  // A window with its procedures registered, titled `title`.
  WindowPtr Real(const char* title = "W") {
    const Rect r{100, 100, 300, 400};
    WindowPtr w = NewCWindow(nullptr, &r, Title(title), true, noGrowDocProc, kFirstWindowOfClass, true, 0);
    made_.push_back(w);
    // A deque's push_back does not move the elements already there, so the record addresses given
    // to RegisterWindow for earlier windows stay good.
    procs_.push_back(WindowProcRec{});
    WindowProcRec& rec = procs_.back();
    rec.CloseProc = RealClose;
    rec.NeedTimeProc = RealNeedTime;
    // Not the zero default, so the closing test can tell that the icon's record took the value
    // over from the real window.
    rec.closeWithConfig = 2;
    RegisterWindow(w, &rec);
    return w;
  }
  // The rectangle around content and tab together. It also covers the gap between them and the
  // space beside a narrow tab, which are not part of the window's region.
  static Rect Outline(WindowPtr icon) {
    const IconGeometry g = IconWindowGeometry(icon);
    Rect r;
    UnionRect(&g.content, &g.tab, &r);
    return r;
  }
  static Point ContentCorner(WindowPtr icon) {
    const IconGeometry g = IconWindowGeometry(icon);
    return Point{g.content.top, g.content.left};
  }
  // Hands the icon's procedures the next queued event of `mask`.
  static bool Deliver(WindowPtr icon, EventMask mask) {
    EventRecord e{};
    // False means either that no event of the mask was queued or that the icon has no EventProc;
    // an event that is delivered must be answered with 1.
    if (!GetNextEvent(mask, &e)) return false;
    WindowProcRec* rec = WindowProcs(icon);
    if (!rec || !rec->EventProc) return false;
    EXPECT_EQ(rec->EventProc(icon, &e), 1);
    return true;
  }

  SInt16 appFile_ = -1;
  short savedAppFile_ = -1;
  std::deque<WindowProcRec> procs_;
  InputDriver input_;
};

TEST_F(IconTest, IconsLineUpAlongTheBottomAndRowsGoUpWhenFull) {
  const Rect screen = VelmarEnv.screen;
  std::vector<WindowPtr> icons;
  for (int i = 0; i < 10; ++i) {
    IconifyWindow(Real(), 0);
    icons.push_back(Latest());
  }
  ASSERT_EQ(Icons(), 10);
  const short w = static_cast<short>(Outline(icons[0]).right - Outline(icons[0]).left);
  ASSERT_EQ(w, 100);
  // With a width of 100 the first icon covers 8 to 108. Steps of 8 pass 104, which still overlaps,
  // and stop at 112, so neighbours are 104 apart.
  EXPECT_EQ(Outline(icons[0]).left, screen.left + 8);
  EXPECT_EQ(ContentCorner(icons[0]).v, screen.bottom - 50);
  // The second steps right by 8 until it no longer touches the first.
  EXPECT_EQ(Outline(icons[1]).left, 112);
  EXPECT_EQ(ContentCorner(icons[1]).v, screen.bottom - 50);
  // Nine fit on a row of 1024 pixels; the tenth starts the next row up.
  EXPECT_EQ(Outline(icons[8]).left, 8 + 8 * 104);
  // A tenth icon on the same row would run from 944 to 1044, past the 1024 pixel edge, so it goes
  // back to the left margin, 50 pixels higher.
  EXPECT_EQ(Outline(icons[9]).left, screen.left + 8);
  EXPECT_EQ(ContentCorner(icons[9]).v, screen.bottom - 100);
}

TEST_F(IconTest, AWideTitleWidensTheContentAndTheTabSitsBelowIt) {
  // 20 characters of the monospaced font at 9 points: 120 pixels.
  WindowPtr real = Real("twenty characters!!!");
  SetPort(real);
  // Font and size are set before iconifying, so that the title has a known width when the icon's
  // geometry is worked out.
  TextFont(4);
  TextSize(9);
  ASSERT_EQ(StringWidth(Title("twenty characters!!!")), 120);
  IconifyWindow(real, 0);
  WindowPtr icon = Latest();
  MoveWindow(icon, 100, 200, false);
  const IconGeometry g = IconWindowGeometry(icon);
  EXPECT_EQ(g.content, (Rect{200, 100, 300, 320}));
  // StringWidth measures in the current port's font. The tab's title is expected in font 3 at 12
  // points, not in the real window's font, with 8 pixels added to its width.
  SetPort(icon);
  TextFont(3);
  TextSize(12);
  const short tabWidth = static_cast<short>(StringWidth(Title("twenty characters!!!")) + 8);
  // The content ends at 300, so the tab starts 4 pixels below it and is 15 high.
  EXPECT_EQ(g.tab.top, 304);
  EXPECT_EQ(g.tab.bottom, 319);
  EXPECT_EQ(g.tab.right - g.tab.left, tabWidth);
  EXPECT_EQ(g.tab.left, 100 + (220 - tabWidth) / 2);

  // The icon is drawn centred, 42 below the content's top.
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  // Cleared to white first, so that any dark pixel counted below was drawn by UpdateProc.
  EraseRect(&icon->portRect);
  WindowProcs(icon)->UpdateProc(icon);
  int inside = 0, outside = 0;
  for (short v = 0; v < 100; ++v)
    for (short h = 0; h < 220; ++h) {
      // The window was moved to 100 across and 200 down, so local h and v are shifted by those
      // amounts to read the screen.
      const RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<short>(100 + h), static_cast<short>(200 + v));
      const bool ink = c.red < 0x8000;
      // A 16 by 16 box centred in the 220 pixel content: (220 - 16) / 2 = 102, so columns 102 to
      // 117 and rows 42 to 57.
      const bool inIcon = h >= 102 && h < 118 && v >= 42 && v < 58;
      (inIcon ? inside : outside) += ink;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(IconTest, TheOutlineIsEveryRegionAndTheOnlyPlaceThatHits) {
  WindowPtr real = Real("Results");
  IconifyWindow(real, 0);
  WindowPtr icon = Latest();
  MoveWindow(icon, 300, 300, false);
  const IconGeometry g = IconWindowGeometry(icon);
  RgnHandle want = NewRgn(), tab = NewRgn(), got = NewRgn();
  RectRgn(want, &g.content);
  RectRgn(tab, &g.tab);
  UnionRgn(want, tab, want);
  for (WindowRegionCode code : {kWindowStructureRgn, kWindowContentRgn, kWindowTitleBarRgn, kWindowDragRgn,
                                kWindowCloseBoxRgn, kWindowGrowRgn}) {
    SCOPED_TRACE(code);
    GetWindowRegionRec rec{got, code};
    // Emptied on each pass, or a code that wrote nothing would pass with the region left by the
    // one before.
    SetEmptyRgn(got);
    EXPECT_EQ(IconWindowDefProc(0, icon, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&rec)), noErr);
    EXPECT_TRUE(EqualRgn(got, want));
  }
  uint32_t features = 0;
  // The features come back through the pointer passed as the parameter, while the return value
  // only says that the message was handled.
  EXPECT_EQ(IconWindowDefProc(0, icon, kWindowMsgGetFeatures, reinterpret_cast<intptr_t>(&features)), 1);
  EXPECT_TRUE(features & kWindowCanGetWindowRegion);
  EXPECT_EQ(IconWindowDefProc(0, icon, wCalcRgns, 0), 0);

  struct Case {
    Point pt;
    bool hilited;
    intptr_t answer;
  };
  const Point inContent{static_cast<short>(g.content.top + 10), static_cast<short>(g.content.left + 10)};
  const Point inTab{static_cast<short>(g.tab.top + 2), static_cast<short>(g.tab.left + 2)};
  const Point beside{static_cast<short>(g.tab.top + 2), static_cast<short>(g.content.left + 1)};  // under the content, left of the tab
  const Point above{static_cast<short>(g.content.top - 1), static_cast<short>(g.content.left + 10)};
  // The same point gives wInContent on a hilited icon and wInDrag on an unhilited one. The point
  // beside the tab lies within the outline's bounding rectangle, so wNoHit there shows that the
  // region is tested, not the rectangle.
  const Case cases[] = {{inContent, true, wInContent}, {inContent, false, wInDrag}, {inTab, true, wInContent},
                        {inTab, false, wInDrag},       {beside, true, wNoHit},      {above, false, wNoHit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.v << "," << c.pt.h << " hilited " << c.hilited);
    HiliteWindow(icon, c.hilited);
    EXPECT_EQ(IconWindowDefProc(0, icon, wHit, PackHitPoint(c.pt)), c.answer);
  }
  DisposeRgn(want);
  DisposeRgn(tab);
  DisposeRgn(got);
}

TEST_F(IconTest, TheIconWindowMatchesItsPicture) {
  WindowPtr real = Real("Results");
  IconifyWindow(real, 0);
  WindowPtr icon = Latest();
  MoveWindow(icon, 40, 60, false);
  SelectWindow(icon);
  HiliteWindow(icon, false);  // the drag look: the outer frame 2 pixels wide
  SetPort(icon);
  // Drawing between BeginUpdate and EndUpdate is clipped to the area awaiting an update, so the
  // picture also depends on the whole icon being invalid at this point.
  BeginUpdate(icon);
  WindowProcs(icon)->UpdateProc(icon);
  EndUpdate(icon);
  FlushScreenRegion(nullptr);
  // The window sits at 40 across and 60 down; the captured area starts 10 pixels above and to the
  // left of it, so the frame's outer edge is compared too.
  ExpectGolden(ScreenArea(Rect{50, 30, 190, 150}), std::string(MENTOVA_TEST_FIXTURES) + "/icon-window.png");
}

TEST_F(IconTest, ADraggedIconsPlaceIsKeptForTheNextTimeAndOnlyThen) {
  WindowPtr real = Real();
  IconifyWindow(real, 0);
  EXPECT_FALSE(IsWindowVisible(real));
  WindowPtr icon = Latest();
  SelectWindow(icon);
  const Point first = ContentCorner(icon);
  // Drag by (-330, +250).
  const UInt32 t = TickCount();
  const Point grab{static_cast<short>(first.v + 10), static_cast<short>(first.h + 40)};
  const Point drop{static_cast<short>(grab.v - 330), static_cast<short>(grab.h + 250)};
  // The whole gesture is queued before the press is delivered, because the EventProc follows the
  // drag to its release inside that single call.
  input_.MouseDown(grab, 0, t);
  input_.MoveMouse(Point{static_cast<short>(grab.v - 100), grab.h}, t + 2);
  input_.MoveMouse(drop, t + 4);
  input_.MouseUp(drop, t + 6);
  ASSERT_TRUE(Deliver(icon, mDownMask));
  const Point dragged = ContentCorner(icon);
  EXPECT_EQ(dragged, (Point{static_cast<short>(first.v - 330), static_cast<short>(first.h + 250)}));
  // Drops whatever the drag left in the queue, so that the next delivery concerns the key alone.
  FlushEvents(everyEvent, 0);

  input_.PressKey(kReturnKey);
  ASSERT_TRUE(Deliver(icon, keyDownMask));
  EXPECT_TRUE(IsWindowVisible(real));
  EXPECT_EQ(Icons(), 0);
  // Restoring calls the real window's NeedTimeProc once.
  EXPECT_EQ(needTimeCalls, 1);

  IconifyWindow(real, 0);
  EXPECT_EQ(ContentCorner(Latest()), dragged) << "the dragged place";
  // The remembered place moves from windowMemory to the new icon when it is used. Restoring has to
  // store it again, which the next round trip checks.
  EXPECT_EQ(windowMemory->count, 0) << "the place is taken out of memory";
  // Restored from memory counts as placed by the user.
  DeiconifyWindow(Latest());
  IconifyWindow(real, 0);
  EXPECT_EQ(ContentCorner(Latest()), dragged);

  // A window that was never dragged gets a free place each time.
  WindowPtr other = Real("Other");
  IconifyWindow(other, 0);
  const Point place = ContentCorner(Latest());
  DeiconifyWindow(Latest());
  // Nothing is remembered for an icon that was not dragged; it gets the same place again because
  // that place has become free.
  EXPECT_EQ(windowMemory->count, 0);
  IconifyWindow(other, 0);
  EXPECT_EQ(ContentCorner(Latest()), place);
}

TEST_F(IconTest, TwoQuickClicksRestoreAndTwoSlowOnesOnlySelect) {
  for (bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick" : "slow");
    WindowPtr real = Real();
    IconifyWindow(real, 0);
    WindowPtr icon = Latest();
    SelectWindow(icon);
    const Point at{static_cast<short>(ContentCorner(icon).v + 10), static_cast<short>(ContentCorner(icon).h + 10)};
    const UInt32 t = TickCount();
    // Two ticks inside or outside the double-click time, so the two runs differ only in which side
    // of the limit the second click falls.
    const UInt32 second = t + (quick ? GetDblTime() - 2 : GetDblTime() + 2);
    input_.Click(at, 0, t, 1);
    input_.Click(at, 0, second, 1);
    // The first click is handled while the second is already queued, and must not restore the
    // window by itself.
    ASSERT_TRUE(Deliver(icon, mDownMask));
    EXPECT_FALSE(IsWindowVisible(real));
    // The virtual clock is brought to the second click's own tick before that click is delivered.
    clock_test::AdvanceToTick(second);
    ASSERT_TRUE(Deliver(icon, mDownMask));
    EXPECT_EQ(IsWindowVisible(real), quick);
    EXPECT_EQ(IsValidWindowPtr(icon), !quick);
    FlushEvents(everyEvent, 0);
    // After a quick pair the icon is gone, so its pointer must not be used below.
    if (quick) continue;
    EXPECT_EQ(ContentCorner(icon).v, VelmarEnv.screen.bottom - 50) << "clicks in place do not move it";
    DeiconifyWindow(icon);
  }
}

TEST_F(IconTest, KeysThatOpenTheIcon) {
  struct Case {
    UInt8 key;
    EventModifiers mods;
    bool opens;
  };
  // The down arrow opens the icon only with the command key held. Keys that do not open it are
  // still answered with 1, as Deliver checks.
  const Case cases[] = {{kReturnKey, 0, true},         {kEnterKey, 0, true},     {kDownArrowKey, cmdKey, true},
                        {kDownArrowKey, 0, false},      {0x00 /* a */, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.key} << " mods " << c.mods);
    WindowPtr real = Real();
    IconifyWindow(real, 0);
    WindowPtr icon = Latest();
    input_.PressKey(c.key, c.mods);
    ASSERT_TRUE(Deliver(icon, keyDownMask));
    EXPECT_EQ(IsWindowVisible(real), c.opens);
    EXPECT_EQ(IsValidWindowPtr(icon), !c.opens);
    FlushEvents(everyEvent, 0);
    // Opening has already removed the icon in the other cases; only one that is still there needs
    // restoring before the next pass.
    if (!c.opens) DeiconifyWindow(icon);
  }
}

TEST_F(IconTest, ClosingGoesThroughTheRealWindow) {
  WindowPtr real = Real();
  IconifyWindow(real, 0);
  WindowPtr icon = Latest();
  WindowProcRec* rec = WindowProcs(icon);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->verify, kVerifyIconified);
  EXPECT_EQ(rec->closeWithConfig, 2);
  // An icon cannot be iconified again, while its real window still reports that it can be.
  EXPECT_EQ(CanIconifyWindow(icon), 0);
  EXPECT_EQ(CanIconifyWindow(real), 1);

  closeAnswer = 0;
  // The icon's CloseProc passes the question on to the real window. A refusal must leave both
  // windows valid, the real one still hidden and the icon still listed.
  EXPECT_EQ(rec->CloseProc(icon), 0);
  EXPECT_TRUE(IsValidWindowPtr(icon));
  EXPECT_TRUE(IsValidWindowPtr(real));
  EXPECT_FALSE(IsWindowVisible(real));
  EXPECT_EQ(Icons(), 1);

  closeAnswer = 1;
  // Once the real window agrees, both windows and the list entry go in this one call.
  EXPECT_EQ(rec->CloseProc(icon), 1);
  EXPECT_FALSE(IsValidWindowPtr(icon));
  EXPECT_FALSE(IsValidWindowPtr(real));
  EXPECT_EQ(Icons(), 0);
  EXPECT_EQ(closeCalls, 2);
}

TEST_F(IconTest, OptionDoubleClickOnTheAboutIconRunsItsExtrasInsteadOfRestoring) {
  for (short family : {kAboutIconFamily, kDefaultIconFamily}) {
    SCOPED_TRACE(family);
    WindowPtr real = Real();
    // The icon is named by one number, with the resource file in the high 16 bits and the family
    // in the low 16: file 5 and family 200 would give 0x000500C8.
    IconifyWindow(real, (SInt32{ApplicationResource} << 16) | family);
    WindowPtr icon = Latest();
    SelectWindow(icon);
    const Point at{static_cast<short>(ContentCorner(icon).v + 10), static_cast<short>(ContentCorner(icon).h + 10)};
    const UInt32 t = TickCount();
    input_.Click(at, optionKey, t, 1);
    input_.Click(at, optionKey, t + 3, 1);
    ASSERT_TRUE(Deliver(icon, mDownMask));
    clock_test::AdvanceToTick(t + 3);
    ASSERT_TRUE(Deliver(icon, mDownMask));
    // The default family is the control case: the same option double-click restores the window
    // there, so the icon's family makes the difference.
    const bool about = family == kAboutIconFamily;
    EXPECT_EQ(IsValidWindowPtr(icon), about);
    EXPECT_EQ(IsWindowVisible(real), !about);
    FlushEvents(everyEvent, 0);
    if (about) DeiconifyWindow(icon);
  }
}

TEST_F(IconTest, CheckWindowDeiconifyRestoresOnlyAHiddenWindow) {
  WindowPtr real = Real();
  WindowPtr other = Real("Other");
  CheckWindowDeiconify(real);  // not iconified: nothing
  EXPECT_TRUE(IsWindowVisible(real));
  IconifyWindow(real, 0);
  IconifyWindow(other, 0);
  // Two windows are iconified, so this also shows that the icon is looked up by its real window
  // rather than taken from the end of the list.
  CheckWindowDeiconify(real);
  EXPECT_TRUE(IsWindowVisible(real));
  EXPECT_FALSE(IsWindowVisible(other));
  EXPECT_EQ(Icons(), 1);
}

TEST_F(IconTest, RestoringPutsTheWindowWhereTheIconWasInTheOrder) {
  WindowPtr real = Real();
  IconifyWindow(real, 0);
  WindowPtr icon = Latest();
  WindowPtr later = Real("Later");  // now in front of the icon
  DeiconifyWindow(icon);
  // The icon stood directly behind the later window, so the restored window has to take that
  // position instead of coming to the front.
  EXPECT_EQ(GetNextWindow(later), real);
}

TEST_F(IconTest, AShortageOfMemoryNeverLeavesAWindowHiddenWithoutItsIcon) {
  WindowPtr real = Real();
  allocationFailureOK = 1;
  // The registries' own reports of a failure are answered at once.
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = 1;
    return 1;
  };
  int failed = 0;
  // Each pass makes a later allocation fail, so the failure moves step by step through
  // IconifyWindow. When n exceeds the number of allocations made, nothing fails and the icon
  // simply appears.
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    memory_test::FailNthAllocation(n);
    IconifyWindow(real, 0);
    // Disarmed at once, so a failure not yet used up cannot hit the checks or DeiconifyWindow.
    memory_test::FailNthAllocation(0);
    // Two outcomes are allowed: no icon with the real window visible, or a working icon with the
    // real window hidden.
    if (Icons() == 0) {
      ++failed;
      EXPECT_TRUE(IsWindowVisible(real)) << "no icon: the window shows";
      continue;
    }
    ASSERT_EQ(Icons(), 1);
    WindowPtr icon = Latest();
    EXPECT_FALSE(IsWindowVisible(real));
    EXPECT_TRUE(IsWindowVisible(icon));
    ASSERT_NE(WindowProcs(icon), nullptr) << "an icon without its procedures could not be opened";
    EXPECT_EQ(WindowProcs(icon)->EventProc != nullptr, true);
    // Puts the real window back on screen, so that the next pass starts from the same state.
    DeiconifyWindow(icon);
    EXPECT_TRUE(IsWindowVisible(real));
  }
  allocationFailureOK = 0;
  MsgPrintStartHook = nullptr;
  // Without this the loop would also pass if no injected failure had ever stopped an icon from
  // being made.
  EXPECT_GT(failed, 2) << "the injected failures reached the iconification";
}

}  // namespace
