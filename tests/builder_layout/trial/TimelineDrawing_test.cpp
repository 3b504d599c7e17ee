// Drawing the time-lines: bar widths for drawing and for hits, the room of
// input-condition marks in the outlines, the fills of selected and
// unselected bars, the end handle added over, black and white, and one
// picture of the whole window.
#include "builder_layout/trial/TimelineDrawing.h"

#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"

namespace {

using edit_test::Strings;

// A at 100 ms for 500 (selected later), B at 200 for 400 one row lower,
// Z of 0 ms.
const std::vector<std::pair<std::string, Strings>> kBars = {
    {"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
    {"B", {"EventType: Text", "Onset: 200 after end of START", "Duration: 400"}},
    {"Z", {"EventType: Text", "Onset: 300 after end of START", "Duration: 0"}},
};

// Bars are laid out at a fixed scale and then read back from the screen, so each test measures the
// pixels the window really shows.
class TimelineDrawingTest : public TrialTest {
 protected:
  // Returns null when the window can't be opened, so callers assert on it first. The window is
  // shown, selected and drained before the span is set to 0 .. 2000 ms, which keeps the bar
  // geometry independent of the span chosen on opening.
  WindowPtr Shown() {
    WindowPtr w = Open();
    if (!w) return nullptr;
    ShowWindow(w);
    SelectWindow(w);
    Drain();
    TrialWindow* t = Win();
    t->start_time = 0;
    t->end_time = t->view_time = 2000;
    return w;
  }
  // The bar of event `name` as drawn, in global coordinates.
  Rect Bar(WindowPtr w, const char* name, short nonDraw = 0) {
    Rect a = ItemRect(w, trl_Timelines), bar{};
    InsetRect(&a, 1, 1);
    GetTimelineBox(Win(), Index(name), &a, &bar, nullptr, nonDraw);
    // Point takes v before h. The corners go to global coordinates because Pixel reads the whole
    // screen, not the window.
    Point tl = Global(w, Point{bar.top, bar.left}), br = Global(w, Point{bar.bottom, bar.right});
    return Rect{tl.v, tl.h, br.v, br.h};
  }
  // Takes h first, unlike Point. The mask drops the top byte so that values compare as plain
  // 0xRRGGBB.
  static uint32_t Pixel(short h, short v) { return ReadScreenImage().At(h, v) & 0xFFFFFF; }
};

// Only the right edge moves for hits: both boxes start at the same pixel, and the hit box runs 8
// pixels on from there.
TEST_F(TimelineDrawingTest, AZeroLengthBarIsOnePixelWideAndEightForHits) {
  OpenTrial(kBars);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect drawn = Bar(w, "Z"), hit = Bar(w, "Z", 1);
  EXPECT_EQ(drawn.right - drawn.left, 1);
  EXPECT_EQ(hit.right - hit.left, 8);
  EXPECT_EQ(hit.left, drawn.left);
}

TEST_F(TimelineDrawingTest, ThreeInputConditionsTakeAFiftyOnePixelStrip) {
  OpenTrial(kBars);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  // The three conditions are faked by setting the type and the count directly, which is enough for
  // the outline to reserve their room.
  EventItem& a = t->event[Index("A")];
  a.e.durationType = d_input_mask;
  a.e.durListCount = 3;
  RgnHandle icons = NewRgn();
  MakeIconDragRgn(nullptr, nullptr, nullptr, icons, nullptr, nullptr, t, Index("A"), 0, 0, 0);
  Rect area = ItemRect(w, trl_Timelines), bar{};
  InsetRect(&area, 1, 1);
  GetTimelineBox(t, Index("A"), &area, &bar, nullptr, 1);
  const short right = static_cast<short>(bar.right + 1);  // outlines widen the bar by 1
  const short v = static_cast<short>(bar.top - 10);
  // The strip covers offsets 0 to 50 from the outline's right edge, 51 pixels or 17 for each
  // condition, so offset 51 is the first one outside.
  EXPECT_TRUE(PtInRgn(Point{v, static_cast<short>(right + 50)}, icons));
  EXPECT_FALSE(PtInRgn(Point{v, static_cast<short>(right + 51)}, icons));
  // No real conditions stand behind the count, so both fields go back to what the script gave
  // before the test ends.
  a.e.durListCount = 0;
  a.e.durationType = d_msecs;
  DisposeRgn(icons);
}

TEST_F(TimelineDrawingTest, SelectedAndUnselectedFillsAndTheHandleAddedOver) {
  OpenTrial(kBars);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"A"});
  // Selecting alone isn't relied on to repaint; the list is drawn again before any pixel is read.
  DrawIconList(1, 1, w, 3, nullptr);
  const Rect a = Bar(w, "A"), b = Bar(w, "B");
  const short mid = static_cast<short>((a.top + a.bottom - 2) / 2);
  EXPECT_EQ(Pixel(static_cast<short>(a.left + 20), mid), 0x808080u) << "selected";
  EXPECT_EQ(Pixel(static_cast<short>(b.left + 20), static_cast<short>((b.top + b.bottom - 2) / 2)), 0xB0B0B0u);
  // The handle covers the bar's last pixels: 0x80 + 0xD0 wraps to 0x50.
  EXPECT_EQ(Pixel(static_cast<short>(a.right - 3), static_cast<short>(a.bottom - 4)), 0x505050u);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "trial-window.png");
}

TEST_F(TimelineDrawingTest, InBlackAndWhiteSelectedIsBlackAndUnselectedErased) {
  // The 1-bit screen has to be in place before the trial window opens on it.
  SetVirtualScreens({VirtualScreen{{0, 0, 768, 1024}, 1}});
  OpenTrial(kBars);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"A"});
  DrawIconList(1, 1, w, 3, nullptr);
  const Rect a = Bar(w, "A"), b = Bar(w, "B");
  EXPECT_EQ(Pixel(static_cast<short>(a.left + 20), static_cast<short>(a.top + 4)), 0x000000u);
  EXPECT_EQ(Pixel(static_cast<short>(b.left + 20), static_cast<short>(b.top + 4)), 0xFFFFFFu) << "erased inside";
  // The row at b.top belongs to the frame, while four rows further down is already the erased
  // inside.
  EXPECT_NE(Pixel(static_cast<short>(b.left + 20), b.top), 0xFFFFFFu) << "its frame";
}

TEST_F(TimelineDrawingTest, TheTornEndEnclosesARegion) {
  OpenTrial(kBars);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  RgnHandle torn = NewRgn();
  // Between OpenRgn and CloseRgn the lines drawn in the current port are collected into the region
  // instead of appearing on the screen.
  OpenRgn();
  DoJaggySequence(10, 40, 20, 1);
  CloseRgn(torn);
  EXPECT_TRUE(PtInRgn(Point{25, 25}, torn)) << "inside the closed path";
  EXPECT_FALSE(PtInRgn(Point{25, 5}, torn));
  // Points are v first, so this is row 35 in the same column as the inside point ten rows higher.
  EXPECT_FALSE(PtInRgn(Point{35, 25}, torn)) << "below its bottom line";
  DisposeRgn(torn);
}

}  // namespace
