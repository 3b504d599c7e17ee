// Port and point regions and hit tests.
#include "attributes/ports/PortRegions.h"

#include "attributes/ports/PortDrawing.h"
#include "platform/graphics/shapes/Geometry.h"

namespace {

// Builds the screen regions of ports and points and finds what a click lands on. The five
// functions for selected regions share one walk over `boxes`, which merges regions of selected
// items into the caller's two regions and can clear the selections on the way. Pieces are made as
// new regions and given to a merging helper that disposes of them even without a target, so a
// piece must not be used afterwards. Click tests go from the port list down to single ports and
// try selected items first.
void AddTo(RgnHandle into, RgnHandle part) {
  if (into && part) UnionRgn(into, part, into);
  if (part) DisposeRgn(part);
}

Rect Grown(const GBBox* b, short by) {
  Rect r = GBBoxRect(b);
  InsetRect(&r, static_cast<short>(-by), static_cast<short>(-by));
  return r;
}

bool AnyPointSelected(const GBBox* b) {
  for (GBPoint* p = b->points; p; p = p->next)
    if (p->selected) return true;
  return false;
}

enum class Walk { kAll, kWithoutBoxes, kBothAxes, kVerticalOnly, kHorizontalOnly };

// Tells whether a selected point takes part in a walk, by the axes on which it is relative to its
// port. A point with only `relToBox_v` set counts for kVerticalOnly, but not for kBothAxes or
// kHorizontalOnly.
bool PointCounts(Walk walk, const GBPoint* p) {
  switch (walk) {
    case Walk::kBothAxes: return p->relToBox_h && p->relToBox_v;
    case Walk::kVerticalOnly: return p->relToBox_v && !p->relToBox_h;
    case Walk::kHorizontalOnly: return p->relToBox_h && !p->relToBox_v;
    default: return true;
  }
}

void Collect(Walk walk, short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  for (GBBox* b = boxes; b; b = b->next) {
    // Skips a hidden port entirely, so its selections survive `deselect` in this walk.
    if (walk == Walk::kBothAxes && !b->display) continue;
    const bool pointSelected = AnyPointSelected(b);
    if (b->selected) {
      // In kWithoutBoxes a selected port is left out when one of its points is selected too; the
      // two single-axis walks take no port at all.
      const bool take = walk == Walk::kAll || walk == Walk::kBothAxes || (walk == Walk::kWithoutBoxes && !pointSelected);
      if (take && curRegions) AddTo(curRegions, MakeBoxRgn(b, 1, boxAttached));
      if (deselect) b->selected = 0;
    }
    bool first = true;
    for (GBPoint* p = b->points; p; p = p->next) {
      if (!p->selected) continue;
      if (PointCounts(walk, p)) {
        if (curRegions) AddTo(curRegions, MakePointRgn(p));
        // `first` adds the port's area only once, however many of its points are selected.
        if (first && updateArea && (walk == Walk::kAll || walk == Walk::kBothAxes))
          AddTo(updateArea, MakeBoxRgn(b, 0, 0));
        first = false;
      }
      if (deselect) p->selected = 0;
    }
  }
}

}  // namespace

RgnHandle MakePointRgn(GBPoint* point) {
  RgnHandle rgn = NewRgn();
  if (!rgn) return nullptr;
  GBBox* owner = point->owner;
  // The alignment point is a circle 4 pixels wide: `realHot` at v 100, h 200 gives top 98, left
  // 198, bottom 102, right 202.
  if (owner && owner->hotspot == point) {
    const Rect r{static_cast<short>(owner->realHot.v - 2), static_cast<short>(owner->realHot.h - 2),
                 static_cast<short>(owner->realHot.v + 2), static_cast<short>(owner->realHot.h + 2)};
    OvalRgn(rgn, &r);
    return rgn;
  }
  const Point at = point->realWhere;
  const Rect arm1{static_cast<short>(at.v - 1), static_cast<short>(at.h - 6), static_cast<short>(at.v + 2),
                  static_cast<short>(at.h + 6)};
  const Rect arm2{static_cast<short>(at.v - 6), static_cast<short>(at.h - 1), static_cast<short>(at.v + 6),
                  static_cast<short>(at.h + 2)};
  RgnHandle part = NewRgn();
  RectRgn(rgn, &arm1);
  if (!part) return rgn;  // out of memory: the cross's bar alone
  RectRgn(part, &arm2);
  UnionRgn(rgn, part, rgn);
  RectRgn(part, &point->textBox);
  UnionRgn(rgn, part, rgn);
  DisposeRgn(part);
  return rgn;
}

RgnHandle MakeBoxRgn(GBBox* gbbox, short attachedPoints, short allPointsToo) {
  RgnHandle rgn = NewRgn();
  if (!rgn) return nullptr;
  const Rect r = Grown(gbbox, gbbox->thickness > 1 ? gbbox->thickness : 1);
  RectRgn(rgn, &r);
  // The hotspot goes in even without `attachedPoints`; the loop below starts at the second point,
  // as DoAddPortDialog puts the hotspot first.
  if (gbbox->hotspot) AddTo(rgn, MakePointRgn(gbbox->hotspot));
  if (attachedPoints)
    for (GBPoint* p = gbbox->points ? gbbox->points->next : nullptr; p; p = p->next)
      if (allPointsToo || p->relToBox_h || p->relToBox_v) AddTo(rgn, MakePointRgn(p));
  return rgn;
}

short IsInBox(Point where, GBBox* gbbox, GBPoint** whichPoint) {
  // Selected points win where labels overlap. Only the label box is hit, not the cross.
  for (int pass = 0; pass < 2; pass++)
    for (GBPoint* p = gbbox->points; p; p = p->next)
      if ((p->selected != 0) == (pass == 0) && PtInRect(where, &p->textBox)) {
        if (whichPoint) *whichPoint = p;
        return click_onPoint;
      }
  const Rect r = Grown(gbbox, gbbox->thickness);
  if (!PtInRect(where, &r)) return click_none;
  // The grip is the last 4 pixels on both axes: with bottom 200, v 196 to 199.
  if (gbbox->selected && where.v > r.bottom - 5 && where.h > r.right - 5) return click_sizeBox;
  return click_onBox;
}

short FindClickEffect(Point where, GBBox* in_gbbox, GBBox** whichBox, GBPoint** whichPoint) {
  for (int pass = 0; pass < 2; pass++) {
    for (GBBox* b = in_gbbox; b; b = b->next) {
      if (point_mode && b != curBox) continue;
      if (!b->display) continue;
      // The first pass takes ports selected themselves or through a point, so they stay reachable
      // under others.
      const bool lively = b->selected || PointOfBoxSelected(b, 1);
      if (lively != (pass == 0)) continue;
      GBPoint* hit = nullptr;
      const short effect = IsInBox(where, b, &hit);
      // A click on the screen port's body goes on to other ports, but its points still count.
      if (effect == click_none || (effect == click_onBox && b == screenPort)) continue;
      if (whichBox) *whichBox = b;
      if (whichPoint) *whichPoint = hit;
      return effect;
    }
  }
  return click_none;
}

short PointOfBoxSelected(GBBox* gbbox, short) { return AnyPointSelected(gbbox) ? 1 : 0; }

void GetSelectedRegions(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  Collect(Walk::kAll, deselect, curRegions, updateArea, boxAttached);
}
void GetSelectedRegionsWOBoxes(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  Collect(Walk::kWithoutBoxes, deselect, curRegions, updateArea, boxAttached);
}
void GetSelectedRegionsWOvh(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  Collect(Walk::kBothAxes, deselect, curRegions, updateArea, boxAttached);
}
void GetSelectedRegionsWH(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  Collect(Walk::kVerticalOnly, deselect, curRegions, updateArea, boxAttached);
}
void GetSelectedRegionsWV(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached) {
  Collect(Walk::kHorizontalOnly, deselect, curRegions, updateArea, boxAttached);
}
