// The shared screen services: run-time windows, the colour helpers, the
// work ports and the one-slot swaps, the mouse lines.
#include "ScreenTestSupport.h"
#include "platform/events/Events.h"
#include "platform/events/EventSource.h"

namespace {

using ScreenUtils = ScreenTest;

// The window calls take this value as "in front of all windows", so the result can be passed on as
// the window to open behind even when no run-time window qualifies.
WindowPtr const kNone = reinterpret_cast<WindowPtr>(-1);

WindowPtr MakeWindow(Rect r) {
  // The title is a Pascal string, a length byte of 1 and then the letter. Each new window opens in
  // front of the earlier ones, so the tests can tell the stacking from the order of creation. The
  // caller disposes of the window.
  return NewCWindow(nullptr, &r, reinterpret_cast<const unsigned char*>("\1R"), true, plainDBox, kFirstWindowOfClass,
                    false, 0);
}

TEST_F(ScreenUtils, TheRearmostRunTimeWindowIsTheListedOneFurthestBack) {
  EXPECT_EQ(RearmostRunTimeWindow(), kNone) << "no list";
  WindowPtr a = MakeWindow(Rect{50, 50, 100, 100});
  WindowPtr b = MakeWindow(Rect{60, 60, 110, 110});
  WindowPtr c = MakeWindow(Rect{70, 70, 120, 120});  // front: c, b, a
  AddRunTimeWindow(b);
  // Window a lies further back but is not listed yet, so it does not count.
  EXPECT_EQ(RearmostRunTimeWindow(), b);
  AddRunTimeWindow(c);
  EXPECT_EQ(RearmostRunTimeWindow(), b);
  AddRunTimeWindow(a);
  EXPECT_EQ(RearmostRunTimeWindow(), a);
  // Only the stacking changes here, not the list: a was added last and was the answer a moment
  // ago, but once it is in front the answer moves to b.
  SelectWindow(a);  // front: a, c, b
  EXPECT_EQ(RearmostRunTimeWindow(), b);

  AddRunTimeWindow(b);  // duplicates are kept: one removal leaves one entry
  RemoveRunTimeWindow(b);
  EXPECT_EQ(RearmostRunTimeWindow(), b);
  RemoveRunTimeWindow(b);
  // With both entries of b gone, c and a remain listed; a is in front, so c is the rearmost.
  EXPECT_EQ(RearmostRunTimeWindow(), c);
  const SInt16 count = RunTimeWindowList->count;
  RemoveRunTimeWindow(b);
  EXPECT_EQ(RunTimeWindowList->count, count) << "an unlisted window changes nothing";

  // A lone entry whose window was closed is no place to open behind.
  RemoveRunTimeWindow(a);
  ASSERT_EQ(RunTimeWindowList->count, 1);
  DisposeWindow(c);
  EXPECT_EQ(RearmostRunTimeWindow(), kNone);
  RemoveRunTimeWindow(c);
  DisposeWindow(a);
  DisposeWindow(b);
  EXPECT_EQ(RearmostRunTimeWindow(), kNone);
}

TEST_F(ScreenUtils, TheExperimentWindowOpensBehindTheRunTimeWindows) {
  WindowPtr monitor = MakeWindow(Rect{50, 50, 100, 100});
  AddRunTimeWindow(monitor);
  FakeSource none;
  Open(none);
  EXPECT_EQ(FrontWindow(), monitor);
  EXPECT_EQ(GetNextWindow(monitor), ExperimentWindow.window);
  // The monitor is brought to the front while the experiment window is suspended, so resuming has
  // to find its place again and must not simply come to the front.
  SuspendExpWindow();
  SelectWindow(monitor);
  ResumeExpWindow();
  EXPECT_EQ(FrontWindow(), monitor) << "sent right behind the rearmost run-time window";
  CloseExpWindow();
  // The monitor leaves the list before it is disposed of, so the list never holds a pointer to a
  // window that is gone.
  RemoveRunTimeWindow(monitor);
  DisposeWindow(monitor);
}

TEST_F(ScreenUtils, BlackOnWhiteNestsAndGivesTheWindowsColoursBack) {
  FakeSource s;
  s.Set("ForeColor", {"red"}).Set("BackColor", {"blue"});
  Open(s);
  // The colours are read from the current port, not from the window record, so the checks see what
  // drawing would really use.
  auto fore = [] {
    RGBColor c;
    GetForeColor(&c);
    return c;
  };
  auto back = [] {
    RGBColor c;
    GetBackColor(&c);
    return c;
  };
  const RGBColor black{0, 0, 0}, white{65535, 65535, 65535}, red{65535, 0, 0}, blue{0, 0, 65535};
  FrontBackBlackWhite(0);
  EXPECT_EQ(fb_bw_level, 0) << "an off without an on changes nothing";
  // The level goes 1, 2, 1, 0 over the four calls. The window's colours return only at 0, so each
  // on needs its own off.
  FrontBackBlackWhite(1);
  FrontBackBlackWhite(1);
  EXPECT_EQ(fore(), black);
  EXPECT_EQ(back(), white);
  FrontBackBlackWhite(0);
  EXPECT_EQ(fore(), black) << "still inside the outer call";
  FrontBackBlackWhite(0);
  EXPECT_EQ(fore(), red);
  EXPECT_EQ(back(), blue);

  // The two colours change places: the drawing colour red becomes blue, and the background blue
  // becomes red.
  InvertScreen();
  EXPECT_EQ(ExperimentWindow.defaultColor, blue);
  EXPECT_EQ(ExperimentWindow.backColor, red);
  EXPECT_EQ(ScreenPixel(600, 600), kRed) << "cleared in the new background";
  char green[] = "green";
  SetBackColor(green);
  EXPECT_EQ(back(), (RGBColor{0, 65535, 0}));
  char yellow[] = "65535 65535 0";
  SetDefaultColor(yellow);
  EXPECT_EQ(ExperimentWindow.defaultColor, (RGBColor{65535, 65535, 0}));
  // The reset goes to black on white, not to the red and blue the window was opened with.
  ResetColors();
  EXPECT_EQ(ExperimentWindow.defaultColor, black);
  EXPECT_EQ(ExperimentWindow.backColor, white);
  EXPECT_EQ(back(), white);
}

TEST_F(ScreenUtils, OnAOneBitScreenColoursBecomeBlackOrWhiteByLightness) {
  FakeSource none;
  Open(none);
  // Set after the window is open, so the window is made at the screen's 32 bits and just the
  // colour helpers meet a one-bit depth.
  Qor_colorDepth = 1;
  struct Case {
    RGBColor color;
    SInt32 old;
  } cases[] = {{{65535, 65535, 0}, whiteColor}, {{0, 0, 65535}, blackColor}, {{0, 65535, 0}, whiteColor},
               {{65535, 0, 0}, blackColor},    {{32768, 32768, 32768}, whiteColor}};
  for (const Case& c : cases) {
    MyRGBForeColor(&c.color);
    MyRGBBackColor(&c.color);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_EQ(fore, OldColorToRGB(c.old)) << c.color;
    EXPECT_EQ(back, OldColorToRGB(c.old)) << c.color;
  }
}

TEST_F(ScreenUtils, WorkPortsFollowTheirStatesAndReportMisuse) {
  EXPECT_EQ(screen_test::WorkPortStatus(), NOT_INITED);
  WorkPortMgr(CLOSE_WORK_PORTS, 0);
  EXPECT_EQ(messages.count(), 0u) << "closing ports never opened does nothing";
  FakeSource none;
  // Set-up alone opens the work ports; the window itself need not be open yet.
  SetupExpWindow(none.AsSource());
  EXPECT_EQ(screen_test::WorkPortStatus(), PORTS_OPEN);
  GrafPtr before;
  GetWMgrPort(&before);
  // The window manager's port is made current so that there is a known port to compare with after
  // the restore.
  SetPort(before);
  WorkPortMgr(SET_WORK_PORT, 1);
  EXPECT_EQ(screen_test::WorkPortStatus(), WORK_PORT_SET);
  EXPECT_TRUE(IsColorPort(qd.thePort));
  Point zero{0, 0};
  LocalToGlobal(&zero);
  EXPECT_EQ(zero, ExperimentWindow.origin) << "the window's coordinates";

  messages.clear();
  // The refused call must leave the saved port alone. A second save would store the work port over
  // the old one, and the restore below would then not come back to it.
  WorkPortMgr(SET_WORK_PORT, 0);
  ASSERT_EQ(messages.count(), 1u) << "setting does not nest";
  EXPECT_EQ(messages.last().header, "Assert Failure");
  EXPECT_NE(messages.last().text.find("status==PORTS_OPEN"), std::string::npos);
  WorkPortMgr(RESTORE_OLD_PORT, 0);
  EXPECT_EQ(qd.thePort, before);
  EXPECT_EQ(screen_test::WorkPortStatus(), PORTS_OPEN);

  messages.clear();
  WorkPortMgr(7, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unrecognised work port action.");
  EXPECT_EQ(messages.last().icon, 11);

  // Closing a set port gives the old port back first.
  WorkPortMgr(SET_WORK_PORT, 0);
  messages.clear();
  // Closing while a port is set counts as misuse and is reported once, but the old port still
  // comes back and the state returns to the start.
  WorkPortMgr(CLOSE_WORK_PORTS, 0);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(qd.thePort, before);
  EXPECT_EQ(screen_test::WorkPortStatus(), NOT_INITED);
}

TEST_F(ScreenUtils, SwapsKeepOneValueAndPutItBack) {
  FakeSource none;
  Open(none);
  RgnHandle clip = NewRgn(), small = NewRgn();
  GetClip(clip);
  Rect r{10, 10, 20, 20};
  RectRgn(small, &r);
  SwapClipRgn(small);
  EXPECT_TRUE(EqualRgn(qd.thePort->clipRgn, small));
  messages.clear();
  // The refused swap must not overwrite the saved region: the next call, with nullptr, still
  // brings back the original clip and not the small one.
  SwapClipRgn(small);
  EXPECT_EQ(messages.count(), 1u) << "swaps do not nest";
  SwapClipRgn(nullptr);
  EXPECT_TRUE(EqualRgn(qd.thePort->clipRgn, clip));
  // Nothing is saved any more, so putting back is misuse too and makes the second message.
  SwapClipRgn(nullptr);
  EXPECT_EQ(messages.count(), 2u);
  DisposeRgn(clip);
  DisposeRgn(small);

  // The window's pixel map goes to a buffer and comes back.
  OffscrBitMap bm;
  AllocOffscrBuf(0, &bm, 32, 0, nullptr);
  PixMapHandle own = qd.thePort->portPixMap;
  // From here until the swap back the port draws through the buffer's own pixel map, so the buffer
  // must not be freed before then.
  SwapPortBits(&bm);
  EXPECT_EQ(qd.thePort->portPixMap, BufferPixMap(bm));
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  Rect dot{5, 5, 6, 6};
  PaintRect(&dot);
  SwapPortBits(nullptr);
  EXPECT_EQ(qd.thePort->portPixMap, own);
  EXPECT_EQ(GetPixelRGB(BufferPixMap(bm), 5, 5), red);
  EXPECT_EQ(ScreenPixel(5, 5), kWhite) << "the window was not drawn into";
  FreeOffscrBuf(&bm);
}

TEST_F(ScreenUtils, MouseLinesStayInsideTheirPort) {
  FakeSource none;
  Open(none);
  FakeSource port;
  port.Set("Port", {"Left", "100", "Top", "50", "0"});
  const SInt16 index = Port(port);
  ExperimentWindow.defaultColor = RGBColor{65535, 0, 0};
  // Points are given vertical first: 20 down, 40 across. The port is 100 wide and 50 high at the
  // top left corner, so the line runs down column 40 from row 0 to row 49.
  SetMouseLocation(Point{20, 40}, 0);
  HTrackMouse(index);
  EXPECT_EQ(ScreenPixel(40, 0), kRed);
  EXPECT_EQ(ScreenPixel(40, 49), kRed);
  EXPECT_EQ(ScreenPixel(40, 50), kWhite);
  SetMouseLocation(Point{20, 500}, 0);
  HTrackMouse(index);
  EXPECT_EQ(ScreenPixel(40, 20), kWhite) << "the old line goes";
  EXPECT_EQ(ScreenPixel(99, 20), kRed) << "beyond the right edge the line keeps to right - 1";
  EXPECT_EQ(ScreenPixel(100, 20), kWhite);

  SetMouseLocation(Point{30, 60}, 0);
  VTrackMouse(index);
  EXPECT_EQ(ScreenPixel(0, 30), kRed);
  EXPECT_EQ(ScreenPixel(98, 30), kRed);
  // 300 is below the port, so the line is held at bottom - 1, which is row 49.
  SetMouseLocation(Point{300, 60}, 0);
  VTrackMouse(index);
  EXPECT_EQ(ScreenPixel(50, 30), kWhite);
  EXPECT_EQ(ScreenPixel(50, 49), kRed);
}

}  // namespace
