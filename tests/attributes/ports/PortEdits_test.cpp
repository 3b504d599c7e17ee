// Deleting ports and points, and the hit tests of the area.
#include "attributes/ports/ControlsWindow.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortEdits.h"
#include "attributes/ports/PortGeometry.h"
#include "attributes/ports/PortRegions.h"
#include "PortsTestSupport.h"

namespace {

using edit_test::Strings;
using PortEditsTest = PortsTest;

// A port or point with notEntry set belongs to an attribute's value and not to an entry of its
// own, so it cannot be deleted. The screen port is refused as the default one.
TEST_F(PortEditsTest, RefusalsLeaveEverythingAndSayWhy) {
  OpenLines({"PortNames:: \"Entire Screen\"", "Stim:: x", "\tPort: 1 2 3 4 5"});
  ReadFromScript(Ref("Stim>>Port"), "");
  ASSERT_NE(curBox, nullptr);
  ASSERT_NE(curBox->notEntry, nullptr);
  GBBox* inlinePort = curBox;
  GBPoint* held = NewGBPoint(inlinePort);
  held->notEntry = Ref("Stim>>Port");
  UntrashRef(held->notEntry);
  // The points member is the head of the list and no point itself; the first real point is its
  // next.
  inlinePort->points->next = held;
  // Drops whatever opening and reading reported, so the three messages below come from the
  // refusals alone.
  seen().clear();
  // Takes the element before the point, which is the one whose link a deletion would change. Here
  // that is the list head.
  EXPECT_EQ(DeletePoint(inlinePort->points, held), 0);
  EXPECT_EQ(BoxCanBeDeleted(inlinePort), 0);
  EXPECT_EQ(DeleteBox(&boxes, screenPort), 0);
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].text, "You cannot delete that point.");
  EXPECT_EQ(seen()[1].text, "You cannot delete that port.");
  EXPECT_EQ(seen()[2].text, "You cannot delete the default port.");
  for (const auto& m : seen()) EXPECT_EQ(m.header, "Positions");
  EXPECT_EQ(inlinePort->points->next, held);
  EXPECT_NE(Ref("Entire Screen"), nullptr);
}

// The argument decides what goes: 1 deletes the selected points and leaves the selected port P
// standing, 0 deletes selected ports with their points.
TEST_F(PortEditsTest, SelectedItemsGoInOneAction) {
  OpenLines({"PortNames:: P Q \"Entire Screen\"", "P:: 1 2 3 4 5", "\tPoints: A B C", "A:: 1", "B:: 2", "C:: 3",
             "Q:: 1 2 3 4 5", "\tPoints: D", "D:: 4", "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBBox* p = FindGBBox("P");
  GBBox* q = FindGBBox("Q");
  ASSERT_TRUE(p && q);
  p->selected = 1;
  FindIthPoint(p, 0)->selected = 1;
  FindIthPoint(p, 2)->selected = 1;
  const int updates = positions_test::ListUpdates();
  DeleteSelectedItems(1);
  // Two points were deleted but the list may be redrawn just once.
  EXPECT_EQ(positions_test::ListUpdates(), updates + 1);
  EXPECT_EQ(Ref("A"), nullptr);
  EXPECT_EQ(Ref("C"), nullptr);
  EXPECT_NE(Ref("B"), nullptr);
  ASSERT_NE(FindIthPoint(p, 0), nullptr);
  // B moves up to index 0, as the count starts behind the list head.
  EXPECT_EQ(PName(FindIthPoint(p, 0)->name), "B");
  EXPECT_EQ(FindIthPoint(p, 1), nullptr);

  q->selected = 1;
  // A port that may not go is selected along with Q. It must cost one message and not stop Q from
  // being deleted.
  screenPort->selected = 1;
  seen().clear();
  DeleteSelectedItems(0);
  EXPECT_EQ(FindGBBox("Q"), nullptr);
  EXPECT_EQ(Ref("Q"), nullptr);
  EXPECT_EQ(Ref("D"), nullptr);
  EXPECT_NE(FindGBBox("Entire Screen"), nullptr);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "You cannot delete the default port.");
}

// Point takes the vertical coordinate first, so Point{100, 85} is 100 down and 85 across, inside
// P.
TEST_F(PortEditsTest, ClicksFindPointsPortsAndTheSizeBox) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 100 40 100 20 2", "\tPoints: A", "A:: 0 Port Center 0 Port Center",
             "\"Entire Screen\":: Center 100% Center 100% 1", "\tPoints: S", "S:: 300 Screen Center 300 Screen Center",
             "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  swidth = 640;
  sheight = 480;
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  Rect r;
  // Nothing is drawn in this test, so the positions and label boxes are set by hand. The port's
  // rectangle comes first, since points tied to the port are placed from it.
  for (GBBox* b = boxes; b; b = b->next) {
    SetGBRect(b, nullptr, nullptr, nullptr, nullptr, &r);
    const Rect box = GBBoxRect(b);
    for (GBPoint* pt = b->points->next; pt; pt = pt->next) {
      SetGBPointPosition(pt, &box);
      pt->textBox = Rect{static_cast<short>(pt->realWhere.v - 4), static_cast<short>(pt->realWhere.h + 5),
                         static_cast<short>(pt->realWhere.v + 4), static_cast<short>(pt->realWhere.h + 30)};
    }
  }
  GBBox* hitBox = nullptr;
  GBPoint* hitPoint = nullptr;
  // P lies at 80..120 by 90..110 with a frame of 2.
  EXPECT_EQ(FindClickEffect(Point{100, 85}, boxes, &hitBox, &hitPoint), click_onBox);
  EXPECT_EQ(hitBox, p);
  EXPECT_EQ(IsInBox(Point{111, 121}, p, nullptr), click_onBox) << "only a selected port has a size box";
  p->selected = 1;
  // The spot is one pixel beyond P's lower right corner at 110 down and 120 across. It lies on the
  // frame, and becomes the size box only through the selection.
  EXPECT_EQ(IsInBox(Point{111, 121}, p, nullptr), click_sizeBox);
  // S is at 300, 300 and its label spans 305 to 330 across, so this click hits the label, not the
  // point's centre.
  EXPECT_EQ(FindClickEffect(Point{300, 310}, boxes, &hitBox, &hitPoint), click_onPoint);
  EXPECT_EQ(PName(hitPoint->name), "S");
  EXPECT_EQ(FindClickEffect(Point{400, 400}, boxes, &hitBox, &hitPoint), click_none)
      << "the screen port's own area selects nothing";

  RgnHandle all = NewRgn();
  RgnHandle update = NewRgn();
  FindIthPoint(p, 0)->selected = 1;
  // The first argument of 1 also clears the selection, which the two checks further down confirm
  // for the port and its point.
  GetSelectedRegions(1, all, update, 0);
  EXPECT_TRUE(PtInRgn(Point{100, 100}, all));
  EXPECT_FALSE(EmptyRgn(update));
  EXPECT_EQ(p->selected, 0);
  EXPECT_EQ(FindIthPoint(p, 0)->selected, 0);
  DisposeRgn(all);
  DisposeRgn(update);
}

// The four points cover each way of being tied: A to the port on both axes, B only vertically, C
// only horizontally, D to the screen on both.
TEST_F(PortEditsTest, EachSelectionWalkTakesItsOwnItems) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 320 200 240 200 1", "\tPoints: A B C D",
             "A:: 10% Port Center 10% Port Center", "B:: 600 Screen Center 90% Port Center",
             "C:: 90% Port Center 420 Screen Center", "D:: 600 Screen Center 50 Screen Center", "Stim:: x",
             "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  swidth = 640;
  sheight = 480;
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  Rect r;
  SetGBRect(p, nullptr, nullptr, nullptr, nullptr, &r);
  std::vector<Point> at;
  for (GBPoint* pt = p->points->next; pt; pt = pt->next) {
    SetGBPointPosition(pt, &r);
    // An empty label box, so a hit can come only from the region around the point itself.
    pt->textBox = Rect{pt->realWhere.v, pt->realWhere.h, pt->realWhere.v, pt->realWhere.h};
    at.push_back(pt->realWhere);
  }
  ASSERT_EQ(at.size(), 4u);
  // With P spanning about 140 to 340 down and 220 to 420 across, this is a spot inside it near
  // 190, 320.
  const Point body{static_cast<short>(r.top + 50), static_cast<short>(r.left + 100)};
  using Walk = void (*)(short, RgnHandle, RgnHandle, short);
  struct Case {
    const char* name;
    Walk walk;
    bool body, a, b, c, d;
  };
  // After the walk come the expected hits for the port's body and then A to D. "Vertical only"
  // must find just B, "horizontal only" just C.
  const Case cases[] = {
      {"all", GetSelectedRegions, true, true, true, true, true},
      {"without boxes", GetSelectedRegionsWOBoxes, false, true, true, true, true},
      // The port's region holds the points tied to it on either axis.
      {"both axes", GetSelectedRegionsWOvh, true, true, true, true, false},
      {"vertical only", GetSelectedRegionsWH, false, false, true, false, false},
      {"horizontal only", GetSelectedRegionsWV, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    // Selected anew for each walk, so no case depends on what the one before it left.
    p->selected = 1;
    for (GBPoint* pt = p->points->next; pt; pt = pt->next) pt->selected = 1;
    RgnHandle got = NewRgn();
    c.walk(0, got, nullptr, 0);
    EXPECT_EQ(PtInRgn(body, got) != 0, c.body) << c.name;
    const bool want[] = {c.a, c.b, c.c, c.d};
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(PtInRgn(at[i], got) != 0, want[i]) << c.name << " point " << i;
    DisposeRgn(got);
  }
  // Both regions may be null when only the clearing is wanted.
  GetSelectedRegions(1, nullptr, nullptr, 0);
  EXPECT_EQ(p->selected, 0);
  // Starts at the list head itself, so its flag is checked along with those of the real points.
  for (GBPoint* pt = p->points; pt; pt = pt->next) EXPECT_EQ(pt->selected, 0);
}

}  // namespace
