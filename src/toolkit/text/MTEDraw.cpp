// Drawing the text engine's lines: an area of the view, the update of a
// window, scrolling by pixels (moving what shows and drawing only the band
// it uncovers), and the point of a position.
#include <cstdlib>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "toolkit/drawing/WindowRedraw.h"
#include "toolkit/text/MTEInternal.h"

namespace {

// Where the position's caret stands at the bottom of its line.
void FindCharPosition(MTEHandle h, int32_t offset, Point* point) {
  MTEGrafState state;
  SetUpState(&state, h, nullptr);
  MTERec& r = **h;
  const int32_t line = MTELineOfPosition(r, offset);
  const int32_t v = (line + 1) * r.lineHeight + r.destRect.top;
  const int32_t x = r.destRect.left + MTEWidthBefore(r, line, offset);
  RestoreState(&state);
  *point = Point{MTEPin(v), MTEPin(x)};
}

}  // namespace

void MTEDraw(const Rect* area, MTEHandle h, short offscreen) {
  const int32_t lh = (**h).lineHeight;
  if (!area || lh <= 0) return;
  const int32_t destTop = (**h).destRect.top;
  const int32_t first = (area->top - destTop) / lh;
  int32_t last = (area->bottom + lh - destTop - 1) / lh;
  if (first > (**h).nLines) return;

  MTEGrafState state;
  SetUpState(&state, h, area);
  if (offscreen) BeginWindowRedraw(area, 0);
  MTERec& r = **h;
  // The table has one entry after the last line, so ls[i + 1] is valid up to line nLines - 1.
  if (last > r.nLines - 1) last = r.nLines - 1;
  // An area starting more than a line above the text is not the text's.
  if (first >= 0) {
    const int32_t* ls = MTELineStartsOf(r);
    const char* text = *r.hText;
    int32_t top = first * lh + destTop;
    for (int32_t i = first; i <= last; ++i, top += lh) {
      const Rect band{MTEPin(top), r.viewRect.left, MTEPin(top + lh), r.viewRect.right};
      EraseRect(&band);
      MTEDrawText(text + ls[i], ls[i + 1] - ls[i], r.destRect.left + 1, top + r.fontAscent, area->left,
                  area->right);
    }
    // `top` carries on from the text loop, so the rows below the last line are only erased.
    for (; top < area->bottom; top += lh) {
      const Rect band{MTEPin(top), r.viewRect.left, MTEPin(top + lh), r.viewRect.right};
      EraseRect(&band);
    }
    // The selection comes last because erasing the bands would wipe it out.
    DrawCaretOrHiliteText(area, h, 0);
  }
  if (offscreen) EndWindowRedraw(0);
  RestoreState(&state);
}

void MTEDrawView(MTEHandle h) {
  const Rect view = (**h).viewRect;
  MTEDraw(&view, h, 0);
}

void MTEDrawRelaid(MTEHandle h, const MTERelaid& relaid) {
  const MTERec& r = **h;
  MTERect band{r.destRect.top + relaid.first * r.lineHeight, r.viewRect.left, r.viewRect.bottom,
               r.viewRect.right};
  // With the line count unchanged, the lines from `until` on have not moved and the band can stop
  // there; otherwise it runs to the view's bottom. For first 3, until 5, line height 12 and
  // destRect.top 0 it covers 36 to 60.
  if (relaid.until >= 0 && relaid.sameLines) band.bottom = r.destRect.top + relaid.until * r.lineHeight;
  Rect box, cut;
  if (LongToShortBox(&box, &band) && SectRect(&box, &r.viewRect, &cut)) MTEDraw(&cut, h, 0);
}

// Relies on selRect being current, so QuickMTERecalc must run before it after an edit.
void MTEDrawSelectionBand(MTEHandle h) {
  Rect box, cut;
  if (LongToShortBox(&box, &(**h).selRect) && SectRect(&box, &(**h).viewRect, &cut)) MTEDraw(&cut, h, 0);
}

void MTEUpdate(const Rect* area, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEUpdate(area, SystemTE(h));
    return;
  }
  Rect cut;
  if (area && SectRect(area, &(**h).viewRect, &cut)) MTEDraw(&cut, h, 0);
}

void MTEScroll(int32_t dh, int32_t dv, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEScroll(MTEPin(dh), MTEPin(dv), SystemTE(h));
    return;
  }
  if (dh == 0 && dv == 0) return;
  MTERec& r = **h;
  r.destRect.top += dv;
  r.destRect.bottom += dv;
  r.destRect.left += dh;
  r.destRect.right += dh;
  r.selRect.top += dv;
  r.selRect.bottom += dv;
  // selRect.right stays, because layout ties it to the view's right edge, which scrolling does not
  // move.
  r.selRect.left += dh;

  const Rect view = r.viewRect;
  Rect area = view;
  const int32_t height = view.bottom - view.top;
  // Pixels are reused only for a purely vertical move shorter than the view; otherwise `area`
  // remains the whole view.
  if (dh == 0 && std::abs(dv) < height) {
    const auto shift = static_cast<int16_t>(dv);
    MTEGrafState state;
    SetUpState(&state, h, nullptr);
    ScrollRect(&view, 0, shift, nullptr);
    // Pixels moved in from parts of the view that were covered are not the
    // text's: draw those parts again.
    GrafPtr port = nullptr;
    GetPort(&port);
    RgnHandle hidden = NewRgn();
    RgnHandle viewRgn = NewRgn();
    if (hidden && viewRgn && port && port->visRgn) {
      RectRgn(viewRgn, &view);
      DiffRgn(viewRgn, port->visRgn, hidden);
      OffsetRgn(hidden, 0, shift);
      SectRgn(hidden, viewRgn, hidden);
      if (!EmptyRgn(hidden)) {
        const Rect box = (**hidden).rgnBBox;
        MTEDraw(&box, h, 0);
      }
    }
    if (hidden) DisposeRgn(hidden);
    if (viewRgn) DisposeRgn(viewRgn);
    RestoreState(&state);
    // In a view from 0 to 200, dv 24 leaves 0 to 24 to draw and dv -24 leaves 176 to 200.
    if (dv > 0)
      area.bottom = static_cast<int16_t>(view.top + dv);
    else
      area.top = static_cast<int16_t>(view.bottom + dv);
  }
  MTEDraw(&area, h, 0);
}

Point MTEGetPoint(MTEPosition pos, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (!h) return Point{0, 0};
    return TEGetPoint(MTEPin(pos < 0 ? 0 : pos), SystemTE(h));
  }
  if (pos < 0) pos = 0;
  if (pos > (**h).teLength) pos = (**h).teLength;
  Point point;
  FindCharPosition(h, pos, &point);
  (**h).caretAtStart = 1;
  return point;
}
