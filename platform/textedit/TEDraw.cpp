// Drawing a record's lines, its selection highlight and caret, scrolling,
// activation, the caret's blink and the text box call.
#include <algorithm>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/time/Clock.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

namespace {

// Layout is computed in 32 bits but a Rect holds 16. A coordinate of 40000 is pinned to 32767,
// where a plain cast would wrap it to -25536 and turn the rectangle inside out.
Rect MakeRect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  auto pin = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); };
  return Rect{pin(top), pin(left), pin(bottom), pin(right)};
}

void DrawLine(TERec& te, int line) {
  int32_t s = te.lineStarts[line], e = te.lineStarts[line + 1];
  // The return that ends a line belongs to its range in lineStarts but is not drawn.
  if (e > s && (*te.hText)[e - 1] == '\r') --e;
  int32_t base = LineTop(te, line) + LineAscentOf(te, line);
  MoveTo(static_cast<int16_t>(LineLeft(te, line)), static_cast<int16_t>(base));
  ForEachStyleSpan(te, s, e, [&](int32_t from, int32_t to, const TextStyle& st) {
    if (te.styles) UseStyle(st, true);
    DrawText(*te.hText, static_cast<int16_t>(from), static_cast<int16_t>(to - from));
  });
}

}  // namespace

// A range counts as shown whenever the record is active, a caret only in the visible half of its
// blink.
bool te_detail::HighlightShown(const TERec& te) {
  return te.active && (te.selStart != te.selEnd || te.caretState);
}

// Inverting twice restores the pixels, so the same call draws and removes the highlight. To remove
// it, selection, layout and scroll position must still be those it was drawn with.
void te_detail::InvertSelection(TERec& te) {
  if (te.selStart == te.selEnd) {
    int line = LineOf(te, te.selStart, te.clikStuff != 0);
    int32_t h = CaretH(te, te.selStart, line);
    // The one-pixel caret stands just left of its offset's position, unless that would put it
    // outside the view's left edge.
    if (h - 1 >= te.viewRect.left) --h;
    Rect r = MakeRect(LineTop(te, line), h, LineTop(te, line + 1), h + 1);
    te.selRect = r;
    InvertRect(&r);
    return;
  }
  int first = LineOf(te, te.selStart);
  int last = LineOf(te, te.selEnd, true);
  // Lines that the selection runs through are inverted across the full width of both rectangles;
  // the first starts at selStart and the last stops at selEnd.
  int32_t farLeft = std::min(te.destRect.left, te.viewRect.left);
  int32_t farRight = std::max(te.destRect.right, te.viewRect.right);
  for (int L = first; L <= last; ++L) {
    int32_t left = L == first ? CaretH(te, te.selStart, L) : farLeft;
    int32_t right = L == last ? CaretH(te, te.selEnd, L) : farRight;
    Rect r = MakeRect(LineTop(te, L), left, LineTop(te, L + 1), right);
    if (L == first) te.selRect = r;
    if (r.right > r.left) InvertRect(&r);
  }
}

void te_detail::HideSelection(TERec& te) {
  if (!HighlightShown(te)) return;
  {
    PortScope scope(te, &te.viewRect);
    InvertSelection(te);
  }
  // Clearing the flag makes a second hide of a caret do nothing. A range has no such flag, so
  // hiding it twice would bring the highlight back.
  if (te.selStart == te.selEnd) te.caretState = 0;
}

void te_detail::ShowSelection(TERec& te) {
  if (!te.active) return;
  if (te.selStart == te.selEnd) {
    te.caretState = 1;
    te.caretTime = static_cast<int32_t>(TickCount());
  }
  PortScope scope(te, &te.viewRect);
  InvertSelection(te);
}

// Erasing also wipes the highlight, so it must be inverted again here or by the caller. Callers
// that go on to ShowSelection pass false, as doing both would cancel out.
void te_detail::Redraw(TERec& te, const Rect& area, bool withHighlight) {
  Rect clip;
  if (!SectRect(&area, &te.viewRect, &clip)) return;
  PortScope scope(te, &clip);
  EraseRect(&clip);
  for (int L = 0; L < te.nLines; ++L) {
    if (LineTop(te, L + 1) <= clip.top) continue;
    if (LineTop(te, L) >= clip.bottom) break;
    DrawLine(te, L);
  }
  if (withHighlight && HighlightShown(te)) InvertSelection(te);
}

void te_detail::RedrawFromLine(TERec& te, int line) {
  Rect r = te.viewRect;
  // A line above the view starts the redraw at the view's top; one below it leaves an empty
  // rectangle and nothing is drawn. The area runs to the bottom of the view, so remains of removed
  // lines are erased too.
  r.top = static_cast<int16_t>(std::clamp<int32_t>(LineTop(te, line), te.viewRect.top, te.viewRect.bottom));
  if (r.top < r.bottom) Redraw(te, r, false);
}

bool te_detail::AutoScrolls(const TERec& te) { return (te.features >> teFAutoScroll) & 1; }

void te_detail::ScrollBy(TERec& te, int32_t dh, int32_t dv) {
  if (!dh && !dv) return;
  OffsetRect(&te.destRect, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
  // Redrawing the view whole keeps text and highlight in step wherever the
  // port is covered.
  Redraw(te, te.viewRect, true);
}

void te_detail::ScrollToShow(TERec& te, int32_t pos, bool atEnd) {
  PortScope scope(te);
  int line = LineOf(te, pos, atEnd);
  int32_t top = LineTop(te, line), bottom = LineTop(te, line + 1);
  int32_t dv = 0, dh = 0;
  // With a view from 0 to 100, a line from 90 to 110 scrolls by -10. A line from 50 to 200 scrolls
  // by -50 and not -100, so that its top stays visible when it is taller than the view.
  if (top < te.viewRect.top)
    dv = te.viewRect.top - top;
  else if (bottom > te.viewRect.bottom)
    dv = std::max<int32_t>(te.viewRect.bottom - bottom, te.viewRect.top - top);
  int32_t h = CaretH(te, pos, line);
  if (h < te.viewRect.left)
    dh = te.viewRect.left - h;
  else if (h >= te.viewRect.right)
    dh = te.viewRect.right - 1 - h;
  ScrollBy(te, dh, dv);
}

void TEUpdate(const Rect* rUpdate, TEHandle te) {
  if (!te || !rUpdate) return;
  Redraw(**te, *rUpdate, true);
}

void TEScroll(int16_t dh, int16_t dv, TEHandle te) {
  if (!te) return;
  ScrollBy(**te, dh, dv);
}

void TEPinScroll(int16_t dh, int16_t dv, TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  int32_t h = dh, v = dv;
  int32_t textBottom = r.destRect.top + TextHeight(r);
  // Scrolling up stops when the text's bottom reaches the view's: with bottoms at 300 and 200, a
  // request of -150 becomes -100. Text that already ends inside the view does not move.
  if (v < 0) v = std::max<int32_t>(v, -std::max<int32_t>(0, textBottom - r.viewRect.bottom));
  if (v > 0) v = std::min<int32_t>(v, std::max<int32_t>(0, r.viewRect.top - r.destRect.top));
  if (h < 0) h = std::max<int32_t>(h, -std::max<int32_t>(0, r.destRect.right - r.viewRect.right));
  if (h > 0) h = std::min<int32_t>(h, std::max<int32_t>(0, r.viewRect.left - r.destRect.left));
  ScrollBy(r, h, v);
}

void TESelView(TEHandle te) {
  if (!te || !AutoScrolls(**te)) return;
  ScrollToShow(**te, (**te).selStart, false);
}

void TEActivate(TEHandle te) {
  if (!te || (**te).active) return;
  (**te).active = 1;
  // ShowSelection ignores an inactive record, so the flag is set first. TEDeactivate hides the
  // highlight before clearing it for the same reason.
  ShowSelection(**te);
}

void TEDeactivate(TEHandle te) {
  if (!te || !(**te).active) return;
  HideSelection(**te);
  (**te).active = 0;
}

void TEIdle(TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  if (!r.active || r.selStart != r.selEnd) return;
  UInt32 now = TickCount();
  // The unsigned difference stays right when the tick counter wraps around.
  if (now - static_cast<UInt32>(r.caretTime) < GetCaretTime()) return;
  {
    PortScope scope(r, &r.viewRect);
    InvertSelection(r);
  }
  r.caretState = r.caretState ? 0 : 1;
  r.caretTime = static_cast<int32_t>(now);
}

void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
  if (!box) return;
  TEHandle te = TENew(box, box);
  if (!te) return;
  (**te).active = 0;
  (**te).just = just;
  TESetText(text, length, te);
  Redraw(**te, *box, false);
  TEDispose(te);
}

void TextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
  TETextBox(text, length, box, just);
}
