// Drawing ports and points in the area.
#include "attributes/ports/PortDrawing.h"

#include <cstring>

#include "attributes/ports/PortGeometry.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/time/Clock.h"
#include "toolkit/drawing/WindowRedraw.h"

// Draws the area of ports and points and animates the frame around selected ports. DrawArea
// repaints everything from the `boxes` chain: it first settles the flags and list rows, then draws
// ports, points and selected hot spots in that order, so later layers cover earlier ones. GBIdle
// runs between repaints and draws just the moving stripes. Colour changes go through a small
// shared stack, so each SaveCurColor, also the one inside the ChangeTo calls, needs its
// ChangeBack.
MyPattern savedPatterns[kSavedPatternSlots];
short savedPatternStackMark = 0;
Pattern diag = {{0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}};
short pat = 0;
UInt32 oldGBidle = 0;

namespace {

constexpr Pattern kSparse{{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}};
constexpr UInt8 kStripes[4] = {0xCC, 0x66, 0x33, 0x99};
constexpr RGBColor kLightGray{0xC000, 0xC000, 0xC000};
constexpr RGBColor kGrayColor{0x8000, 0x8000, 0x8000};
constexpr RGBColor kBlackColor{0, 0, 0};
constexpr RGBColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};
constexpr short kHelvetica = 21;

// Saves the present state before changing it, so a ChangeBack must follow. With colour the
// foreground changes; without it the pen pattern stands in for the shade.
void SetPen(const RGBColor& color, const Pattern& without) {
  SaveCurColor();
  if (useColor) RGBForeColor(&color);
  else PenPat(&without);
}

Rect Square(Point at, short half) {
  return Rect{static_cast<short>(at.v - half), static_cast<short>(at.h - half), static_cast<short>(at.v + half),
              static_cast<short>(at.h + half)};
}

void SelectRow(ListHandle list, short row, bool on) {
  if (!list || row < 0) return;
  LSetSelect(on, Cell{row, 0}, list);
}

void DrawPort(GBBox* b) {
  Rect r;
  SetGBRect(b, nullptr, nullptr, nullptr, nullptr, &r);
  GBPoint* hot = b->hotspot;
  // Set before the screen port returns, because DrawArea later paints a selected hot spot from
  // this box for that port too.
  if (hot) hot->textBox = Square(b->realHot, 2);
  if (b == screenPort) return;
  const short penSize = b->thickness > 0 ? b->thickness : 1;
  if (b->shape == rect_shape) {
    // A rectangle's outline region is the rectangle: drawn straight, the
    // same pixels without the region arithmetic.
    Rect grown = r;
    // The outline lies outside the port's area. With a thickness of 3, a rectangle from 10 to 50
    // grows to 7 to 53, and the 3 pixel pen, which draws inward, stops at 10.
    InsetRect(&grown, static_cast<short>(-penSize), static_cast<short>(-penSize));
    if (b->cur) {
      ChangeToLightGray();
      PenMode(patOr);
      PaintRect(&r);
      PenMode(patCopy);
      ChangeBack();
    }
    // A port without thickness still gets an outline 1 pixel wide, in a grey pattern to tell it
    // from a real thickness of 1.
    if (b->thickness <= 0) PenPat(&patterns::kGray);
    PenSize(penSize, penSize);
    FrameRect(&grown);
  } else if (RgnHandle rgn = NewRgn()) {
    FrameGBBox(b, &r, rgn);
    if (b->cur) {
      ChangeToLightGray();
      PenMode(patOr);
      PaintRgn(rgn);
      PenMode(patCopy);
      ChangeBack();
    }
    if (b->thickness <= 0) PenPat(&patterns::kGray);
    // The fill is done by now; growing the region earlier would spread the fill under the outline.
    InsetRgn(rgn, static_cast<short>(-penSize), static_cast<short>(-penSize));
    PenSize(penSize, penSize);
    FrameRgn(rgn);
    DisposeRgn(rgn);
  }
  PenSize(1, 1);
  // Back to black before the handle is drawn, or the grey pattern would carry over into it.
  PenPat(&patterns::kBlack);
  if (b->selected) {
    const short t = b->thickness;
    // A handle of 5 by 5 pixels in the outer lower right corner: with a bottom of 50 and a
    // thickness of 3 it spans 48 to 53.
    const Rect size{static_cast<short>(r.bottom + t - 5), static_cast<short>(r.right + t - 5),
                    static_cast<short>(r.bottom + t), static_cast<short>(r.right + t)};
    ChangeToGray();
    PaintRect(&size);
    ChangeBack();
    // A hollow dot shows where the hot spot of a selected port is; a selected hot spot is filled
    // in at the end of DrawArea.
    if (hot && !hot->selected) FrameOval(&hot->textBox);
  }
}

void DrawPoint(GBPoint* p) {
  GBBox* owner = p->owner;
  const Rect box = GBBoxRect(owner);
  SetGBPointPosition(p, &box);
  // The face is set before the name is measured, as bold type is wider.
  TextFace(p->selected ? bold : 0);
  DrawCross(p->realWhere);
  const short w = StringWidth(reinterpret_cast<ConstStr255Param>(p->name));
  Rect label{static_cast<short>(p->realWhere.v - 11), static_cast<short>(p->realWhere.h + 5),
             static_cast<short>(p->realWhere.v + 2), static_cast<short>(p->realWhere.h + 5 + w)};
  short dh = 0, dv = 0;
  // The label starts out to the right of the cross. For a name 30 pixels wide, centring shifts it
  // by -20, so it runs from h - 15 to h + 15; right alignment shifts it by -40, so it ends at h -
  // 5. A value of 0 counts as centred.
  if (p->horiz_a == pa_center || p->horiz_a == 0) dh = static_cast<short>(-(w / 2 + 5));
  else if (p->horiz_a == pa_right) dh = static_cast<short>(-(w + 10));
  if (p->vert_a == pa_center || p->vert_a == 0) dv = 6;
  else if (p->vert_a == pa_left) dv = 12;
  OffsetRect(&label, dh, dv);
  EraseRect(&label);
  MoveTo(label.left, static_cast<short>(label.bottom - 3));
  DrawString(reinterpret_cast<ConstStr255Param>(p->name));
  p->textBox = label;
  TextFace(0);
}

}  // namespace

// The sums are made in 32 bits, since 32000 + 2000 would overflow a short before ClampPixels could
// limit it.
Rect GBBoxRect(const GBBox* b) {
  return Rect{b->realWhere.v, b->realWhere.h, ClampPixels(SInt32{b->realWhere.v} + b->realHeight),
              ClampPixels(SInt32{b->realWhere.h} + b->realWidth)};
}

void SaveCurColor() {
  // Drawing nests three deep at most; a deeper push is dropped, not written past the stack.
  if (savedPatternStackMark >= kSavedPatternSlots) return;
  // One slot serves both cases: an RGBColor takes 6 bytes, a pattern 8. `useColor` must not change
  // between a save and its ChangeBack, or the bytes would be read as the wrong kind.
  MyPattern& slot = savedPatterns[savedPatternStackMark++];
  std::memset(slot.pat, 0, sizeof slot.pat);
  if (useColor) {
    RGBColor c;
    GetForeColor(&c);
    std::memcpy(slot.pat, &c, sizeof c);
  } else {
    std::memcpy(slot.pat, qd.thePort->pnPat.pat, sizeof slot.pat);
  }
}

void ChangeBack() {
  if (savedPatternStackMark <= 0) return;
  const MyPattern& slot = savedPatterns[--savedPatternStackMark];
  if (useColor) {
    RGBColor c;
    std::memcpy(&c, slot.pat, sizeof c);
    RGBForeColor(&c);
  } else {
    Pattern p;
    std::memcpy(p.pat, slot.pat, sizeof p.pat);
    PenPat(&p);
  }
}

void ChangeToLightGray() { SetPen(kLightGray, kSparse); }
void ChangeToGray() { SetPen(kGrayColor, patterns::kGray); }
void ChangeToBlack() { SetPen(kBlackColor, kSparse); }

// With a region, the shape is recorded into it and nothing appears on screen; without one, it is
// drawn directly. Rounded corners measure an eighth of each side, so 80 by 40 gives 10 by 5. An
// unknown shape leaves the region empty.
void FrameGBBox(GBBox* gbbox, const Rect* box, RgnHandle rgn) {
  if (rgn) OpenRgn();
  const short w = static_cast<short>((box->right - box->left) / 8);
  const short h = static_cast<short>((box->bottom - box->top) / 8);
  switch (gbbox->shape) {
    case rect_shape:
      if (rgn) FrameRect(box);
      else DrawImage(0, 0, box);
      break;
    case round_shape: FrameRoundRect(box, w, h); break;
    case ellip_shape: FrameOval(box); break;
    default: break;
  }
  if (rgn) CloseRgn(rgn);
}

// Each bar is 11 pixels long with the point in its middle. PaintRect uses the pen pattern, so the
// caller must have set a solid one.
void DrawCross(Point pt) {
  // The two grey lines as one-pixel rectangles: the pixels of the lines,
  // without a line's general shape work, 500 times a redraw.
  const Rect across{pt.v, static_cast<short>(pt.h - 5), static_cast<short>(pt.v + 1), static_cast<short>(pt.h + 6)};
  const Rect down{static_cast<short>(pt.v - 5), pt.h, static_cast<short>(pt.v + 6), static_cast<short>(pt.h + 1)};
  RGBColor saved;
  GetForeColor(&saved);
  RGBForeColor(&kGrayColor);
  PaintRect(&across);
  PaintRect(&down);
  RGBForeColor(&saved);
}

void DrawFatCross(Point pt) {
  const short h = pt.h, v = pt.v;
  // Corner offsets of a plus sign, in drawing order; the last pair repeats the first to close the
  // outline.
  const short xs[] = {-1, 2, 2, 6, 6, 2, 2, -1, -1, -6, -6, -1, -1};
  const short ys[] = {-6, -6, -1, -1, 2, 2, 6, 6, 2, 2, -1, -1, -6};
  MoveTo(static_cast<short>(h + xs[0]), static_cast<short>(v + ys[0]));
  for (int i = 1; i < 13; i++) LineTo(static_cast<short>(h + xs[i]), static_cast<short>(v + ys[i]));
}

void DrawPosCheckMark(const Rect* box, short on) {
  Rect inside = *box;
  InsetRect(&inside, 1, 1);
  // Erased even when the mark is off, which is how an old mark disappears. The outermost pixel on
  // each side is spared.
  EraseRect(&inside);
  if (!on) return;
  const short font = qd.thePort->txFont;
  TextFont(0);
  const short w = CharWidth(18);
  MoveTo(static_cast<short>(box->left + (box->right - box->left - w) / 2),
         static_cast<short>((box->top + box->bottom) / 2 + 4));
  DrawChar(18);
  TextFont(font);
}

// With `redraw` 0 the same drawing is done without the window redraw bracket.
void DrawArea(short redraw) {
  if (!area) return;
  PortSwitch port(area);
  const Rect all = area->portRect;
  if (redraw) BeginWindowRedraw(&all, 1);
  PenNormal();
  PenPat(&patterns::kBlack);
  PenMode(patCopy);
  TextFont(kHelvetica);
  TextSize(12);
  RGBForeColor(&kWhiteColor);
  PaintRect(&all);
  RGBForeColor(&kBlackColor);

  short row = 0;
  for (GBBox* b = boxes; b; b = b->next, row++) {
    // In point mode the current port overrides any selection that a click in the port list has
    // set.
    if (point_mode) b->selected = b == curBox;
    else SelectRow(portsList, row, b->selected != 0);
  }
  // Unselected ports go first and selected ones second, so a selected port lies on top.
  for (int pass = 0; pass < 2; pass++) {
    row = 0;
    for (GBBox* b = boxes; b; b = b->next, row++) {
      if ((b->selected != 0) != (pass == 1) || !b->display) continue;
      // Without a current port, the first one drawn takes the role, before DrawPort so that its
      // fill shows. Because of the passes, a displayed unselected port is preferred to a selected
      // one.
      if (!curBox) {
        curBox = b;
        b->cur = 1;
      }
      DrawPort(b);
    }
  }
  for (GBBox* b = boxes; b; b = b->next) {
    if (point_mode && b != curBox)
      for (GBPoint* p = b->points; p; p = p->next) p->selected = 0;
    if (!b->display) continue;
    for (int pass = 0; pass < 2; pass++) {
      short prow = 0;
      // Begins at the second node, as the list rows do, and counts hidden points too, so `prow`
      // stays the point's row number.
      for (GBPoint* p = b->points ? b->points->next : nullptr; p; p = p->next, prow++) {
        if ((p->selected != 0) != (pass == 1) || !p->display) continue;
        if (point_mode && b == curBox) SelectRow(pointsList, prow, p->selected != 0);
        DrawPoint(p);
      }
    }
  }
  // Last of all, so that no port or label covers a selected hot spot.
  for (GBBox* b = boxes; b; b = b->next)
    if (b->display && b->hotspot && b->hotspot->selected) PaintOval(&b->hotspot->textBox);

  PenNormal();
  if (redraw) EndWindowRedraw(0);
}

void GBIdle() {
  if (point_mode || !area) return;
  const UInt32 now = TickCount();
  // At most one step per 6 ticks, a tenth of a second. The unsigned difference stays right when
  // the tick count wraps.
  if (now - oldGBidle < 6) return;
  // Shifts the four stripe bytes by `pat`: at 1 the pattern begins 0x66, 0x33, 0x99, 0xCC. After
  // four steps it is back at the start.
  for (int i = 0; i < 8; i++) diag.pat[i] = kStripes[(i + pat) & 3];
  pat = static_cast<short>((pat + 1) & 3);
  PortSwitch port(area);
  ChangeToGray();
  PenPat(&diag);
  for (GBBox* b = boxes; b; b = b->next) {
    if (!b->selected || !b->display) continue;
    Rect r = GBBoxRect(b);
    // One pixel beyond the thickness: at 3 the frame runs on the fourth pixel out, just outside
    // the outline. It is a rectangle whatever the port's shape.
    const short grow = static_cast<short>(-(b->thickness + 1));
    InsetRect(&r, grow, grow);
    FrameRect(&r);
  }
  ChangeBack();
  PenNormal();
  oldGBidle = now;
}
