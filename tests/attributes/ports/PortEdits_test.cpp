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

TEST_F(PortEditsTest, RefusalsLeaveEverythingAndSayWhy) {
  OpenLines({"PortNames:: \"Entire Screen\"", "Stim:: x", "\tPort: 1 2 3 4 5"});
  ReadFromScript(Ref("Stim>>Port"), "");
  ASSERT_NE(curBox, nullptr);
  ASSERT_NE(curBox->notEntry, nullptr);
  GBBox* inlinePort = curBox;
  GBPoint* held = NewGBPoint(inlinePort);
  held->notEntry = Ref("Stim>>Port");
  UntrashRef(held->notEntry);
  inlinePort->points->next = held;
  seen().clear();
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
  EXPECT_EQ(positions_test::ListUpdates(), updates + 1);
  EXPECT_EQ(Ref("A"), nullptr);
  EXPECT_EQ(Ref("C"), nullptr);
  EXPECT_NE(Ref("B"), nullptr);
  ASSERT_NE(FindIthPoint(p, 0), nullptr);
  EXPECT_EQ(PName(FindIthPoint(p, 0)->name), "B");
  EXPECT_EQ(FindIthPoint(p, 1), nullptr);

  q->selected = 1;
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
  EXPECT_EQ(IsInBox(Point{111, 121}, p, nullptr), click_sizeBox);
  EXPECT_EQ(FindClickEffect(Point{300, 310}, boxes, &hitBox, &hitPoint), click_onPoint);
  EXPECT_EQ(PName(hitPoint->name), "S");
  EXPECT_EQ(FindClickEffect(Point{400, 400}, boxes, &hitBox, &hitPoint), click_none)
      << "the screen port's own area selects nothing";

  RgnHandle all = NewRgn();
  RgnHandle update = NewRgn();
  FindIthPoint(p, 0)->selected = 1;
  GetSelectedRegions(1, all, update, 0);
  EXPECT_TRUE(PtInRgn(Point{100, 100}, all));
  EXPECT_FALSE(EmptyRgn(update));
  EXPECT_EQ(p->selected, 0);
  EXPECT_EQ(FindIthPoint(p, 0)->selected, 0);
  DisposeRgn(all);
  DisposeRgn(update);
}

}  // namespace
