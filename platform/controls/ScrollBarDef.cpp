// The standard scroll bar definition (ID 1): arrows at both ends, a gray
// track and a square white thumb placed by the value within the range.
// A bar taller than wide is vertical. An inactive bar, or one whose range
// is empty, shows a white track with neither arrows nor thumb and answers
// no part.
#include "platform/controls/Control.h"
#include "platform/controls/ControlInternal.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Polygon.h"

using namespace controls_internal;

namespace {

// The bar's parts along its axis, as distances from its start edge; the
// arrow boxes share their inner frame line with the track.
struct BarGeometry {
  bool vertical;
  int16_t start, end;    // the bar's edges along the axis
  int16_t side0, side1;  // across the axis
  int16_t arrow;         // arrow box length (the bar's thickness)
  int16_t trackStart, trackEnd;
  int16_t thumbTravel;   // room for the thumb's start edge; <= 0: no thumb
  bool hasArrows;
};

BarGeometry Geometry(const Rect& r) {
  BarGeometry g{};
  g.vertical = (r.bottom - r.top) > (r.right - r.left);
  g.start = g.vertical ? r.top : r.left;
  g.end = g.vertical ? r.bottom : r.right;
  g.side0 = g.vertical ? r.left : r.top;
  g.side1 = g.vertical ? r.right : r.bottom;
  g.arrow = static_cast<int16_t>(g.side1 - g.side0);
  int16_t length = static_cast<int16_t>(g.end - g.start);
  g.hasArrows = length >= 2 * g.arrow;
  g.trackStart = g.hasArrows ? static_cast<int16_t>(g.start + g.arrow - 1) : g.start;
  g.trackEnd = g.hasArrows ? static_cast<int16_t>(g.end - g.arrow + 1) : g.end;
  g.thumbTravel = static_cast<int16_t>(g.trackEnd - g.trackStart - g.arrow);
  return g;
}

Rect Span(const BarGeometry& g, int16_t from, int16_t to) {
  Rect r;
  if (g.vertical) {
    r = Rect{from, g.side0, to, g.side1};
  } else {
    r = Rect{g.side0, from, g.side1, to};
  }
  return r;
}

bool Live(const ControlRecord& c) {
  return c.contrlHilite != kControlInactive && c.contrlMax > c.contrlMin;
}

int16_t ThumbStart(const BarGeometry& g, const ControlRecord& c) {
  if (g.thumbTravel <= 0 || c.contrlMax <= c.contrlMin) return g.trackStart;
  int32_t range = int32_t(c.contrlMax) - c.contrlMin;
  int32_t offset = (int32_t(c.contrlValue) - c.contrlMin) * g.thumbTravel;
  return static_cast<int16_t>(g.trackStart + (offset + range / 2) / range);
}

bool HasThumb(const BarGeometry& g, const ControlRecord& c) { return Live(c) && g.thumbTravel > 0; }

Rect ThumbRect(const BarGeometry& g, const ControlRecord& c) {
  int16_t s = ThumbStart(g, c);
  return Span(g, s, static_cast<int16_t>(s + g.arrow));
}

// The arrow outline in a 16-unit box pointing up; scaled to the box.
constexpr int kArrowPoints[][2] = {{7, 4}, {8, 4}, {13, 9}, {10, 9}, {10, 12},
                                   {5, 12}, {5, 9}, {2, 9}, {7, 4}};

void DrawArrow(const Rect& box, bool vertical, bool towardStart, bool filled) {
  int16_t size = static_cast<int16_t>(box.right - box.left);
  PolyHandle poly = OpenPoly();
  bool first = true;
  for (const auto& p : kArrowPoints) {
    int along = p[1] * size / 16, across = p[0] * size / 16;
    if (!towardStart) along = size - 1 - along;
    int h = vertical ? across : along;
    int v = vertical ? along : across;
    int16_t x = static_cast<int16_t>(box.left + h), y = static_cast<int16_t>(box.top + v);
    if (first) MoveTo(x, y); else LineTo(x, y);
    first = false;
  }
  ClosePoly();
  if (!poly) return;
  if (filled) PaintPoly(poly);
  FramePoly(poly);
  KillPoly(poly);
}

void DrawBar(ControlHandle ch, int16_t part) {
  const ControlRecord& c = **ch;
  Rect r = c.contrlRect;
  BarGeometry g = Geometry(r);
  bool live = Live(c);
  if (part == 0) FrameRect(&r);
  if (g.hasArrows && (part == 0 || part == inUpButton || part == inDownButton)) {
    Rect up = Span(g, g.start, static_cast<int16_t>(g.start + g.arrow));
    Rect down = Span(g, static_cast<int16_t>(g.end - g.arrow), g.end);
    for (int i = 0; i < 2; ++i) {
      Rect box = i == 0 ? up : down;
      int16_t which = i == 0 ? inUpButton : inDownButton;
      if (part != 0 && part != which) continue;
      Rect inner = box;
      InsetRect(&inner, 1, 1);
      EraseRect(&inner);
      FrameRect(&box);
      if (live) DrawArrow(box, g.vertical, i == 0, c.contrlHilite == which);
    }
  }
  if (part == 0 || part == inThumb || part == inPageUp || part == inPageDown) {
    Rect track = Span(g, g.trackStart, g.trackEnd);
    FrameRect(&track);
    Rect inner = track;
    InsetRect(&inner, 1, 1);
    if (live) {
      FillRect(&inner, &qd.gray);
    } else {
      EraseRect(&inner);
    }
    if (HasThumb(g, c)) {
      Rect thumb = ThumbRect(g, c);
      EraseRect(&thumb);
      FrameRect(&thumb);
    }
  }
}

int16_t HitPart(ControlHandle ch, Point pt) {
  const ControlRecord& c = **ch;
  Rect r = c.contrlRect;
  if (!PtInRect(pt, &r) || !Live(c)) return 0;
  BarGeometry g = Geometry(r);
  int16_t along = g.vertical ? pt.v : pt.h;
  if (g.hasArrows && along < g.start + g.arrow - 1) return inUpButton;
  if (g.hasArrows && along >= g.end - g.arrow + 1) return inDownButton;
  if (!HasThumb(g, c)) return 0;
  Rect thumb = ThumbRect(g, c);
  if (PtInRect(pt, &thumb)) return inThumb;
  int16_t thumbStart = g.vertical ? thumb.top : thumb.left;
  return along < thumbStart ? inPageUp : inPageDown;
}

// Where the thumb may go: its top-left is pinned to the track; the drag
// holds while the mouse stays near the bar.
void ThumbLimits(ControlHandle ch, ThumbDragInfo* info) {
  const ControlRecord& c = **ch;
  BarGeometry g = Geometry(c.contrlRect);
  Rect thumb = ThumbRect(g, c);
  int16_t lastStart = static_cast<int16_t>(g.trackStart + (g.thumbTravel > 0 ? g.thumbTravel : 0));
  Rect slop = c.contrlRect;
  if (g.vertical) {
    info->limitRect = Rect{g.trackStart, thumb.left, lastStart, thumb.left};
    InsetRect(&slop, -24, -48);
    info->axis = vAxisOnly;
  } else {
    info->limitRect = Rect{thumb.top, g.trackStart, thumb.top, lastStart};
    InsetRect(&slop, -48, -24);
    info->axis = hAxisOnly;
  }
  info->slopRect = slop;
}

// The thumb was moved by (dh, dv): the value that puts it nearest there.
void PositionFromThumb(ControlHandle ch, intptr_t param) {
  ControlRecord& c = **ch;
  BarGeometry g = Geometry(c.contrlRect);
  if (g.thumbTravel <= 0 || c.contrlMax <= c.contrlMin) return;
  int16_t dv = static_cast<int16_t>(static_cast<uint32_t>(param) >> 16);
  int16_t dh = static_cast<int16_t>(param & 0xFFFF);
  int32_t start = ThumbStart(g, c) + (g.vertical ? dv : dh) - g.trackStart;
  if (start < 0) start = 0;
  if (start > g.thumbTravel) start = g.thumbTravel;
  int32_t range = int32_t(c.contrlMax) - c.contrlMin;
  c.contrlValue = static_cast<int16_t>(c.contrlMin + (start * range + g.thumbTravel / 2) / g.thumbTravel);
}

}  // namespace

int32_t StandardScrollBarDefProc(int16_t varCode, ControlHandle theControl, int16_t message,
                                 intptr_t param) {
  (void)varCode;
  switch (message) {
    case drawCntl:
      if ((**theControl).contrlVis) {
        DrawBar(theControl, static_cast<int16_t>(param & 0xFF));
      }
      return 0;
    case testCntl:
      return HitPart(theControl, UnpackPoint(param));
    case calcCRgns:
    case calcCntlRgn: {
      Rect r = (**theControl).contrlRect;
      RectRgn(reinterpret_cast<RgnHandle>(param), &r);
      return 0;
    }
    case calcThumbRgn: {
      BarGeometry g = Geometry((**theControl).contrlRect);
      Rect t = HasThumb(g, **theControl) ? ThumbRect(g, **theControl) : Rect{};
      RectRgn(reinterpret_cast<RgnHandle>(param), &t);
      return 0;
    }
    case thumbCntl:
      ThumbLimits(theControl, reinterpret_cast<ThumbDragInfo*>(param));
      return 0;
    case posCntl:
      PositionFromThumb(theControl, param);
      return 0;
    default:
      return 0;
  }
}
