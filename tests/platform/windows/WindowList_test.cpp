// The window list: order, layers, visibility, hit testing, regions,
// activation and update events.
#include "WindowTestSupport.h"

namespace {

const Rect kA{100, 100, 300, 400};
const Rect kB{150, 200, 350, 500};

TEST_F(WindowTest, NewWindowsGoInFrontBehindOrAtTheBack) {
  WindowPtr a = Make(kA);
  WindowPtr b = Make(kB);  // in front of a
  WindowPtr c = Make(kB, documentProc, true, nullptr);  // behind all
  WindowPtr d = Make(kB, documentProc, true, b);        // right behind b
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{b, d, a, c}));
  EXPECT_EQ(FrontWindow(), b);

  SendBehind(b, a);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{d, a, b, c}));
  BringToFront(c);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{c, d, a, b}));
  SelectWindow(a);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{a, c, d, b}));
  EXPECT_TRUE(IsWindowHilited(a));
  EXPECT_FALSE(IsWindowHilited(c));
}

TEST_F(WindowTest, FloatingWindowsStayAboveDocuments) {
  WindowPtr palette = Make(Rect{60, 600, 200, 700}, floatProc);
  WindowPtr doc = Make(kA);
  EXPECT_EQ(Order(), (std::vector<WindowPtr>{palette, doc}));
  SelectWindow(doc);
  EXPECT_EQ(Order().front(), palette);
  EXPECT_EQ(FrontWindow(), palette);
  EXPECT_EQ(FrontNonFloatingWindow(), doc);
  // Both show as active: the palette always, the document as the front one.
  EXPECT_TRUE(IsWindowHilited(palette));
  EXPECT_TRUE(IsWindowHilited(doc));
  // A floating window cannot be sent behind a document.
  SendBehind(palette, doc);
  EXPECT_EQ(Order().front(), palette);
}

TEST_F(WindowTest, InvisibleWindowsAreListedButNotFront) {
  WindowPtr a = Make(kA);
  WindowPtr hidden = Make(kB, documentProc, false);
  EXPECT_EQ(Order().front(), hidden);
  EXPECT_EQ(FrontWindow(), a);
  EXPECT_FALSE(IsWindowVisible(hidden));
  ShowWindow(hidden);
  EXPECT_EQ(FrontWindow(), hidden);
  HideWindow(hidden);
  EXPECT_EQ(FrontWindow(), a);
  EXPECT_TRUE(IsWindowHilited(a));
}

TEST_F(WindowTest, RegionsOfTheStandardFrames) {
  struct Case {
    int16_t procID;
    Rect structureBox;  // bounding box of the structure for content kA
  };
  const Case cases[] = {
      {documentProc, {81, 99, 302, 402}},   // title bar, one-pixel frame and shadow
      {noGrowDocProc, {81, 99, 302, 402}},
      {zoomDocProc, {81, 99, 302, 402}},
      {dBoxProc, {92, 92, 308, 408}},       // eight pixels all round
      {plainDBox, {99, 99, 301, 401}},      // one pixel
      {altDBoxProc, {99, 99, 303, 403}},    // one pixel and a two-pixel shadow
      {movableDBoxProc, {81, 99, 302, 402}},
      {floatProc, {89, 99, 302, 402}},      // the small title bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procID);
    WindowPtr w = Make(kA, c.procID);
    ASSERT_NE(w, nullptr);
    auto* peek = reinterpret_cast<WindowPeek>(w);
    EXPECT_EQ((**peek->contRgn).rgnBBox, kA);
    EXPECT_EQ((**peek->strucRgn).rgnBBox, c.structureBox);
    Rect local;
    GetWindowPortBounds(w, &local);
    EXPECT_EQ(local, (Rect{0, 0, 200, 300}));
    DisposeWindow(w);
  }
}

TEST_F(WindowTest, VisibleRegionLeavesOutWindowsInFrontAndTheMenuBar) {
  WindowPtr back = Make(Rect{10, 10, 200, 300});  // its top lies under the menu bar
  WindowPtr front = Make(kB);
  auto* bp = reinterpret_cast<WindowPeek>(back);
  // Local coordinates: the content's top-left is (0, 0).
  Point underFront{static_cast<int16_t>(kB.top - 10 + 5), static_cast<int16_t>(kB.left - 10 + 5)};
  Point underBar{2, 50};
  Point free{100, 20};
  EXPECT_FALSE(PtInRgn(Point{static_cast<int16_t>(kB.top - 19 - 10), static_cast<int16_t>(kB.left - 10 + 50)},
                       bp->port.visRgn));  // under front's title bar
  EXPECT_FALSE(PtInRgn(underFront, bp->port.visRgn));
  EXPECT_FALSE(PtInRgn(underBar, bp->port.visRgn));
  EXPECT_TRUE(PtInRgn(free, bp->port.visRgn));
  HideWindow(front);
  EXPECT_TRUE(PtInRgn(underFront, bp->port.visRgn));
  HideMenuBar();
  EXPECT_TRUE(PtInRgn(underBar, bp->port.visRgn));
  ShowMenuBar();
  EXPECT_FALSE(PtInRgn(underBar, bp->port.visRgn));
}

TEST_F(WindowTest, FindWindowPartCodes) {
  WindowPtr back = Make(Rect{400, 100, 600, 400}, zoomDocProc);
  WindowPtr front = Make(kA, zoomDocProc);
  struct Case {
    Point where;
    int16_t part;
    WindowPtr window;
  };
  const Case cases[] = {
      {{5, 300}, inMenuBar, nullptr},
      {{50, 50}, inDesk, nullptr},
      {{150, 200}, inContent, front},
      {{90, 250}, inDrag, front},                  // title bar
      {{90, 112}, inGoAway, front},                // close box
      {{90, 388}, inZoomOut, front},               // zoom box, not at the standard state
      {{295, 395}, inGrow, front},                 // grow box
      {{500, 200}, inContent, back},
      {{390, 112}, inDrag, back},                  // an inactive window has no boxes
      {{595, 395}, inContent, back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.where.v << "," << c.where.h);
    WindowPtr hit = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(c.where, &hit), c.part);
    EXPECT_EQ(hit, c.window);
  }
  HideMenuBar();
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(Point{5, 300}, &hit), inDesk);
}

TEST_F(WindowTest, SelectingActivatesTheNewAndDeactivatesThePrevious) {
  WindowPtr a = Make(kA);
  auto first = DrainWindowEvents();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].what, activateEvt);
  EXPECT_EQ(first[0].window, a);
  EXPECT_TRUE(first[0].active);

  WindowPtr b = Make(kB);
  DrainWindowEvents();
  SelectWindow(a);
  auto seen = DrainWindowEvents();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].what, activateEvt);
  EXPECT_EQ(seen[0].window, b);
  EXPECT_FALSE(seen[0].active);
  EXPECT_EQ(seen[1].what, activateEvt);
  EXPECT_EQ(seen[1].window, a);
  EXPECT_TRUE(seen[1].active);
  EXPECT_TRUE(IsWindowHilited(a));
  EXPECT_FALSE(IsWindowHilited(b));

  // Selecting the front window again changes nothing.
  SelectWindow(a);
  EXPECT_TRUE(DrainWindowEvents().empty());
}

TEST_F(WindowTest, DisposingTheFrontWindowActivatesTheNext) {
  WindowPtr a = Make(kA);
  WindowPtr b = Make(kB);
  DrainWindowEvents();
  DisposeWindow(b);
  auto seen = DrainWindowEvents();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].what, activateEvt);
  EXPECT_EQ(seen[0].window, a);
  EXPECT_TRUE(seen[0].active);
  for (const Seen& s : seen) EXPECT_NE(s.window, nullptr) << "an event for a disposed window";
}

TEST_F(WindowTest, UncoveredAreaGetsExactlyOneUpdate) {
  WindowPtr back = Make(kA);
  WindowPtr front = Make(kB);
  DrainWindowEvents();
  HideWindow(front);
  auto seen = DrainWindowEvents();
  std::vector<Seen> updates;
  for (const Seen& s : seen)
    if (s.what == updateEvt) updates.push_back(s);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].window, back);
  // The part of back's content that front's structure covered.
  RgnHandle expected = NewRgn();
  RgnHandle cover = NewRgn();
  GetWindowStructureRgn(front, cover);
  GetWindowContentRgn(back, expected);
  SectRgn(expected, cover, expected);
  EXPECT_EQ(updates[0].region, RectsOf(expected));
  DisposeRgn(expected);
  DisposeRgn(cover);
  EXPECT_TRUE(DrainWindowEvents().empty());
}

TEST_F(WindowTest, UncoveredDesktopIsRepainted) {
  WindowPtr w = Make(Rect{100, 100, 200, 200});
  // The desktop's gray pattern shows black and white pixels side by side.
  RGBColor a = ScreenPixel(150, 150), b = ScreenPixel(151, 150);
  EXPECT_EQ(a, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));  // the window's content
  EXPECT_EQ(b, a);
  HideWindow(w);
  a = ScreenPixel(150, 150);
  b = ScreenPixel(151, 150);
  EXPECT_NE(a, b);
}

TEST_F(WindowTest, InvalidateAndValidateInLocalCoordinates) {
  WindowPtr w = Make(kA);
  DrainWindowEvents();
  SetPort(w);
  Rect bad{10, 10, 20, 30};
  InvalRect(&bad);
  Rect good{10, 10, 20, 20};
  ValidRect(&good);
  RgnHandle upd = NewRgn();
  GetWindowUpdateRgn(w, upd);
  EXPECT_EQ(RectsOf(upd), (std::vector<Rect>{{110, 120, 120, 130}}));
  // Outside the content nothing is added.
  Rect outside{-50, -50, -10, -10};
  InvalRect(&outside);
  GetWindowUpdateRgn(w, upd);
  EXPECT_EQ(RectsOf(upd).size(), 1u);
  DisposeRgn(upd);

  // During the update the port sees only the part being drawn.
  BeginUpdate(w);
  EXPECT_EQ((**w->visRgn).rgnBBox, (Rect{10, 20, 20, 30}));
  EndUpdate(w);
  EXPECT_EQ((**w->visRgn).rgnBBox, (Rect{0, 0, 200, 300}));
  EXPECT_TRUE(DrainWindowEvents().empty());
}

TEST_F(WindowTest, EventMessagesOfDisposedWindowsNameNoWindow) {
  WindowPtr w = Make(kA);
  uintptr_t message = WindowEventMessage(w);
  EXPECT_NE(message, 0u);
  EXPECT_EQ(WindowFromEventMessage(message), w);
  DisposeWindow(w);
  EXPECT_EQ(WindowFromEventMessage(message), nullptr);
  EXPECT_EQ(WindowEventMessage(w), 0u);
}

TEST_F(WindowTest, CreationFailsCleanlyWhenMemoryIsShort) {
  // Each allocation of a creation in turn fails; none may leak or leave a
  // half-made window in the list. (A few allocations of the drawing layer
  // recover by themselves, so some creations succeed.)
  int failures = 0;
  for (int n = 1; n <= 40; ++n) {
    memory_test::FailNthAllocation(n);
    Rect r = kA;
    WindowPtr w = NewCWindow(nullptr, &r, Title("x"), true, zoomDocProc, kFirstWindowOfClass, true, 0);
    memory_test::FailNthAllocation(0);
    if (w) {
      EXPECT_EQ(MemError(), noErr);
      DisposeWindow(w);
    } else {
      ++failures;
      EXPECT_EQ(MemError(), memFullErr) << n;
    }
    EXPECT_EQ(GetWindowList(), nullptr) << n;
  }
  EXPECT_GE(failures, 9);
}

TEST_F(WindowTest, CallerStorageIsKeptAndTitleAndRefConReadBack) {
  WindowRecord storage;
  Rect r = kA;
  WindowPtr w = NewWindow(&storage, &r, Title("Data"), true, noGrowDocProc, kFirstWindowOfClass, false, 42);
  ASSERT_EQ(w, reinterpret_cast<WindowPtr>(&storage));
  EXPECT_EQ(storage.windowKind, userKind);
  EXPECT_EQ(GetWRefCon(w), 42);
  Str255 t;
  GetWTitle(w, t);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "Data");
  SetWTitle(w, Title("Renamed data window"));
  GetWTitle(w, t);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "Renamed data window");
  EXPECT_GT(storage.titleWidth, 0);
  CloseWindow(w);
  EXPECT_EQ(GetWindowList(), nullptr);
}

}  // namespace

namespace {

TEST_F(WindowTest, UncoveredContentIsErasedWithTheContentColour) {
  WindowPtr back = Make(kA);
  const RGBColor grey{0x4040, 0x4040, 0x4040};  // exact at 8 bits a component
  SetWindowContentColor(back, &grey);
  RGBColor read;
  GetWindowContentColor(back, &read);
  EXPECT_EQ(read, grey);
  WindowPtr front = Make(kB);
  EXPECT_EQ(ScreenPixel(250, 200), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));  // front's content
  HideWindow(front);
  EXPECT_EQ(ScreenPixel(250, 200), grey);
  EXPECT_EQ(ScreenPixel(150, 120), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));  // never covered
}

}  // namespace
