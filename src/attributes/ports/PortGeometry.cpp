// Port rectangles, point positions and moves.
#include "attributes/ports/PortGeometry.h"

// The lower limit is -32767 rather than -32768, so a clamped value can be negated and still fit in
// 16 bits.
short ClampPixels(SInt32 value) {
  if (value > 32767) return 32767;
  if (value < -32767) return -32767;
  return static_cast<short>(value);
}

namespace {

// Multiplying first keeps the precision: 33 percent of 640 is 21120 / 100 = 211. Two 16-bit
// factors cannot overflow the 32-bit product.
SInt32 PercentOf(SInt32 value, SInt32 span) { return value * span / 100; }

// Position within `span` by `mode`; center, left and right store their
// pixels back into `*stored`. `leftValue` is what the start of the span
// stores (the screen's top edge keeps the frame inside it).
SInt32 Place(short mode, short* stored, SInt32 span, SInt32 leftValue) {
  // Storing the pixels matters to Shift, which adds to the stored value and turns the mode into
  // pa_none. A percent value is not overwritten, so repeated calls do not scale it again.
  switch (mode) {
    case pa_center: *stored = ClampPixels(span / 2); return *stored;
    case pa_left: *stored = ClampPixels(leftValue); return *stored;
    case pa_right: *stored = ClampPixels(span); return *stored;
    case percentage: return PercentOf(*stored, span);
    default: return *stored;
  }
}

// A move of `delta` pixels on a value of `mode` over `span`.
void Shift(short* value, short* mode, short delta, SInt32 span) {
  // Percent stays percent: 50 moved by 64 pixels over 640 becomes 60, and a move of less than one
  // percent adds 0. Other modes become absolute, starting from the pixels Place stored earlier.
  if (*mode == percentage) {
    if (span) *value = ClampPixels(*value + SInt32{delta} * 100 / span);
    return;
  }
  *value = ClampPixels(*value + SInt32{delta});
  *mode = pa_none;
}

}  // namespace

// The stored position is that of the alignment point, so its offset inside the port is subtracted
// to find the corner. On a 640 by 480 screen, a centred 50 percent port with a centred alignment
// point gets left 320 - 160 = 160 and top 240 - 120 = 120.
void SetGBRect(GBBox* gbbox, short* width, short* height, short* h_off, short* v_off, Rect* box) {
  const SInt32 w = gbbox->widthPer ? PercentOf(gbbox->width, swidth) : gbbox->width;
  const SInt32 h = gbbox->heightPer ? PercentOf(gbbox->height, sheight) : gbbox->height;
  // The real size must be known before the alignment point is placed, since that point is measured
  // within it.
  gbbox->realWidth = ClampPixels(w);
  gbbox->realHeight = ClampPixels(h);
  const SInt32 top = Place(gbbox->vert_p, &gbbox->where.v, sheight, SInt32{gbbox->thickness} - 1);
  const SInt32 left = Place(gbbox->horiz_p, &gbbox->where.h, swidth, 0);
  SInt32 hOff = 0, vOff = 0;
  if (GBPoint* hot = gbbox->hotspot) {
    vOff = Place(hot->vert_p, &hot->where.v, gbbox->realHeight, 0);
    hOff = Place(hot->horiz_p, &hot->where.h, gbbox->realWidth, 0);
  }
  Rect r;
  r.left = ClampPixels(left - hOff);
  r.top = ClampPixels(top - vOff);
  r.right = ClampPixels(SInt32{r.left} + gbbox->realWidth);
  r.bottom = ClampPixels(SInt32{r.top} + gbbox->realHeight);
  gbbox->realWhere = {r.top, r.left};
  gbbox->realHot = {ClampPixels(SInt32{r.top} + vOff), ClampPixels(SInt32{r.left} + hOff)};
  if (width) *width = gbbox->realWidth;
  if (height) *height = gbbox->realHeight;
  if (h_off) *h_off = ClampPixels(hOff);
  if (v_off) *v_off = ClampPixels(vOff);
  if (box) *box = r;
}

// Each axis picks its own span and origin. In a port from 160 to 480, 25 percent gives 160 + 80 =
// 240.
void SetGBPointPosition(GBPoint* point, const Rect* box) {
  const SInt32 hSpan = point->relToBox_h ? SInt32{box->right} - box->left : swidth;
  const SInt32 hOrigin = point->relToBox_h ? box->left : 0;
  const SInt32 vSpan = point->relToBox_v ? SInt32{box->bottom} - box->top : sheight;
  const SInt32 vOrigin = point->relToBox_v ? box->top : 0;
  point->realWhere.h = ClampPixels(hOrigin + Place(point->horiz_p, &point->where.h, hSpan, 0));
  point->realWhere.v = ClampPixels(vOrigin + Place(point->vert_p, &point->where.v, vSpan, 0));
}

void MoveBox(GBBox* gbbox, short dh, short dv) {
  Shift(&gbbox->where.v, &gbbox->vert_p, dv, sheight);
  Shift(&gbbox->where.h, &gbbox->horiz_p, dh, swidth);
}

// An axis measured in a selected port is left alone, because the point already travels with that
// port and would otherwise move twice.
void MovePoint(GBPoint* point, short dh, short dv) {
  GBBox* owner = point->owner;
  const bool ownerSelected = owner && owner->selected;
  const bool moveH = !(point->relToBox_h && ownerSelected);
  const bool moveV = !(point->relToBox_v && ownerSelected);
  // The real size comes from the last SetGBRect, which therefore has to run before a move.
  const SInt32 hSpan = point->relToBox_h && owner ? owner->realWidth : swidth;
  const SInt32 vSpan = point->relToBox_v && owner ? owner->realHeight : sheight;
  if (moveH) Shift(&point->where.h, &point->horiz_p, dh, hSpan);
  if (moveV) Shift(&point->where.v, &point->vert_p, dv, vSpan);
  if (owner && owner->hotspot == point && !ownerSelected) {
    // The port follows, so its rectangle stays and only the point moves in it.
    point->auto_hp = 0;
    // Both values grow by the same pixels and cancel: with position 320, offset 160 and dh 10,
    // left stays 330 - 170 = 160.
    MoveBox(owner, dh, dv);
  }
}

// For a span of 640, 320 pixels become 50 percent and turn back into 320, but 325 also becomes 50,
// so a round trip can lose pixels.
short PercentageConversion(short oldMode, short newMode, short value, short percentOf) {
  if (oldMode == percentage && newMode != percentage) return ClampPixels(SInt32{value} * percentOf / 100);
  if (oldMode != percentage && newMode == percentage && percentOf) return ClampPixels(SInt32{value} * 100 / percentOf);
  return value;
}
