// The experiment window: the screen attributes from the run-time's source
// and from the current experiment, the choice of screens, the coordinate
// system, and the life cycle of set-up, opening, suspension, resumption,
// closing and shut-down.
#include "stimuli/screen/window/ExperimentWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ScreenTestSupport.h"
#include "platform/events/Events.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"

namespace {

using ExpWindow = ScreenTest;

// Takes the experiment window through its steps and checks the shared globals after each.
// SetupExpWindow reads the attributes into ExperimentWindow and the monitor variables and opens
// the work ports, InitExpWindow makes the window, and SuspendExpWindow and ResumeExpWindow give
// the screen up and take it back. CloseExpWindow removes the window and ShutDownExpWindow then
// releases the ports, so tests that set up repeatedly close and shut down between rounds.
// Rectangles are written top, left, bottom, right and points v before h, so this world is 1024
// wide and 768 high.
const Rect kWorld{0, 0, 768, 1024};

TEST_F(ExpWindow, WithoutAttributesBlackOnWhiteFromTheWorldsTopLeft) {
  FakeSource none;
  // A null source sends the set-up to the current experiment. There is none here, which accounts
  // for the one message counted after the loop; the other two sources stay silent.
  for (Ptr source : {reinterpret_cast<Ptr>(-1), none.AsSource(), static_cast<Ptr>(nullptr)}) {
    SetupExpWindow(source);
    EXPECT_EQ(ExperimentWindow.defaultColor, (RGBColor{0, 0, 0}));
    EXPECT_EQ(ExperimentWindow.backColor, (RGBColor{65535, 65535, 65535}));
    EXPECT_EQ(ExperimentWindow.origin, (Point{0, 0}));
    EXPECT_EQ(ExperimentWindow.rect, kWorld);
    EXPECT_EQ(ExperimentWindow.localCoords, kWorld);
    EXPECT_EQ(ExperimentWindow.flags.stim_port_mode, EVENT_PORTS);
    EXPECT_EQ(ExperimentWindow.flags.save_screen, 1);
    EXPECT_EQ(screen_debug, 0);
    EXPECT_EQ(Qor_colorDepth, 32);
    EXPECT_EQ(monitorOrderType, MONITOR_ORDER_RANDOM);
    ASSERT_NE(StimPortList, nullptr);
    EXPECT_EQ(PortAt(0).rect, kWorld) << "the default port covers the world";
    // The ports are open before any window exists, so a set-up needs its shut-down even when
    // InitExpWindow never ran.
    EXPECT_EQ(screen_test::WorkPortStatus(), PORTS_OPEN);
    ShutDownExpWindow();
    EXPECT_EQ(StimPortList, nullptr);
    EXPECT_EQ(screen_test::WorkPortStatus(), NOT_INITED);
  }
  EXPECT_EQ(messages.count(), 1u) << "only the shell's report that there is no current experiment";
}

TEST_F(ExpWindow, FlagsColoursAndOriginFromTheRunTimesSource) {
  struct Case {
    const char* name;
    FakeSource source;
    UInt8 portMode, saveScreen;
    SInt16 debug;
  };
  std::vector<Case> cases;
  // Present without values differs from absent: with no attribute the mode is EVENT_PORTS, as in
  // the test above, but a present one that names no port mode gives TRIAL_PORTS.
  cases.push_back({"flags present but empty", FakeSource().Set("ScreenFlags", {}), TRIAL_PORTS, 1, 0});
  cases.push_back({"no ports, no saving", FakeSource().Set("ScreenFlags", {"NoPorts NoSaveScreen"}), NO_PORTS, 0, 0});
  cases.push_back({"event ports, debug", FakeSource().Set("ScreenFlags", {"EventPorts MonitorDebug"}), EVENT_PORTS, 1, 1});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupExpWindow(c.source.AsSource());
    EXPECT_EQ(ExperimentWindow.flags.stim_port_mode, c.portMode);
    EXPECT_EQ(ExperimentWindow.flags.save_screen, c.saveScreen);
    EXPECT_EQ(screen_debug, c.debug);
    ShutDownExpWindow();
  }

  FakeSource colours;
  // DefaultColor and ForeColor both end up in defaultColor, so only one can survive. A colour is a
  // name or three 16-bit parts in the order red, green, blue, with 65535 as full strength.
  colours.Set("DefaultColor", {"green"}).Set("ForeColor", {"65535 0 0"}).Set("BackColor", {"0 0 65535"});
  SetupExpWindow(colours.AsSource());
  EXPECT_EQ(ExperimentWindow.defaultColor, (RGBColor{65535, 0, 0})) << "the foreground colour comes later and wins";
  EXPECT_EQ(ExperimentWindow.backColor, (RGBColor{0, 0, 65535}));
  ShutDownExpWindow();
}

TEST_F(ExpWindow, TheOriginPutsExperimentZeroOnAGlobalPoint) {
  FakeSource two;
  two.Set("Origin", {"20 30"});
  SetupExpWindow(two.AsSource());
  EXPECT_EQ(ExperimentWindow.origin, (Point{30, 20}));
  // The attribute gives h before v, so "20 30" becomes v 30, h 20. The local coordinates are the
  // world less the origin: top 0 - 30 = -30, left 0 - 20 = -20, bottom 768 - 30 = 738, right 1024
  // - 20 = 1004.
  EXPECT_EQ(ExperimentWindow.localCoords, (Rect{-30, -20, 738, 1004}));
  InitExpWindow(0);
  Point zero{0, 0};
  // LocalToGlobal converts through the current port, so this also relies on InitExpWindow leaving
  // the experiment window current.
  LocalToGlobal(&zero);
  EXPECT_EQ(zero, (Point{30, 20})) << "experiment (0, 0) is global h 20, v 30";
  CloseExpWindow();
  ShutDownExpWindow();
  EXPECT_EQ(messages.count(), 0u);

  FakeSource one;
  one.Set("Origin", {"20"});
  SetupExpWindow(one.AsSource());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to read the origin: two numbers are needed.");
  EXPECT_EQ(messages.last().header, "Screen Error");
  // The number that could be read is kept in spite of the report.
  EXPECT_EQ(ExperimentWindow.origin.h, 20);
  ShutDownExpWindow();

  // Cancel only: with a cancel procedure on the stack the set-up ends.
  EXPECT_FALSE(Completes([&] {
    // The report now cancels out of SetupExpWindow, so PopCancelProc is not reached and Completes
    // returns false.
    PushCancelProc([](LogicalAddress) {}, nullptr);
    SetupExpWindow(one.AsSource());
    PopCancelProc();
  }));
  // The cancelled set-up had no shut-down, so the window record and the work ports are reset
  // directly before the next rounds.
  screen_test::ResetExperimentWindow();
  screen_test::ResetWorkPorts();

  struct Word {
    const char* value;
    Point origin;
  } words[] = {{"MainScreen", {0, 0}}, {"UpperLeft", {0, 0}}, {"Top", {0, 0}}, {"left", {0, 0}}};
  for (const Word& w : words) {
    FakeSource s;
    s.Set("Origin", {w.value});
    SetupExpWindow(s.AsSource());
    EXPECT_EQ(ExperimentWindow.origin, w.origin) << w.value;
    ShutDownExpWindow();
  }
}

TEST_F(ExpWindow, OriginWordsFollowTheWorldOfTheChosenScreen) {
  // The second screen lies both lower and further right, so the four words give four different
  // points. UpperLeft takes its top 100 and its left 1024, Top only the v, Left only the h, and
  // Global neither.
  UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{100, 1024, 868, 2048}, 32}});
  struct Word {
    const char* value;
    Point origin;
  } words[] = {{"Global", {0, 0}}, {"UpperLeft", {100, 1024}}, {"Top", {100, 0}}, {"Left", {0, 1024}}};
  for (const Word& w : words) {
    FakeSource s;
    s.Set("SingleMonitor", {"2"}).Set("Origin", {w.value});
    SetupExpWindow(s.AsSource());
    EXPECT_EQ(ExperimentWindow.origin, w.origin) << w.value;
    ShutDownExpWindow();
  }
}

TEST_F(ExpWindow, AMonitorThatIsNotThereFallsBackToTheMainOne) {
  // With one screen, 2 lies just above the valid numbers and -1 below them; both must end the same
  // way.
  for (const char* number : {"2", "-1"}) {
    SCOPED_TRACE(number);
    messages.clear();
    FakeSource s;
    s.Set("SingleMonitor", {number});
    SetupExpWindow(s.AsSource());
    ASSERT_EQ(messages.count(), 1u);
    char want[128];
    std::snprintf(want, sizeof want, "%s is not a valid monitor number.\rUse main monitor instead?", number);
    EXPECT_EQ(messages.last().text, want);
    EXPECT_EQ(messages.last().icon, 2);
    EXPECT_EQ(messages.last().header, "Screen Warning");
    EXPECT_EQ(messages.last().defaultCode, MSG_OK);
    // The fallback is still a run on a single monitor: the main device is forced, and the request
    // is not simply dropped.
    EXPECT_EQ(forceOneMonitor, 1);
    EXPECT_EQ(forced_device, GetMainDevice());
    EXPECT_EQ(ExperimentWindow.rect, kWorld);
    ShutDownExpWindow();
  }
}

// Two screens side by side: the window covers both, or with "SingleMonitor"
// 2 the right one only; each screen is presented full screen and can be
// saved on its own.
TEST_F(ExpWindow, TwoScreensSideBySide) {
  UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{0, 1024, 768, 2048}, 32}});
  FakeSource both;
  both.Set("BackColor", {"red"});
  Open(both);
  // The window's rectangle is the union of both screens, 1024 + 1024 = 2048 wide.
  EXPECT_EQ(ExperimentWindow.rect, (Rect{0, 0, 768, 2048}));
  EXPECT_EQ(ScreenPixel(10, 10), kRed);
  EXPECT_EQ(FullScreenDevices().size(), 2u);
  CloseExpWindow();
  ShutDownExpWindow();
  EXPECT_FALSE(FullScreenPresentationActive());

  UseScreens({{Rect{0, 0, 768, 1024}, 32}, {Rect{0, 1024, 768, 2048}, 32}});
  FakeSource right;
  right.Set("BackColor", {"red"}).Set("SingleMonitor", {"2"});
  Open(right);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(ExperimentWindow.rect, (Rect{0, 1024, 768, 2048}));
  // Without an Origin attribute, zero is the top left of the covered world, so choosing the right
  // screen moves it to h 1024.
  EXPECT_EQ(ExperimentWindow.origin, (Point{0, 1024}));
  ASSERT_EQ(FullScreenDevices().size(), 1u);
  EXPECT_EQ(FullScreenDevices()[0], GetNextDevice(GetMainDevice()));
  // Pending drawing is flushed and presented first, so that the device image and the presented
  // image can be compared pixel by pixel.
  FlushScreenRegion(nullptr);
  PresentScreen();

  GDHandle left = GetMainDevice(), second = GetNextDevice(left);
  const ScreenImage leftImage = ReadDeviceImage(left), rightImage = ReadDeviceImage(second);
  EXPECT_NE(leftImage.At(500, 400), kRed) << "the desktop stays on the first screen";
  // The index counts presented screens, not devices: 0 is the second device here, because the
  // first one is not presented.
  EXPECT_EQ(ReadPresentedScreen(0).pixels, rightImage.pixels) << "the right screen is the one presented";
  EXPECT_EQ(ReadPresentedScreen(0).width, 1024);
  // A snapshot of each screen reads back as the screen.
  for (GDHandle gd : {left, second}) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // snapshots.
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/expwindow_screen_" + std::to_string(::getpid()) +
                             (gd == left ? "_1.png" : "_2.png");
    ASSERT_EQ(SaveDevicePNG(gd, path.c_str()), noErr);
    ScreenImage back;
    ASSERT_EQ(LoadPNG(path.c_str(), &back), noErr);
    EXPECT_EQ(back.pixels, ReadDeviceImage(gd).pixels);
    std::remove(path.c_str());
  }
}

// What a person sees as a run starts: the screen the window covers, shown
// cleared to the window's background colour at the next looks at the
// events, not the desktop and the windows that were there.
TEST_F(ExpWindow, TheRunScreenIsShownClearedBeforeTheFirstTrial) {
  struct Case {
    const char* back;  // the script's BackColor, none for the default
    uint32_t shown;
  };
  for (const Case& c : {Case{nullptr, kWhite}, Case{"red", kRed}}) {
    UseScreens({{Rect{0, 0, 120, 160}, 32}});
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    FlushScreenRegion(nullptr);
    PresentScreen();  // the desktop, as it was shown
    FakeSource source;
    if (c.back) source.Set("BackColor", {c.back});
    Open(source);
    ScreenImage shown;
    // Nothing here presents the screen; looking at the events has to do it. The loop ends at the
    // first image it can read, so a desktop shown at that point would fail the count below. It
    // gives up after 100 looks of 2 ms each, and with a real clock it sleeps so that time really
    // passes.
    for (int look = 0; look < 100 && shown.pixels.empty(); ++look) {
      EventRecord ev;
      EventAvail(everyEvent, &ev);
      shown = ReadPresentedScreen(0);
      clock_test::AdvanceMicroseconds(2000);
      if (!clock_test::IsVirtual()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(shown.width, 160) << (c.back ? c.back : "default");
    // All 160 * 120 = 19200 pixels must match; a single leftover from the desktop lowers the
    // count.
    EXPECT_EQ(std::count(shown.pixels.begin(), shown.pixels.end(), c.shown), 160 * 120)
        << (c.back ? c.back : "default");
    CloseExpWindow();
    ShutDownExpWindow();
    StopScreen();
  }
}

TEST_F(ExpWindow, TheMonitorCountStaysOne) {
  FakeSource list;
  list.Set("MonitorOrder", {"2", "1"});
  SetupExpWindow(list.AsSource());
  EXPECT_EQ(monitorOrderType, MONITOR_ORDER_LIST);
  // The set-up takes the count from the length of the list. The opening finds that 2 does not fit,
  // reports it and sets the count to 1 without touching the entries, so entry 0 can still name
  // monitor 2.
  EXPECT_EQ(totMonitors, 2);
  InitExpWindow(0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Wrong number of monitors in the monitor order.");
  EXPECT_EQ(totMonitors, 1);
  EXPECT_EQ(monitorOrder[0], 2) << "the list stays as read";
  CloseExpWindow();
  ShutDownExpWindow();

  // A word in place of a list leaves one monitor, number 1, and no mismatch to correct. Only the
  // first pair states its type; the other braces take theirs from it.
  for (auto [word, type] : {std::pair{"Sequential", MONITOR_ORDER_SEQUENTIAL}, {"rotate", MONITOR_ORDER_ROTATE},
                            {"Random", MONITOR_ORDER_RANDOM}}) {
    FakeSource s;
    s.Set("MonitorOrder", {word});
    SetupExpWindow(s.AsSource());
    EXPECT_EQ(monitorOrderType, type) << word;
    InitExpWindow(0);
    EXPECT_EQ(totMonitors, 1);
    EXPECT_EQ(monitorOrder[0], 1);
    CloseExpWindow();
    ShutDownExpWindow();
  }
}

TEST_F(ExpWindow, ScreenAttributesOfTheCurrentExperiment) {
  // A single value is the attribute's first token: two numbers are one quoted token.
  Script({"Exp::\r ForeColor: blue\r Origin: \"20 30\"\r ScreenFlags:\r MonitorOrder: 1 2\r"}, "Exp");
  // The null source makes the set-up read the Exp entry scripted above.
  SetupExpWindow(nullptr);
  EXPECT_EQ(ExperimentWindow.defaultColor, (RGBColor{0, 0, 65535}));
  EXPECT_EQ(ExperimentWindow.origin, (Point{30, 20}));
  EXPECT_EQ(ExperimentWindow.flags.stim_port_mode, TRIAL_PORTS) << "an empty flags attribute is present";
  EXPECT_EQ(monitorOrderType, MONITOR_ORDER_LIST);
  EXPECT_EQ(totMonitors, 2) << "every value of the monitor order";
  EXPECT_NE(experimentEntry, nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExpWindow, OpeningHidesTheMenuBarAndClosingGivesTheDesktopBack) {
  RgnHandle desktop = NewRgn();
  // GetGrayRgn returns the live region, so a copy is needed; otherwise the later comparison would
  // be of the region with itself.
  CopyRgn(GetGrayRgn(), desktop);
  // If the bar had no height to begin with, the zero after opening would prove nothing.
  ASSERT_GT(GetMBarHeight(), 0);
  FakeSource s;
  s.Set("BackColor", {"red"});
  Open(s);
  EXPECT_EQ(GetMBarHeight(), 0);
  EXPECT_TRUE(FullScreenPresentationActive());
  EXPECT_EQ(ScreenPixel(5, 5), kRed) << "the bar's strip is the window's";
  EXPECT_EQ(qd.thePort, ExperimentWindow.window);
  EXPECT_TRUE(ExperimentWindow.status.inited);
  CloseExpWindow();
  EXPECT_GT(GetMBarHeight(), 0);
  EXPECT_TRUE(EqualRgn(GetGrayRgn(), desktop));
  EXPECT_EQ(ExperimentWindow.window, nullptr);
  EXPECT_FALSE(FullScreenPresentationActive());
  // The window just closed was the current port, so closing has to leave another one current for
  // later drawing calls.
  EXPECT_NE(qd.thePort, nullptr);
  DisposeRgn(desktop);
}

TEST_F(ExpWindow, DebugModeShrinksTheWindowOnceAndLeavesTheDesktop) {
  RgnHandle desktop = NewRgn();
  CopyRgn(GetGrayRgn(), desktop);
  FakeSource s;
  s.Set("ScreenFlags", {"OneMonitor"});
  Open(s);
  // The world moves in by 100 at the top and 50 on the other sides: 768 - 50 = 718 and 1024 - 50 =
  // 974.
  const Rect shrunk{100, 50, 718, 974};
  EXPECT_EQ(ExperimentWindow.rect, shrunk);
  EXPECT_EQ(ExperimentWindow.localCoords, kWorld) << "the coordinates are not changed";
  EXPECT_GT(GetMBarHeight(), 0);
  EXPECT_TRUE(EqualRgn(GetGrayRgn(), desktop));
  EXPECT_FALSE(FullScreenPresentationActive());
  CloseExpWindow();
  // Opening again without a new set-up must keep the size; a second shrink would give {200, 100,
  // 668, 924}.
  InitExpWindow(0);
  EXPECT_EQ(ExperimentWindow.rect, shrunk) << "once per set-up";
  CloseExpWindow();
  EXPECT_TRUE(EqualRgn(GetGrayRgn(), desktop));
  DisposeRgn(desktop);
}

TEST_F(ExpWindow, TwoSuspensionsSaveOneImageThatOneResumptionRestores) {
  FakeSource s;
  Open(s);
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  Rect r{100, 100, 200, 300};
  PaintRect(&r);
  ASSERT_EQ(ScreenPixel(150, 150), kRed);

  SuspendExpWindow();
  // The first suspension has already erased the window, so saving again here would replace the red
  // rectangle's image with a blank one.
  SuspendExpWindow();
  EXPECT_TRUE(ExperimentWindow.status.suspended);
  EXPECT_TRUE(ExperimentWindow.status.saved);
  EXPECT_TRUE(IsPixMapBuffer(ExperimentWindow.savedBitMap));
  EXPECT_EQ(ScreenPixel(150, 150), kWhite) << "suspension erases the window";
  EXPECT_GT(GetMBarHeight(), 0) << "and shows the menu bar";

  // The image is the one taken at the first suspension.
  SetPort(ExperimentWindow.window);
  RGBForeColor(&red);
  Rect other{400, 400, 450, 450};
  PaintRect(&other);
  ResumeExpWindow();
  EXPECT_FALSE(ExperimentWindow.status.suspended);
  EXPECT_FALSE(ExperimentWindow.status.saved);
  EXPECT_EQ(ExperimentWindow.savedBitMap.baseAddr, nullptr);
  EXPECT_EQ(ScreenPixel(150, 150), kRed);
  // The square painted during the suspension is gone, because the saved image is put back over it.
  EXPECT_EQ(ScreenPixel(420, 420), kWhite);
  EXPECT_EQ(GetMBarHeight(), 0);

  SetPort(ExperimentWindow.window);
  RGBForeColor(&red);
  // The square gives the second resumption something to destroy: a restore or a clear would turn
  // this point white again.
  PaintRect(&other);
  ResumeExpWindow();
  EXPECT_EQ(ScreenPixel(420, 420), kRed) << "a second resumption does nothing";
}

TEST_F(ExpWindow, WithoutSavingTheResumptionClearsTheWindow) {
  FakeSource s;
  s.Set("ScreenFlags", {"NoSaveScreen EventPorts"}).Set("BackColor", {"0 65535 0"});
  Open(s);
  SuspendExpWindow();
  EXPECT_FALSE(ExperimentWindow.status.saved);
  EXPECT_EQ(ExperimentWindow.savedBitMap.baseAddr, nullptr);
  ResumeExpWindow();
  // With no image to put back, the resumption fills the window with the background colour; 0 65535
  // 0 reads as 0x00FF00 in 8-bit parts.
  EXPECT_EQ(ScreenPixel(300, 300), 0x00FF00u);
}

TEST_F(ExpWindow, AfterTheTrialsWereClosedAResumptionOnlyBringsTheWindowForward) {
  FakeSource s;
  Open(s);
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  Rect r{100, 100, 200, 300};
  PaintRect(&r);
  SuspendExpWindow();
  const Rect other{50, 50, 150, 250};
  // The window is made in front of the others, so the resumption has something to come forward
  // past. The title is a Pascal string, a length byte of 1 followed by its one character.
  WindowPtr front = NewCWindow(nullptr, &other, reinterpret_cast<const unsigned char*>("\1M"), true, plainDBox,
                               kFirstWindowOfClass, false, 0);
  ASSERT_EQ(FrontWindow(), front);
  // This flag puts the resumption on its short path: the window is selected and suspended is
  // cleared, but the image and the menu bar are left alone.
  g_bVBLTaskFailed = true;
  ResumeExpWindow();
  EXPECT_EQ(FrontWindow(), ExperimentWindow.window);
  EXPECT_FALSE(ExperimentWindow.status.suspended);
  EXPECT_TRUE(ExperimentWindow.status.saved) << "the image stays saved";
  EXPECT_EQ(ScreenPixel(500, 500), kWhite);
  EXPECT_EQ(ScreenPixel(150, 150), kWhite) << "not restored";
  EXPECT_GT(GetMBarHeight(), 0) << "the menu bar stays as the suspension left it";
  DisposeWindow(front);
}

TEST_F(ExpWindow, TheDefaultStimulusFontIsTheTwelvePointApplicationFont) {
  FakeSource s;
  Open(s);
  // SetFont applies the set to the current port, records it in the LAST_FONT slot and returns the
  // ascent plus the descent, without the leading.
  const SInt16 height = SetFont(DEFAULT_STIMULUS_FONT);
  EXPECT_EQ(font_sets[LAST_FONT].font_num, font_sets[DEFAULT_STIMULUS_FONT].font_num);
  EXPECT_EQ(font_sets[LAST_FONT].size, 12);
  EXPECT_EQ(font_sets[DEFAULT_STIMULUS_FONT].font_num, applFont);
  EXPECT_EQ(qd.thePort->txFont, applFont);
  EXPECT_EQ(qd.thePort->txSize, 12);
  // Measured in a port of its own.
  CGrafPort port{};
  // OpenCPort makes the new port current, so the font calls below do not touch the window's own
  // settings.
  OpenCPort(&port);
  TextFont(applFont);
  TextSize(12);
  FontInfo info{};
  GetFontInfo(&info);
  CloseCPort(&port);
  // The measuring port is a closed local, so the window has to become current again before it goes
  // out of scope.
  SetPort(ExperimentWindow.window);
  EXPECT_EQ(height, info.ascent + info.descent);
  EXPECT_GT(height, 0);
}

TEST_F(ExpWindow, TheStepsDoNothingInTheWrongState) {
  // No window exists yet, so each of the four steps has to return without acting on one.
  SuspendExpWindow();
  ResumeExpWindow();
  CloseExpWindow();
  ShutDownExpWindow();
  EXPECT_EQ(ExperimentWindow.window, nullptr);
  FakeSource s;
  Open(s);
  WindowPtr w = ExperimentWindow.window;
  // With the window open, another set-up and opening must keep the same window; replacing the
  // pointer would lose the first one.
  SetupExpWindow(reinterpret_cast<Ptr>(-1));
  InitExpWindow(0);
  EXPECT_EQ(ExperimentWindow.window, w);
  // A resumption without a suspension before it has nothing to undo.
  ResumeExpWindow();
  EXPECT_FALSE(ExperimentWindow.status.suspended);
}

}  // namespace
