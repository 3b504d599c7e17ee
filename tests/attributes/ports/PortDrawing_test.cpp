// The area as drawn: frames, the current port's fill, point labels, and
// the marching ants of selected ports.
#include <cstdlib>
#include <cstring>

#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortRead.h"
#include "foundations/lists/StringUtils.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/drawing/DrawingTestSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;

struct AreaTest : DrawingTest {
  void SetUp() override {
    DrawingTest::SetUp();
    content = Rect{60, 100, 540, 740};
    area = Window(content);
    ASSERT_NE(area, nullptr);
    swidth = 640;
    sheight = 480;
    useColor = 1;
    point_mode = 0;
    oldGBidle = 0;
    pat = 0;
    boxes = screenPort = LocateOrCreateScreenPort(nullptr, nullptr);
  }
  void TearDown() override {
    KillStructure(boxes);
    boxes = screenPort = curBox = nullptr;
    area = nullptr;
    DrawingTest::TearDown();
  }
  // A port named `name` of `w` by `h` pixels at (h0, v0) by its top-left.
  GBBox* Port(const char* name, short left, short top, short w, short h, short thickness) {
    GBBox* b = LocateOrCreateScreenPort(nullptr, nullptr);
    std::snprintf(b->entryName, sizeof b->entryName, "%s", name);
    std::snprintf(b->name, sizeof b->name, "%s", name);
    CtoPstr(b->name);
    b->locked = b->fixed = 0;
    b->widthPer = b->heightPer = 0;
    b->width = w;
    b->height = h;
    b->horiz_p = b->vert_p = pa_none;
    b->where = Point{top, left};
    b->thickness = thickness;
    b->hotspot->horiz_p = b->hotspot->vert_p = pa_left;
    GBBox* last = boxes;
    while (last->next) last = last->next;
    last->next = b;
    return b;
  }
  // Reads the screen once; `At` answers from that reading.
  void Snap() { shot = ReadScreenImage(); }
  uint32_t At(short h, short v) const { return shot.At(content.left + h, content.top + v) & 0xFFFFFF; }
  ScreenImage shot;
  Rect content{};
};

TEST_F(AreaTest, FramesFillsAndLabelsAsTheGoldenImage) {
  GBBox* thin = Port("Thin", 100, 100, 100, 50, 0);
  GBBox* current = Port("Current", 220, 190, 200, 100, 2);
  current->cur = 1;
  curBox = current;
  GBPoint* p = NewGBPoint(current);
  std::snprintf(p->name, sizeof p->name, "%s", "P1");
  CtoPstr(p->name);
  p->horiz_p = p->vert_p = pa_center;
  p->horiz_a = pa_left;
  p->vert_a = pa_right;
  current->points->next = p;
  DrawArea(1);
  Snap();

  // A frame without thickness: one pixel just outside, in the grey pattern.
  for (short h = 99; h <= 200; h++) EXPECT_EQ(At(h, 99), PatternBit(patterns::kGray, h, 99) ? kBlack : kWhite) << h;
  EXPECT_EQ(At(150, 125), kWhite);
  (void)thin;
  // The current port: filled light grey, framed two pixels wide.
  EXPECT_EQ(At(250, 200), kLightGrey);
  EXPECT_EQ(At(300, 188), kBlack);
  EXPECT_EQ(At(300, 189), kBlack);
  EXPECT_EQ(At(300, 187), kWhite);
  // Its point: a grey cross at the centre, the label up and to the right.
  EXPECT_EQ(At(317, 240), kGrey);
  EXPECT_EQ(At(320, 237), kGrey);
  EXPECT_EQ(p->textBox.left, 325);
  EXPECT_EQ(p->textBox.bottom, 242);

  ExpectGolden(ScreenArea(content, 0xFFFFFF), std::string(MENTOVA_TEST_FIXTURES) + "/positions-area.png", 0xFFFFFF);
}

TEST_F(AreaTest, AntsWaitSixTicksAndStartWithTheFirstStripe) {
  GBBox* b = Port("Sel", 220, 190, 200, 100, 2);
  b->selected = 1;
  DrawArea(0);
  oldGBidle = TickCount();
  clock_test::AdvanceTicks(5);
  GBIdle();
  Snap();
  EXPECT_EQ(pat, 0);
  EXPECT_EQ(At(224, 187), kWhite);
  clock_test::AdvanceTicks(1);
  GBIdle();
  Snap();
  EXPECT_EQ(pat, 1);
  EXPECT_EQ(diag.pat[0], 0xCC);
  EXPECT_EQ(diag.pat[1], 0x66);
  // The frame 3 pixels outside the port, row 187 in the stripe row 0x99.
  for (short h = 217; h < 423; h++) EXPECT_EQ(At(h, 187), PatternBit(diag, h, 187) ? kGrey : kWhite) << h;
  clock_test::AdvanceTicks(6);
  GBIdle();
  EXPECT_EQ(pat, 2);
  EXPECT_EQ(diag.pat[0], 0x66);
}

TEST_F(AreaTest, CheckMarkIsDrawnOnlyWhenOn) {
  const Rect box{10, 10, 26, 26};
  auto darkInside = [&] {
    Snap();
    int dark = 0;
    for (short v = 11; v < 25; v++)
      for (short h = 11; h < 25; h++) dark += At(h, v) != kWhite;
    return dark;
  };
  PaintRect(&box);
  DrawPosCheckMark(&box, 1);
  const int on = darkInside();
  EXPECT_GT(on, 0);
  EXPECT_LT(on, 14 * 14) << "the inside was erased first";
  DrawPosCheckMark(&box, 0);
  EXPECT_EQ(darkInside(), 0);
}

TEST_F(AreaTest, ColourStackRestoresAndNeverOverflows) {
  RGBColor c;
  ChangeToGray();
  GetForeColor(&c);
  EXPECT_EQ(c.red, 0x8000);
  ChangeToLightGray();
  GetForeColor(&c);
  EXPECT_EQ(c.red, 0xC000);
  ChangeBack();
  ChangeBack();
  GetForeColor(&c);
  EXPECT_EQ(c.red, 0);
  for (int i = 0; i < 20; i++) ChangeToGray();
  EXPECT_EQ(savedPatternStackMark, kSavedPatternSlots);
  for (int i = 0; i < 20; i++) ChangeBack();
  EXPECT_EQ(savedPatternStackMark, 0);
}

}  // namespace
