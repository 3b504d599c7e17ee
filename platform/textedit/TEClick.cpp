// Clicks in a record: placing the caret, extending with shift, selecting
// words by double click, and following a drag while the button is held,
// scrolling the view when the mouse leaves it.
#include <algorithm>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/time/Clock.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

namespace {

struct Range {
  int32_t a, b;
};

// The word around pos: word bytes on both sides, else the word ending at
// pos, else the one byte at pos.
Range WordAt(const TERec& te, int32_t pos) {
  int32_t a = pos, b = pos;
  if (!IsWordByte(te, pos) && IsWordByte(te, pos - 1)) a = b = pos - 1;
  if (IsWordByte(te, a)) {
    while (a > 0 && IsWordByte(te, a - 1)) --a;
    while (b < te.teLength && IsWordByte(te, b)) ++b;
    return {a, b};
  }
  return {pos, std::min<int32_t>(pos + 1, te.teLength)};
}

// One step of scrolling toward a mouse outside the view.
void AutoScrollToward(TERec& te, Point m) {
  int32_t step = te.styles ? LineHeightOf(te, 0) : te.lineHeight;
  if (step <= 0) step = 12;
  int32_t dv = 0, dh = 0;
  int32_t textBottom = te.destRect.top + TextHeight(te);
  if (m.v < te.viewRect.top)
    dv = std::min<int32_t>(step, std::max<int32_t>(0, te.viewRect.top - te.destRect.top));
  else if (m.v >= te.viewRect.bottom)
    dv = -std::min<int32_t>(step, std::max<int32_t>(0, textBottom - te.viewRect.bottom));
  if (m.h < te.viewRect.left)
    dh = std::min<int32_t>(step, std::max<int32_t>(0, te.viewRect.left - te.destRect.left));
  else if (m.h >= te.viewRect.right)
    dh = -std::min<int32_t>(step, std::max<int32_t>(0, te.destRect.right - te.viewRect.right));
  ScrollBy(te, dh, dv);
}

}  // namespace

void TEClick(Point pt, Boolean extend, TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  PortScope scope(r);
  bool afterEnd = false;
  int32_t pos = OffsetOfPoint(r, pt, &afterEnd);
  UInt32 now = TickCount();
  const bool doubleClick =
      !extend && r.clickLoc == pos && now - static_cast<UInt32>(r.clickTime) <= GetDblTime();

  // The fixed part of the selection while the mouse moves.
  Range anchor{pos, pos};
  if (doubleClick) {
    anchor = WordAt(r, pos);
  } else if (extend) {
    // The end farther from the click stays.
    int32_t fixed = (pos - r.selStart >= r.selEnd - pos) ? r.selStart : r.selEnd;
    anchor = {fixed, fixed};
  }
  auto selectTo = [&](int32_t p, bool end) {
    Range s{std::min(anchor.a, p), std::max(anchor.b, p)};
    if (doubleClick) {
      Range w = WordAt(r, p);
      s = {std::min(anchor.a, w.a), std::max(anchor.b, w.b)};
    }
    r.clikStuff = end && s.a == s.b;
    SetSelection(r, s.a, s.b);
  };
  selectTo(pos, afterEnd);

  while (StillDown()) {
    Point m;
    GetMouse(&m);
    if (AutoScrolls(r) && !PtInRect(m, &r.viewRect)) AutoScrollToward(r, m);
    bool end = false;
    int32_t p = OffsetOfPoint(r, m, &end);
    selectTo(p, end);
    if (r.clickLoop && !r.clickLoop(te)) break;
  }
  r.clickTime = static_cast<int32_t>(TickCount());
  r.clickLoc = static_cast<int16_t>(pos);
}
