// Port rectangles, point positions, moves and new point sets.
#include <gtest/gtest.h>

#include "attributes/ports/PortEdits.h"
#include "attributes/ports/PortGeometry.h"
#include "attributes/ports/PortRead.h"
#include "PortsTestSupport.h"

namespace {

// A port of `w` by `h` pixels, centred, its alignment point following it.
struct Port {
  // Clearing both Per flags makes `w` and `h` count as pixels; left set, they would be taken as
  // percentages of the screen.
  Port(short w, short h) : box(LocateOrCreateScreenPort(nullptr, nullptr)) {
    box->width = w;
    box->height = h;
    box->widthPer = box->heightPer = 0;
    box->fixed = box->locked = 0;
  }
  ~Port() { KillStructure(box); }
  GBBox* box;
};

// Each expected number below rests on this 640 by 480 screen. The sizes are globals that some
// tests change, so SetUp puts them back before each one.
struct GeometryTest : ::testing::Test {
  void SetUp() override {
    swidth = 640;
    sheight = 480;
  }
  // The tests also call this for its effect on the box: computing the rectangle brings fields such
  // as realHot up to date, so it has to run before they are read or a move is made.
  static Rect RectOf(GBBox* b) {
    Rect r{};
    SetGBRect(b, nullptr, nullptr, nullptr, nullptr, &r);
    return r;
  }
};

TEST_F(GeometryTest, RectanglesFollowTheModes) {
  Port p(200, 100);
  // Centred means (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190; right and bottom add the port's
  // size.
  Rect r = RectOf(p.box);
  EXPECT_EQ(r.left, 220);
  EXPECT_EQ(r.top, 190);
  EXPECT_EQ(r.right, 420);
  EXPECT_EQ(r.bottom, 290);

  // Vertically, pa_left stands for the top. With a thickness of 3 the top edge is expected at 2,
  // while the left edge stays at 0.
  p.box->vert_p = p.box->hotspot->vert_p = pa_left;
  p.box->horiz_p = p.box->hotspot->horiz_p = pa_left;
  p.box->thickness = 3;
  r = RectOf(p.box);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.left, 0);

  swidth = 1024;
  p.box->width = 50;
  p.box->widthPer = percentage;
  short width = 0;
  SetGBRect(p.box, &width, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(width, 512);
}

TEST_F(GeometryTest, ComputedPixelsClampInsteadOfWrapping) {
  Port p(30000, 10);
  p.box->horiz_p = pa_none;
  // The right edge would be 30000 + 30000 = 60000, which wraps to -5536 in a short. The 200
  // percent width of a 30000 pixel screen reaches the same 60000 by the other path.
  p.box->where.h = 30000;
  p.box->hotspot->horiz_p = pa_left;
  const Rect r = RectOf(p.box);
  EXPECT_EQ(r.left, 30000);
  EXPECT_EQ(r.right, 32767);
  swidth = 30000;
  p.box->widthPer = percentage;
  p.box->width = 200;
  short width = 0;
  SetGBRect(p.box, &width, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(width, 32767);
}

TEST_F(GeometryTest, DraggingTheAlignmentPointLeavesThePortWhereItIs) {
  Port p(200, 100);
  const Rect before = RectOf(p.box);
  const Point hotBefore = p.box->realHot;
  // Dragging gives the point a place of its own, so auto_hp drops to 0 and it stops following the
  // port's mode.
  MovePoint(p.box->hotspot, 10, 0);
  const Rect after = RectOf(p.box);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(p.box->realHot.h, hotBefore.h + 10);
  EXPECT_EQ(p.box->realHot.v, hotBefore.v);
  EXPECT_EQ(p.box->hotspot->auto_hp, 0);
}

TEST_F(GeometryTest, MovesInPercentAndPixels) {
  Port p(200, 100);
  p.box->horiz_p = percentage;
  p.box->where.h = 20;
  RectOf(p.box);
  // 32 of 640 pixels is 5 percent, so 20 becomes 25 and the mode survives. A centred axis has no
  // number to add to, so the next move turns it into pixels, counted from the middle of the screen
  // at 240.
  MoveBox(p.box, 32, 0);
  EXPECT_EQ(p.box->where.h, 25);
  EXPECT_EQ(p.box->horiz_p, percentage);
  MoveBox(p.box, 0, -7);
  EXPECT_EQ(p.box->vert_p, pa_none);
  EXPECT_EQ(p.box->where.v, 240 - 7);

  // A total of 0 returns the value as it is, which avoids a division by zero. So does a change
  // between two modes that are both not percentages.
  EXPECT_EQ(PercentageConversion(percentage, pa_none, 50, 640), 320);
  EXPECT_EQ(PercentageConversion(pa_none, percentage, 320, 640), 50);
  EXPECT_EQ(PercentageConversion(pa_none, percentage, 320, 0), 320);
  EXPECT_EQ(PercentageConversion(pa_center, pa_left, 7, 640), 7);
}

TEST_F(GeometryTest, PercentPointOnTheScreenMovesByTheScreen) {
  Port p(64, 48);
  RectOf(p.box);
  GBPoint* pt = NewGBPoint(p.box);
  p.box->hotspot->next = pt;
  // A relToBox of 0 measures that axis on the screen and 1 measures it in the port, so one move
  // exercises both scales.
  pt->relToBox_h = 0;
  pt->horiz_p = percentage;
  pt->where.h = 10;
  pt->relToBox_v = 1;
  pt->vert_p = percentage;
  pt->where.v = 10;
  MovePoint(pt, 64, 24);
  EXPECT_EQ(pt->where.h, 20) << "64 of 640 screen pixels is 10 percent";
  EXPECT_EQ(pt->where.v, 60) << "24 of the port's 48 pixels is 50 percent";
  p.box->selected = 1;
  MovePoint(pt, 64, 24);
  EXPECT_EQ(pt->where.h, 30);
  EXPECT_EQ(pt->where.v, 60) << "an axis measured in a selected port moves with it";
}

using NewPointsTest = PortsTest;

TEST_F(NewPointsTest, SquaresCrossesAndCirclesArePlacedInPercent) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 100 1 100 1", "\"New Position 2\":: 0", "Stim:: x",
             "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  struct Case {
    short type, inset, count;
    std::vector<std::pair<short, short>> at;  // -1: centred
  };
  // Each set starts with a centre point. An inset of 10 puts the outer points at 10 and 90
  // percent, a circle radius of 40. The circle's 89 and 49 are one below the exact 90 and 50, so a
  // change in rounding shows up here. With a count of 0 a circle is just its centre.
  const Case cases[] = {
      {new_square, 10, 0, {{-1, -1}, {10, 10}, {90, 10}, {90, 90}, {10, 90}}},
      {new_cross, 10, 0, {{-1, -1}, {-1, 10}, {90, -1}, {-1, 90}, {10, -1}}},
      {new_circle, 10, 4, {{-1, -1}, {90, 50}, {50, 89}, {10, 50}, {49, 10}}},
      {new_circle, 10, 0, {{-1, -1}}},
  };
  for (const Case& c : cases) {
    // New points go to the end of the port's list and the first of them is returned, so walking
    // from it meets this set alone, although the sets pile up on P.
    GBPoint* first = AddPointsToBox(p, c.type, c.inset, c.count, nullptr);
    ASSERT_NE(first, nullptr) << c.type;
    size_t i = 0;
    for (GBPoint* q = first; q; q = q->next, i++) {
      ASSERT_LT(i, c.at.size()) << c.type;
      const auto [h, v] = c.at[i];
      EXPECT_EQ(q->horiz_p, h < 0 ? pa_center : percentage) << c.type << " " << i;
      EXPECT_EQ(q->vert_p, v < 0 ? pa_center : percentage) << c.type << " " << i;
      if (h >= 0) {
        EXPECT_EQ(q->where.h, h) << c.type << " " << i;
      }
      if (v >= 0) {
        EXPECT_EQ(q->where.v, v) << c.type << " " << i;
      }
    }
    EXPECT_EQ(i, c.at.size()) << c.type;
  }
  // Names skip the one taken by an entry, and each new point has its entry.
  GBPoint* first = FindIthPoint(p, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PName(first->name), "New Position 1");
  EXPECT_EQ(std::string(first->next->entryName), "New Position 3");
  EXPECT_NE(Ref("New Position 3"), nullptr);
  EXPECT_EQ(AddPointsToBox(p, new_no_points, 0, 0, nullptr), nullptr);
  GBPoint* named = AddPointsToBox(p, new_one_point, 0, 0, "Here");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(PName(named->name), "Here");
  EXPECT_NE(Ref("Here"), nullptr);
}

}  // namespace
