// Zoom clients and the zoom animation: where the trail starts, its steps
// on the virtual clock, and that it leaves nothing behind.
#include "toolkit/windows/ZoomDisplay.h"

#include <string>

#include "WindowsTestSupport.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/Screen.h"

namespace {

// These tests run ZoomDisplay and ZoomRect and judge the animation mostly from screen images taken
// while it runs. The client procs answer from the shared records `front` and `back`, RecordWait
// stores the clock and the screen at each wait, and CatchReport collects reported messages. The
// fixture resets those globals and installs both hooks first. A typical test then makes its
// windows, registers clients, flushes and reads a reference image, zooms, and compares the stored
// frames with that image.
struct Client {
  bool reports = false;
  Rect box{};  // local to the client window
  int calls = 0;
};
Client front, back;

// The call is counted before the answer is chosen, so `calls` shows that the search asked this
// client even if it reports nothing. Without a report the caller's box stays untouched.
short FrontProc(WindowPtr, Rect* box, EntryRef*, SInt32) {
  ++front.calls;
  if (front.reports) *box = front.box;
  return front.reports;
}
short BackProc(WindowPtr, Rect* box, EntryRef*, SInt32) {
  ++back.calls;
  if (back.reports) *box = back.box;
  return back.reports;
}

struct Wait {
  short number;
  UInt32 ticks;
  ScreenImage screen;
};
std::vector<Wait> waits;
// The screen has to be read inside the hook, because the trail is erased again before the zoom
// returns. waits[k] is the state at wait k + 1.
void RecordWait(short wait) { waits.push_back({wait, TickCount(), ReadScreenImage()}); }

struct Report {
  std::string header, text;
  short icon;
};
std::vector<Report> reports;
// Header and text are copied into strings, so the caller's buffers need not outlive the call. With
// either one null, nothing is recorded and `result` is left alone.
short CatchReport(short* result, char* header, short icon, char* text) {
  if (!header || !text) return 0;
  reports.push_back({header, text, icon});
  *result = 1;
  return 1;
}

// Each side moves on its own in sevenths, truncated to whole pixels: k = 0 gives `from` and k = 7
// gives `to`. From the empty corner to {300, 420, 500, 700}, k = 1 gives {42, 60, 71, 100}.
Rect Step(const Rect& from, const Rect& to, int k) {
  auto at = [k](short a, short b) { return static_cast<short>(a + (b - a) * k / 7); };
  return Rect{at(from.top, to.top), at(from.left, to.left), at(from.bottom, to.bottom), at(from.right, to.right)};
}

// Pixels of the rectangle's left edge (inside its top and bottom) that
// differ between two images.
int ChangedOnLeftEdge(const ScreenImage& a, const ScreenImage& b, const Rect& r) {
  // The rows nearest the corners are left out. A rectangle from row 170 to 210 is checked on rows
  // 171 to 208, so the count can reach 38.
  int n = 0;
  for (int v = r.top + 1; v < r.bottom - 1; ++v) n += a.At(r.left, v) != b.At(r.left, v);
  return n;
}

// Both client procs ignore their entry argument, so a non-null address is enough. No EntryRef
// lives there, and nothing may read through it.
EntryRef* const kEntry = reinterpret_cast<EntryRef*>(0x1000);

class ZoomTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    front = Client{};
    back = Client{};
    waits.clear();
    reports.clear();
    toolkit_test::SetZoomWaitProc(RecordWait);
    MsgPrintStartHook = CatchReport;
  }
  void TearDown() override {
    toolkit_test::SetZoomWaitProc(nullptr);
    MsgPrintStartHook = nullptr;
    while (zooms && zooms->count > 0) RemoveListItem(zooms, 0);
    // The base class disposes of the windows, so the client list is emptied before that. Clients
    // left in it would also be searched by the next test.
    WindowsTest::TearDown();
  }
  // A hidden document window with its content at `r`.
  WindowPtr Hidden(const Rect& r) {
    WindowPtr w = NewCWindow(nullptr, &r, Title("Zoomed"), false, noGrowDocProc, kFirstWindowOfClass, true, 0);
    made_.push_back(w);
    return w;
  }
  WindowPtr Shown(const Rect& r) {
    WindowPtr w = NewCWindow(nullptr, &r, Title("Client"), true, noGrowDocProc, kFirstWindowOfClass, true, 0);
    made_.push_back(w);
    return w;
  }
};

TEST_F(ZoomTest, WithoutAClientTheTrailGrowsFromTheCornerOverElevenTicksThenShows) {
  const Rect to{300, 420, 500, 700};
  WindowPtr w = Hidden(to);
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  const UInt32 start = TickCount();
  ZoomDisplay(ZOOM_AND_SHOW, w, kEntry, 'tag ');
  // Eleven waits of one tick each. The hook runs after the clock has moved, which is why the
  // fourth wait, waits[3], reads start + 4.
  EXPECT_EQ(TickCount() - start, 11u);
  ASSERT_EQ(waits.size(), 11u);
  EXPECT_EQ(waits[3].ticks - start, 4u);
  const Rect from{0, 0, 0, 0};
  const ScreenImage& fourth = waits[3].screen;
  // The first wait shows R(0), so the fourth shows the trail up to R(3). A quarter of each edge
  // has to differ, which leaves the outline's pattern open: R(3) spans rows 128 to 214 and needs
  // more than 21 changed pixels.
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const Rect r = Step(from, to, k);
    EXPECT_GT(ChangedOnLeftEdge(before, fourth, r), (r.bottom - r.top) / 4);
  }
  EXPECT_LT(ChangedOnLeftEdge(before, fourth, Step(from, to, 4)), 3) << "R(4) is not drawn yet";
  EXPECT_TRUE(IsWindowVisible(w));
  // Nothing of the trail is left outside the window that now shows.
  FlushScreenRegion(nullptr);
  const ScreenImage after = ReadScreenImage();
  Rect frame;
  GetWindowBounds(w, kWindowStructureRgn, &frame);
  // The structure bounds take in the frame and title bar, which lie outside the content and are
  // newly drawn too. Pixels beyond them must match the earlier image exactly.
  int stray = 0;
  for (int v = 0; v < after.height; ++v)
    for (int h = 0; h < after.width; ++h)
      if (!PtInRect(Point{static_cast<short>(v), static_cast<short>(h)}, &frame))
        stray += after.At(h, v) != before.At(h, v);
  EXPECT_EQ(stray, 0);
}

TEST_F(ZoomTest, TheTrailLeavesTheScreenAsItsPngFromBefore) {
  Shown(Rect{100, 100, 300, 400});
  FlushScreenRegion(nullptr);
  const std::string path = testing::TempDir() + "zoom-before.png";
  ASSERT_EQ(SaveScreenPNG(path.c_str()), noErr);
  const Rect from{120, 140, 160, 240}, to{200, 300, 600, 900};
  ZoomRect(&to, &from);
  // Without this check the comparison below would also pass if the zoom had drawn nothing.
  EXPECT_NE(waits[5].screen.pixels, waits[0].screen.pixels) << "the trail showed";
  ScreenImage saved;
  ASSERT_EQ(LoadPNG(path.c_str(), &saved), noErr);
  const std::string again = testing::TempDir() + "zoom-after.png";
  ASSERT_EQ(SaveScreenPNG(again.c_str()), noErr);
  ScreenImage after;
  ASSERT_EQ(LoadPNG(again.c_str(), &after), noErr);
  EXPECT_EQ(after.pixels, saved.pixels);
}

TEST_F(ZoomTest, TheFrontmostClientsBoxInGlobalCoordinatesStartsTheTrail) {
  WindowPtr clientBack = Shown(Rect{100, 500, 400, 900});
  WindowPtr clientFront = Shown(Rect{150, 80, 450, 400});
  InstallZoomClient(clientBack, BackProc);
  InstallZoomClient(clientFront, FrontProc);
  front.reports = back.reports = true;
  // Both clients report the same local box, so the place on screen tells which one answered: {170,
  // 110, 210, 210} for the front client, {120, 530, 160, 630} for the back one.
  front.box = Rect{20, 30, 60, 130};
  back.box = Rect{20, 30, 60, 130};
  WindowPtr w = Hidden(Rect{300, 600, 500, 800});
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  ZoomDisplay(ZOOM_AND_SHOW, w, kEntry, 0);
  EXPECT_EQ(front.calls, 1);
  EXPECT_EQ(back.calls, 0);
  const Rect global{170, 110, 210, 210};  // the box moved by the content's corner
  EXPECT_GT(ChangedOnLeftEdge(before, waits[0].screen, global), 10);
}

TEST_F(ZoomTest, AClientWithTheEntryScrolledOutOfViewEndsTheSearch) {
  WindowPtr clientBack = Shown(Rect{100, 500, 400, 900});
  WindowPtr clientFront = Shown(Rect{150, 80, 450, 400});
  InstallZoomClient(clientBack, BackProc);
  InstallZoomClient(clientFront, FrontProc);
  front.reports = back.reports = true;
  // In global coordinates this is {-50, 110, -10, 210}, wholly above the content that starts at
  // row 150. The client still answers yes, and that alone stops the search.
  front.box = Rect{-200, 30, -160, 130};  // above the content
  back.box = Rect{20, 30, 60, 130};
  WindowPtr w = Hidden(Rect{300, 600, 500, 800});
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  ZoomDisplay(ZOOM_AND_SHOW, w, kEntry, 0);
  EXPECT_EQ(front.calls, 1);
  EXPECT_EQ(back.calls, 0) << "the search ended at the front client";
  EXPECT_EQ(waits[0].screen.pixels, before.pixels) << "R(0) is the empty corner";
}

TEST_F(ZoomTest, AHiddenClientNeitherAnswersNorEndsTheSearch) {
  WindowPtr clientBack = Shown(Rect{100, 80, 400, 500});
  const Rect hiddenRect{150, 80, 450, 400};
  // Made last, this window would come before clientBack in the search if it were visible. Its box
  // would then start the trail at row 170 instead of 120.
  WindowPtr clientFront = NewCWindow(nullptr, &hiddenRect, Title("Hidden"), false, noGrowDocProc,
                                     kFirstWindowOfClass, true, 0);
  made_.push_back(clientFront);
  InstallZoomClient(clientBack, BackProc);
  InstallZoomClient(clientFront, FrontProc);
  front.reports = back.reports = true;
  front.box = back.box = Rect{20, 30, 60, 130};
  WindowPtr w = Hidden(Rect{300, 600, 500, 800});
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  ZoomDisplay(ZOOM_AND_SHOW, w, kEntry, 0);
  EXPECT_EQ(front.calls, 0);
  EXPECT_EQ(back.calls, 1);
  const Rect global{120, 110, 160, 210};
  EXPECT_GT(ChangedOnLeftEdge(before, waits[0].screen, global), 10);
}

TEST_F(ZoomTest, HidingZoomsFromTheWindowBackIntoTheBox) {
  WindowPtr client = Shown(Rect{100, 500, 400, 900});
  InstallZoomClient(client, FrontProc);
  front.reports = true;
  front.box = Rect{20, 30, 60, 130};
  const Rect content{450, 100, 650, 400};
  WindowPtr w = Shown(content);
  // `w` was made last and so was in front; this brings the client window forward before `w` is
  // hidden.
  SelectWindow(client);
  ZoomDisplay(HIDE_AND_ZOOM, w, kEntry, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  ASSERT_EQ(waits.size(), 11u);
  // R(0) is the window's content, drawn over the desktop it left.
  FlushScreenRegion(nullptr);
  const ScreenImage after = ReadScreenImage();
  // The reference is the image after the zoom, when the desktop is bare where the window stood. An
  // image from before would still hold the window itself.
  EXPECT_GT(ChangedOnLeftEdge(after, waits[0].screen, content), 50);
  EXPECT_EQ(front.calls, 1);
}

TEST_F(ZoomTest, RemovingAClientTwiceReportsTheSecondTime) {
  WindowPtr client = Shown(Rect{100, 100, 300, 300});
  InstallZoomClient(client, FrontProc);
  // Two installs make two records, so two removals succeed in silence and the third has nothing
  // left to remove.
  InstallZoomClient(client, FrontProc);  // no duplicate check
  RemoveZoomClient(client);
  RemoveZoomClient(client);
  EXPECT_TRUE(reports.empty());
  RemoveZoomClient(client);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].icon, 11);
  EXPECT_EQ(reports[0].text, "The window has no zoom record.");
}

}  // namespace
