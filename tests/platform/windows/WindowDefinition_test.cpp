// Custom window definitions, windows from 'WIND' templates, the menu bar
// and desktop region, and the system cursors.
#include <cstdlib>
#include <filesystem>

#include "WindowTestSupport.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/windows/SystemCursors.h"

namespace {

// An outline-only window, as an iconified window is drawn: its content and
// a tab 4 pixels below it make its only region.
int g_drawCalls = 0;
intptr_t TabbedDef(int16_t, WindowPtr window, int16_t message, intptr_t param) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  auto outline = [&](RgnHandle rgn) {
    Point o{0, 0};
    SetPort(window);
    LocalToGlobal(&o);
    Rect c{o.v, o.h, static_cast<int16_t>(o.v + 100), static_cast<int16_t>(o.h + 100)};
    Rect tab{static_cast<int16_t>(c.bottom + 4), static_cast<int16_t>(c.left + 30),
             static_cast<int16_t>(c.bottom + 19), static_cast<int16_t>(c.left + 70)};
    RgnHandle t = NewRgn();
    RectRgn(rgn, &c);
    RectRgn(t, &tab);
    UnionRgn(rgn, t, rgn);
    DisposeRgn(t);
  };
  switch (message) {
    case wDraw: ++g_drawCalls; return 0;
    case wHit: {
      PortSwitch port;
      RgnHandle r = NewRgn();
      outline(r);
      bool in = PtInRgn(UnpackHitPoint(param), r);
      DisposeRgn(r);
      return in ? (w->hilited ? wInContent : wInDrag) : wNoHit;
    }
    case kWindowMsgGetFeatures: *reinterpret_cast<uint32_t*>(param) = kWindowCanGetWindowRegion; return 1;
    case kWindowMsgGetRegion: {
      PortSwitch port;
      outline(reinterpret_cast<GetWindowRegionRec*>(param)->winRgn);
      return noErr;
    }
    default: return 0;
  }
}

TEST_F(WindowTest, CustomDefinitionSuppliesRegionsAndHits) {
  g_drawCalls = 0;
  RegisterWindowDefProc(200, TabbedDef);
  WindowPtr icon = Make(Rect{500, 100, 600, 200}, 200 * 16);
  WindowPtr doc = Make(Rect{100, 400, 300, 700});
  RegisterWindowDefProc(200, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(GetWindowDefProc(icon), &TabbedDef);
  EXPECT_GT(g_drawCalls, 0);
  auto* p = reinterpret_cast<WindowPeek>(icon);
  EXPECT_EQ((**p->strucRgn).rgnBBox, (Rect{500, 100, 619, 200}));
  EXPECT_EQ((**p->contRgn).rgnBBox, (Rect{500, 100, 619, 200}));
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(Point{610, 150}, &hit), inDrag);  // on the tab, while inactive
  EXPECT_EQ(hit, icon);
  EXPECT_EQ(FindWindow(Point{610, 110}, &hit), inDesk);  // beside the tab
  SelectWindow(icon);
  EXPECT_EQ(FindWindow(Point{550, 150}, &hit), inContent);
  EXPECT_EQ(hit, icon);
  Rect bounds;
  EXPECT_EQ(GetWindowBounds(icon, kWindowTitleBarRgn, &bounds), noErr);
  EXPECT_EQ(bounds, (Rect{500, 100, 619, 200}));
  // The standard definition does not know every code.
  RgnHandle r = NewRgn();
  EXPECT_EQ(GetWindowRegion(doc, kWindowCollapseBoxRgn, r), errWindowRegionCodeInvalid);
  DisposeRgn(r);
}

TEST_F(WindowTest, WindowFromTemplate) {
  std::string dir = (std::filesystem::temp_directory_path() / "mentova-wind-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = std::string(dir) + "/w.rsrc";
  CreateResFilePath(path.c_str());
  SInt16 ref = OpenResFilePath(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  // bounds 40,50,240,350; procID 8; visible; close box; refCon 7; "Log".
  const unsigned char bytes[] = {0, 40, 0, 50, 0, 240, 1, 94, 0, 8, 1, 0, 1, 0, 0, 0, 0, 7, 3, 'L', 'o', 'g'};
  Handle h = NewHandle(sizeof bytes);
  std::memcpy(*h, bytes, sizeof bytes);
  AddResource(h, 'WIND', 128, nullptr);
  ASSERT_EQ(ResError(), noErr);
  WindowPtr w = GetNewCWindow(128, nullptr, kFirstWindowOfClass);
  ASSERT_NE(w, nullptr);
  made_.push_back(w);
  Rect bounds;
  GetWindowBounds(w, kWindowContentRgn, &bounds);
  EXPECT_EQ(bounds, (Rect{40, 50, 240, 350}));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(GetWindowGoAwayFlag(w));
  EXPECT_TRUE(GetWindowZoomFlag(w));
  EXPECT_EQ(GetWRefCon(w), 7);
  Str255 t;
  GetWTitle(w, t);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "Log");
  EXPECT_EQ(GetNewWindow(999, nullptr, kFirstWindowOfClass), nullptr);
  EXPECT_EQ(MemError(), resNotFound);
  CloseResFile(ref);
  std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, HidingTheMenuBarGivesItsAreaToTheDesktop) {
  EXPECT_EQ(GetMBarHeight(), 20);
  RgnHandle gray = GetGrayRgn();
  EXPECT_FALSE(PtInRgn(Point{5, 5}, gray));
  EXPECT_TRUE(PtInRgn(Point{25, 5}, gray));
  // A borderless window over the whole screen, as a run uses.
  Rect screen{0, 0, 768, 1024};
  WindowPtr w = Make(screen, plainDBox, false);
  HideMenuBar();
  EXPECT_EQ(GetMBarHeight(), 0);
  EXPECT_TRUE(PtInRgn(Point{5, 5}, gray));
  ShowWindow(w);
  EXPECT_TRUE(PtInRgn(Point{5, 5}, w->visRgn));
  // The whole screen is the window's: the content drawn is what shows.
  EXPECT_EQ(ScreenPixel(5, 5), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  DisposeWindow(w);
  ShowMenuBar();
  EXPECT_EQ(GetMBarHeight(), 20);
  EXPECT_FALSE(PtInRgn(Point{5, 5}, gray));
  EXPECT_EQ(ScreenPixel(5, 19), (RGBColor{0, 0, 0}));  // the bar's bottom line
}

TEST(SystemCursors, BuiltInsAndNestedHiding) {
  for (int16_t id : {iBeamCursor, crossCursor, plusCursor, watchCursor}) {
    SCOPED_TRACE(id);
    CursHandle h = GetCursor(id);
    ASSERT_NE(h, nullptr);
    const Cursor* c = SystemCursor(id);
    EXPECT_EQ(std::memcmp(*h, c, sizeof(Cursor)), 0);
    // The hot spot lies on a set pixel of the image.
    EXPECT_TRUE(CursorBit(c->data, c->hotSpot.h, c->hotSpot.v) || id == watchCursor);
  }
  EXPECT_EQ(GetCursor(77), nullptr);
  InitCursor();
  ASSERT_TRUE(SetCursorByID(watchCursor));
  CursorState state = GetCursorState();
  EXPECT_EQ(std::memcmp(&state.cursor, SystemCursor(watchCursor), sizeof(Cursor)), 0);
  HideCursor();
  HideCursor();
  ShowCursor();
  EXPECT_FALSE(GetCursorState().Visible());
  ShowCursor();
  EXPECT_TRUE(GetCursorState().Visible());
  EXPECT_FALSE(SetCursorByID(77));
  InitCursor();
}

}  // namespace

namespace {

TEST_F(WindowTest, DesktopDrawingFollowsReplacedScreens) {
  // The screens change under a running desktop: its drawing must land in
  // the new pixels, not the freed ones.
  SetVirtualScreens({VirtualScreen{Rect{0, 0, 480, 640}, 8}});
  HideMenuBar();
  RGBColor a = ScreenPixel(10, 5), b = ScreenPixel(11, 5);
  EXPECT_NE(a, b);  // the desktop pattern now covers the bar's area
  ShowMenuBar();
  EXPECT_EQ(ScreenPixel(10, 19), (RGBColor{0, 0, 0}));
}

}  // namespace
