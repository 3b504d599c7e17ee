// The off-screen redraw: the window changes only when the outermost redraw
// ends, nested levels only clip, the shared buffer's row bytes, the
// fall-back to clipped drawing, the suspension for alerts and effects.
#include "toolkit/drawing/OffscreenRedraw.h"

#include <unistd.h>

#include <filesystem>

#include "DrawingTestSupport.h"

namespace {

// Drives OffscreenWindowUtilsStart and OffscreenWindowUtilsEnd in pairs and looks at what reaches
// the screen, and when. Between the outermost start and end the port draws into a shared buffer,
// which the end copies to the window; inner pairs only narrow the clip. Tests draw in the port's
// coordinates, take a Snapshot by saving the screen as a PNG and loading it again, and find a
// pixel through G, which turns window coordinates into global ones. The snapshot files live in a
// directory of the test's own, removed in TearDown.
class OffscreenRedraw : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-offscreen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    w = Window(Rect{100, 100, 300, 400});
    ASSERT_NE(w, nullptr);
    content = GlobalOf(w->portRect);
  }
  void TearDown() override {
    DrawingTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // The screen as a PNG snapshot reads it back.
  ScreenImage Snapshot() {
    // The counter gives each snapshot a file of its own, so a later one can't be mistaken for an
    // earlier one.
    const std::string path = dir_ + "/shot" + std::to_string(shots_++) + ".png";
    EXPECT_EQ(SaveScreenPNG(path.c_str()), noErr);
    ScreenImage img;
    EXPECT_EQ(LoadPNG(path.c_str(), &img), noErr);
    return img;
  }
  static uint32_t At(const ScreenImage& img, Point global) { return img.At(global.h, global.v) & 0xFFFFFF; }
  // Takes h before v, as the drawing checks read, and returns a Point, which holds v first.
  Point G(short h, short v) const { return Point{static_cast<short>(content.top + v), static_cast<short>(content.left + h)}; }

  WindowPtr w = nullptr;
  Rect content{};
  std::string dir_;
  int shots_ = 0;
};

constexpr uint32_t kRedrawWhite = 0xFFFFFF;
constexpr uint32_t kRedrawBlack = 0;

TEST_F(OffscreenRedraw, TheWindowChangesOnlyWhenTheOutermostRedrawEnds) {
  const ScreenImage before = Snapshot();
  RgnHandle clip = NewRgn();
  // A copy taken before any redraw starts, to compare with the clip after the nested end.
  GetClip(clip);
  EXPECT_EQ(OffscreenOn(), 0);
  // A null area means the whole window; the 0 after it has the buffer erased rather than filled
  // from the window.
  OffscreenWindowUtilsStart(nullptr, 0, nullptr, 1, nullptr);
  EXPECT_EQ(OffscreenOn(), 1);
  const Rect outer{20, 20, 120, 220};
  PaintRect(&outer);
  const Rect inner{40, 40, 60, 60};
  OffscreenWindowUtilsStart(&inner, 0, nullptr, 1, nullptr);
  EXPECT_EQ(OffscreenOn(), 1) << "nested levels too";
  EXPECT_TRUE(ClipIs(inner)) << "the nested level clips to its area";
  const Rect past{30, 30, 80, 80};
  PaintRect(&past);  // clipped to the inner area, which was erased first
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EXPECT_TRUE(EqualRgn(qd.thePort->clipRgn, clip)) << "the nested end gives the clip back";
  EXPECT_EQ(Snapshot().pixels, before.pixels) << "nothing reaches the window before the outermost end";
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EXPECT_EQ(OffscreenOn(), 0);

  const ScreenImage after = Snapshot();
  EXPECT_EQ(At(after, G(25, 25)), kRedrawBlack);
  EXPECT_EQ(At(after, G(45, 45)), kRedrawBlack) << "painted inside the nested area";
  EXPECT_EQ(At(after, G(35, 35)), kRedrawBlack) << "outer paint, outside the nested area";
  EXPECT_EQ(At(after, G(10, 10)), kRedrawWhite) << "erased at the start, never painted";
  // Right of and below the outer rectangle, which ends at 220 across and 120 down.
  EXPECT_EQ(At(after, G(230, 130)), kRedrawWhite);
  EXPECT_EQ(At(after, Point{50, 50}), At(before, Point{50, 50})) << "outside the window";
  DisposeRgn(clip);
}

TEST_F(OffscreenRedraw, ANestedLevelWithoutCopyErasesItsAreaInTheBufferOnly) {
  // All black beforehand, so white in the result can come only from the nested level's erase.
  PaintRect(&w->portRect);
  OffscreenWindowUtilsStart(nullptr, 1, nullptr, 1, nullptr);  // the buffer starts as the window
  const Rect inner{40, 40, 60, 60};
  OffscreenWindowUtilsStart(&inner, 0, nullptr, 1, nullptr);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EXPECT_EQ(At(Snapshot(), G(50, 50)), kRedrawBlack) << "the nested end copies nothing";
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  const ScreenImage after = Snapshot();
  EXPECT_EQ(At(after, G(50, 50)), kRedrawWhite);
  EXPECT_EQ(At(after, G(30, 30)), kRedrawBlack) << "copied from the window at the start";
}

// The row is the pixels' whole bytes, rounded down, plus one, then rounded up to a multiple of 4.
TEST_F(OffscreenRedraw, TheBufferHasAByteMoreThanItsPixelsInWholeWords) {
  struct Case {
    int16_t depth;
    short width;
    int32_t rowBytes;
  };
  // 19 pixels of 8 bits give 19 + 1 = 20, already a multiple of 4; 20 give 21, so 24. At one bit,
  // 31 pixels hold 3 whole bytes, and 3 + 1 = 4; 32 hold 4, and 5 goes up to 8.
  const Case cases[] = {{8, 19, 20}, {8, 20, 24}, {32, 4, 20}, {32, 5, 24}, {1, 8, 4}, {1, 31, 4}, {1, 32, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.width << " wide");
    // A new world for each case, because the buffer takes its depth from the port.
    ASSERT_NE(World(c.depth), nullptr);
    const Rect area{0, 0, 10, c.width};
    OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
    ASSERT_NE(rdpixmap, nullptr);
    EXPECT_EQ(RowBytesOf((**rdpixmap).rowBytes), c.rowBytes);
    EXPECT_EQ((**rdpixmap).pixelSize, c.depth);
    EXPECT_EQ(qd.thePort->portPixMap, rdpixmap) << "the port draws into the buffer";
    OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
    EXPECT_NE(qd.thePort->portPixMap, rdpixmap);
  }
}

TEST_F(OffscreenRedraw, WithoutABufferTheRedrawDrawsStraightIntoTheWindowClipped) {
  // The area asked for is smaller than the paint, which covers the whole window, so the clip alone
  // decides where black appears.
  const Rect area{20, 20, 120, 220};
  const Rect paint{0, 0, 200, 300};
  struct Case {
    const char* name;
    bool failAllocation;
    Rect area;
  };
  // A window over 4,095 pixels wide at 32 bits needs 16,384 row bytes or
  // more, which a pixel map's 14-bit field cannot hold.
  const Case cases[] = {{"no memory", true, area}, {"too wide", false, Rect{20, 20, 120, 4220}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipRect(&w->portRect);
    EraseRect(&w->portRect);
    // Cleared for each case, as the flag is checked below: it must be raised when memory fails,
    // but not when the area is too wide.
    memoryShortageFlag = 0;
    if (rdbufferhand) {
      FreeHandle(rdbufferhand);  // so the redraw must allocate
      rdbufferhand = nullptr;
      rdbuffsize = 0;
    }
    // Armed right before the start, so that the first allocation made there fails, and disarmed
    // right after it, before the snapshot needs memory.
    if (c.failAllocation) memory_test::FailNthAllocation(1);
    PixMapHandle own = qd.thePort->portPixMap;
    OffscreenWindowUtilsStart(&c.area, 0, nullptr, 1, nullptr);
    memory_test::FailNthAllocation(0);
    // The redraw counts as open even without a buffer, so the caller still has to end it.
    EXPECT_EQ(OffscreenOn(), 1);
    EXPECT_EQ(qd.thePort->portPixMap, own) << "still the window's bits";
    EXPECT_EQ(memoryShortageFlag != 0, c.failAllocation);
    PaintRect(&paint);
    const ScreenImage during = Snapshot();
    EXPECT_EQ(At(during, G(30, 30)), kRedrawBlack) << "drawn at once";
    EXPECT_EQ(At(during, G(10, 10)), kRedrawWhite) << "clipped to the area";
    OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
    EXPECT_EQ(OffscreenOn(), 0);
    // The end must undo the clip to the area, giving back the one set at the top of the loop.
    EXPECT_TRUE(ClipIs(w->portRect));
  }
}

TEST_F(OffscreenRedraw, SuspendingSendsDrawingToTheWindowAndResumingBackToTheBuffer) {
  SuspendOrResumeWindowRedraw();  // none open: nothing
  EXPECT_EQ(position_offset, (Point{0, 0}));
  const Rect area{10, 20, 50, 80};
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  // While drawing goes to the buffer, position_offset holds the global place of the area's top
  // left corner; while suspended or with no redraw open it is zero.
  const Point at{static_cast<short>(content.top + 10), static_cast<short>(content.left + 20)};
  EXPECT_EQ(position_offset, at);

  const Rect first{12, 22, 16, 26};
  // One call does both jobs: it suspends when the buffer is in use and resumes when it is not, so
  // the calls must come in pairs.
  SuspendOrResumeWindowRedraw();
  EXPECT_EQ(position_offset, (Point{0, 0}));
  PaintRect(&first);
  EXPECT_EQ(At(Snapshot(), G(23, 13)), kRedrawBlack) << "suspended: straight to the window";
  SuspendOrResumeWindowRedraw();
  EXPECT_EQ(position_offset, at);
  const Rect second{30, 40, 34, 44};
  PaintRect(&second);
  EXPECT_EQ(At(Snapshot(), G(41, 31)), kRedrawWhite) << "resumed: into the buffer";

  SuspendOrResumeWindowRedraw();
  SuspendOrResumeWindowRedraw();
  const Rect third{40, 60, 44, 64};
  PaintRect(&third);
  EXPECT_EQ(At(Snapshot(), G(61, 41)), kRedrawWhite) << "twice in a row: still the buffer";
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  const ScreenImage after = Snapshot();
  EXPECT_EQ(At(after, G(41, 31)), kRedrawBlack);
  EXPECT_EQ(At(after, G(61, 41)), kRedrawBlack);
  // The final copy takes in the whole area, so what was drawn straight into the window while
  // suspended is lost there.
  EXPECT_EQ(At(after, G(23, 13)), kRedrawWhite) << "the buffer, erased at the start, covers the area";
}

// Kept outside the test because an effect is a plain function pointer and can't capture anything;
// the test empties it first.
std::vector<Rect> effectAreas;
// Notes the area and copies no pixels, so whatever appears in the window must have come from
// somewhere else.
void RecordEffect(const BitMap*, const BitMap*, const Rect* area) { effectAreas.push_back(*area); }

TEST_F(OffscreenRedraw, AnEffectTakesThePlaceOfTheFinalCopy) {
  effectAreas.clear();
  const Rect area{10, 10, 60, 60};
  const ScreenImage before = Snapshot();
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, RecordEffect);
  PaintRect(&area);
  OffscreenWindowUtilsEnd(0, nullptr, 1, RecordEffect);
  // Two calls are expected for the one redraw, both with the area it was started with.
  EXPECT_EQ(effectAreas, (std::vector<Rect>{area, area}));
  EXPECT_EQ(Snapshot().pixels, before.pixels) << "the effect chose not to copy";
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);  // none open: nothing
  EXPECT_EQ(OffscreenOn(), 0);
}

TEST_F(OffscreenRedraw, TheCopiesMovePixelsWhateverThePortsColours) {
  const Rect area{10, 10, 60, 60};
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  PaintRect(&area);
  // CopyBits tints what it copies with the port's fore and back colours: black would come out red
  // here and white blue. The colours are set after the start, so just the final copy has to cope
  // with them.
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  RGBBackColor(&blue);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EXPECT_EQ(At(Snapshot(), G(30, 30)), kRedrawBlack) << "not coloured by the port's colours";
  RGBColor fore;
  GetForeColor(&fore);
  // The copy may change the colours for its own use, but must put the caller's back.
  EXPECT_EQ(fore, red);
  ForeColor(blackColor);
  BackColor(whiteColor);
}

TEST_F(OffscreenRedraw, APurgedBufferIsReplacedOnTheNextRedraw) {
  const Rect area{0, 0, 100, 200};
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  ASSERT_NE(rdbufferhand, nullptr);
  // EmptyHandle frees the block but leaves the handle itself valid, so rdbufferhand is still not
  // null. A check for null alone would take the buffer as usable; the next start has to see that
  // its memory is gone.
  EmptyHandle(rdbufferhand);  // as a purge leaves it
  OffscreenWindowUtilsStart(&area, 0, nullptr, 1, nullptr);
  PaintRect(&area);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EXPECT_EQ(At(Snapshot(), G(50, 50)), kRedrawBlack);
}

}  // namespace
