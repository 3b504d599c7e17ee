// The layer's own window definitions: document windows (with or without
// grow and zoom box, with or without close box), modal boxes, the plain box,
// the shadowed box, movable modals and floating utility windows. Each one
// computes its regions, draws its frame, answers hit tests, features and
// regions by code. Frames are drawn in black and white, one pixel wide,
// with the striped title bar of the active window.
#include <cstring>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/windows/WindowState.h"

namespace windows_internal {
namespace {

// The kind picks the frame's shape. HasTitleBar and the switch in FrameRect must agree on which
// kinds have a title bar, because FrameRect's default branch makes room for one above a kind it
// does not list.
enum class Kind { kDocument, kDBox, kPlain, kAltDBox, kMovable, kFloat };

struct Look {
  Kind kind;
  bool grow;
  bool zoom;
};

constexpr int16_t kFloatDefID = 124;
constexpr int16_t kRoundDefID = 1;

// Turns the two halves of a procID into a look. floatZoomProc, 1989, is 124 * 16 + 5: bit 4 is set
// and bit 2 is not, so the window zooms but does not grow. zoomNoGrow, 12, is 8 + 4: a document
// with a zoom box and no grow box. The box variations ignore bit 8.
Look LookOf(int16_t defID, int16_t varCode) {
  if (defID == kFloatDefID) return {Kind::kFloat, (varCode & 2) != 0, (varCode & 4) != 0};
  // This definition gets the ordinary document frame, with square corners, whatever its variation
  // code.
  if (defID == kRoundDefID) return {Kind::kDocument, false, false};
  bool zoom = (varCode & 8) != 0;
  switch (varCode & 7) {
    case 1: return {Kind::kDBox, false, false};
    case 2: return {Kind::kPlain, false, false};
    case 3: return {Kind::kAltDBox, false, false};
    case 4: return {Kind::kDocument, false, zoom};
    case 5: return {Kind::kMovable, false, false};
    default: return {Kind::kDocument, true, zoom};
  }
}

// Reads the definition block without a check, so windowDefProc must be set before this is called.
Look LookOfWindow(WindowPeek w) {
  const auto* def = reinterpret_cast<const WindowDefinition*>(*w->windowDefProc);
  return LookOf(def->defID, def->varCode);
}

bool HasTitleBar(const Look& look) {
  return look.kind == Kind::kDocument || look.kind == Kind::kMovable ||
         look.kind == Kind::kFloat;
}

int16_t TitleBarHeight(const Look& look) { return look.kind == Kind::kFloat ? 11 : 19; }

// The outer frame rectangle (without the shadow).
Rect FrameRect(const Look& look, const Rect& c) {
  Rect f = c;
  switch (look.kind) {
    case Kind::kDBox: InsetRect(&f, -8, -8); break;
    case Kind::kPlain:
    case Kind::kAltDBox: InsetRect(&f, -1, -1); break;
    default:
      InsetRect(&f, -1, -1);
      // The bar's height replaces the one-pixel edge at the top instead of adding to it: for a
      // document whose content starts at top 100, left 50, the frame starts at top 81, left 49.
      f.top = static_cast<int16_t>(c.top - TitleBarHeight(look));
      break;
  }
  return f;
}

Rect TitleBar(const Look& look, const Rect& c) {
  Rect f = FrameRect(look, c);
  // The bar's last row, c.top - 1, holds the line that divides it from the content. For a kind
  // without a title bar this is merely the strip of frame above the content.
  return Rect{f.top, f.left, c.top, f.right};
}

Rect CloseBox(const Look& look, const Rect& c) {
  Rect tb = TitleBar(look, c);
  if (look.kind == Kind::kFloat)
    return Rect{static_cast<int16_t>(tb.top + 1), static_cast<int16_t>(tb.left + 3),
                static_cast<int16_t>(tb.top + 10), static_cast<int16_t>(tb.left + 12)};
  // An 11 by 11 box on rows 4 to 14 of the bar, the rows where the first and last stripes of an
  // active document window lie. Drawing, hit testing and RegionOf share this rectangle, so they
  // move together.
  return Rect{static_cast<int16_t>(tb.top + 4), static_cast<int16_t>(tb.left + 8),
              static_cast<int16_t>(tb.top + 15), static_cast<int16_t>(tb.left + 19)};
}

Rect ZoomBox(const Look& look, const Rect& c) {
  Rect tb = TitleBar(look, c);
  if (look.kind == Kind::kFloat)
    return Rect{static_cast<int16_t>(tb.top + 1), static_cast<int16_t>(tb.right - 12),
                static_cast<int16_t>(tb.top + 10), static_cast<int16_t>(tb.right - 3)};
  return Rect{static_cast<int16_t>(tb.top + 4), static_cast<int16_t>(tb.right - 19),
              static_cast<int16_t>(tb.top + 15), static_cast<int16_t>(tb.right - 8)};
}

Rect GrowBox(const Rect& c) {
  // DrawGrowIconOf and the wGrow outline repeat the 15 in their own arithmetic, so a new size has
  // to be changed there too.
  return Rect{static_cast<int16_t>(c.bottom - 15), static_cast<int16_t>(c.right - 15), c.bottom,
              c.right};
}

void StructureRgn(const Look& look, const Rect& c, RgnHandle rgn) {
  Rect f = FrameRect(look, c);
  RectRgn(rgn, &f);
  if (look.kind == Kind::kDBox || look.kind == Kind::kPlain) return;
  // The shadow belongs to the structure, and its depth must match what is drawn: two pixels in
  // DrawBoxFrame, one in DrawTitleBarFrame. Otherwise the region and the pixels on the screen
  // disagree.
  int16_t shadow = look.kind == Kind::kAltDBox ? 2 : 1;
  Rect s = f;
  OffsetRect(&s, shadow, shadow);
  TempRgn sr;
  RectRgn(sr, &s);
  UnionRgn(rgn, sr, rgn);
}

bool AtStandardState(WindowPeek w) {
  // A window without zoom data counts as not being at its standard state, so Hit answers
  // wInZoomOut for its zoom box.
  if (!w->dataHandle) return false;
  Rect c = GlobalContentRect(w);
  const auto* st = reinterpret_cast<const WStateData*>(*w->dataHandle);
  return EqualRect(&c, &st->stdState);
}

// Both end points are drawn, while a rectangle's right and bottom lie just outside it; hence the
// callers' "- 1" on those edges.
void Line(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
  MoveTo(h1, v1);
  LineTo(h2, v2);
}

void DrawCloseBox(const Rect& box) {
  // Erasing one pixel beyond the box cuts the title bar stripes short, which leaves a white margin
  // around the outline.
  Rect gap = box;
  InsetRect(&gap, -1, -1);
  EraseRect(&gap);
  ::FrameRect(&box);
}

void DrawZoomBox(const Rect& box) {
  DrawCloseBox(box);
  // The small square shares the box's top-left corner and is just over half its size: 11 / 2 + 1 =
  // 6 pixels, or 9 / 2 + 1 = 5 in a floating window.
  Rect inner{box.top, box.left, static_cast<int16_t>(box.top + (box.bottom - box.top) / 2 + 1),
             static_cast<int16_t>(box.left + (box.right - box.left) / 2 + 1)};
  ::FrameRect(&inner);
}

void DrawTitle(WindowPeek w, const Look& look, const Rect& tb) {
  if (look.kind == Kind::kFloat || !w->titleHandle) return;
  const unsigned char* title = *w->titleHandle;
  if (title[0] == 0) return;
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  int16_t width = StringWidth(title);
  // Keeps 32 pixels free at each end. After the 6-pixel margin of the erased area, 26 remain,
  // which clears the close and zoom boxes and their white gaps (20 pixels). A bar 64 pixels wide
  // or less shows no title.
  int16_t room = static_cast<int16_t>(tb.right - tb.left - 64);
  if (width > room) width = room;
  if (width <= 0) return;
  int16_t left = static_cast<int16_t>(tb.left + (tb.right - tb.left - width) / 2);
  Rect around{static_cast<int16_t>(tb.top + 2), static_cast<int16_t>(left - 6),
              static_cast<int16_t>(tb.bottom - 2), static_cast<int16_t>(left + width + 6)};
  EraseRect(&around);
  TempRgn saved;
  GetClip(saved);
  TempRgn clip;
  Rect textRect{tb.top, left, tb.bottom, static_cast<int16_t>(left + width)};
  RectRgn(clip, &textRect);
  // A title wider than the room is cut off at its right end by the clip. Intersecting with the
  // saved clip keeps the text inside whatever area the caller has limited drawing to.
  SectRgn(clip, saved, clip);
  SetClip(clip);
  MoveTo(left, static_cast<int16_t>(tb.top + 14));
  DrawString(title);
  SetClip(saved);
}

void DrawTitleBarFrame(WindowPeek w, const Look& look, const Rect& c) {
  Rect f = FrameRect(look, c);
  Rect tb = TitleBar(look, c);
  Rect inside = tb;
  InsetRect(&inside, 1, 1);
  // Erases the bar but not the content below it.
  EraseRect(&inside);
  ::FrameRect(&f);
  Line(f.left, static_cast<int16_t>(c.top - 1), static_cast<int16_t>(f.right - 1),
       static_cast<int16_t>(c.top - 1));
  // Drop shadow.
  Line(f.right, static_cast<int16_t>(f.top + 1), f.right, f.bottom);
  Line(static_cast<int16_t>(f.left + 1), f.bottom, f.right, f.bottom);
  // An inactive window keeps its title but loses stripes and boxes. The order matters: the boxes
  // and the title each erase their own area, so the stripes must already be there.
  if (w->hilited) {
    int16_t first = look.kind == Kind::kFloat ? 2 : 4;
    int16_t last = look.kind == Kind::kFloat ? 8 : 14;
    for (int16_t row = first; row <= last; row = static_cast<int16_t>(row + 2))
      Line(static_cast<int16_t>(tb.left + 2), static_cast<int16_t>(tb.top + row),
           static_cast<int16_t>(tb.right - 3), static_cast<int16_t>(tb.top + row));
    if (w->goAwayFlag) DrawCloseBox(CloseBox(look, c));
    if (look.zoom) DrawZoomBox(ZoomBox(look, c));
  }
  DrawTitle(w, look, tb);
}

void DrawBoxFrame(const Look& look, const Rect& c) {
  Rect f = FrameRect(look, c);
  switch (look.kind) {
    case Kind::kDBox: {
      Rect inside = f;
      InsetRect(&inside, 1, 1);
      EraseRect(&inside);
      ::FrameRect(&f);
      // Counting outwards from the content: four white pixels, the two-pixel frame, one white
      // pixel, then the thin outline, which makes the eight that FrameRect allows.
      Rect thick = c;
      InsetRect(&thick, -6, -6);
      PenSize(2, 2);
      ::FrameRect(&thick);
      // Back to a thin pen, as the other outlines here set no pen size of their own.
      PenSize(1, 1);
      break;
    }
    case Kind::kAltDBox: {
      ::FrameRect(&f);
      Rect s = f;
      OffsetRect(&s, 2, 2);
      // The two strips overlap in the bottom-right corner and start two pixels late at the top and
      // left, the same shape as the offset rectangle in StructureRgn.
      Rect right{static_cast<int16_t>(f.top + 2), f.right, s.bottom, s.right};
      Rect bottom{f.bottom, static_cast<int16_t>(f.left + 2), s.bottom, s.right};
      PaintRect(&right);
      PaintRect(&bottom);
      break;
    }
    default: ::FrameRect(&f); break;
  }
}

// Toggles the pressed look of the close or zoom box.
void TogglePressed(const Look& look, const Rect& c, intptr_t part) {
  Rect box = part == wInGoAway ? CloseBox(look, c) : ZoomBox(look, c);
  // The outline stays as it is. Inverting twice restores the box, so each press drawn needs a
  // matching call to release it.
  InsetRect(&box, 1, 1);
  InvertRect(&box);
}

intptr_t Hit(WindowPeek w, const Look& look, Point pt) {
  Rect c = GlobalContentRect(w);
  if (PtInRect(pt, &c)) {
    Rect grow = GrowBox(c);
    // In an inactive window the grow corner counts as content, just as the close and zoom boxes
    // below count as drag area.
    if (look.grow && w->hilited && PtInRect(pt, &grow)) return wInGrow;
    return wInContent;
  }
  if (!HasTitleBar(look)) return wNoHit;
  Rect tb = TitleBar(look, c);
  if (!PtInRect(pt, &tb)) return wNoHit;
  if (w->hilited) {
    Rect close = CloseBox(look, c);
    if (w->goAwayFlag && PtInRect(pt, &close)) return wInGoAway;
    Rect zoom = ZoomBox(look, c);
    // At the standard state the box leads back to the user state, hence wInZoomIn.
    if (look.zoom && PtInRect(pt, &zoom)) return AtStandardState(w) ? wInZoomIn : wInZoomOut;
  }
  return wInDrag;
}

uint32_t Features(const Look& look) {
  uint32_t f = kWindowCanGetWindowRegion;
  if (HasTitleBar(look)) f |= kWindowHasTitleBar;
  if (look.grow) f |= kWindowCanGrow;
  if (look.zoom) f |= kWindowCanZoom;
  if (look.kind == Kind::kDBox || look.kind == Kind::kPlain || look.kind == Kind::kAltDBox ||
      look.kind == Kind::kMovable)
    f |= kWindowIsModal;
  return f;
}

OSStatus RegionOf(WindowPeek w, const Look& look, GetWindowRegionRec* rec) {
  if (!rec || !rec->winRgn) return paramErr;
  Rect c = GlobalContentRect(w);
  RgnHandle rgn = rec->winRgn;
  // A part the window lacks gives an empty region and noErr; the error is kept for codes the
  // switch does not know, such as kWindowCollapseBoxRgn, and then the caller's region is left
  // untouched.
  auto rectIf = [&](bool present, const Rect& r) {
    if (present)
      RectRgn(rgn, &r);
    else
      SetEmptyRgn(rgn);
    return noErr;
  };
  switch (rec->regionCode) {
    case kWindowStructureRgn: StructureRgn(look, c, rgn); return noErr;
    case kWindowContentRgn: RectRgn(rgn, &c); return noErr;
    case kWindowUpdateRgn: CopyRgn(w->updateRgn, rgn); return noErr;
    case kWindowTitleBarRgn:
    case kWindowDragRgn: return rectIf(HasTitleBar(look), TitleBar(look, c));
    case kWindowTitleTextRgn: {
      Rect tb = TitleBar(look, c);
      int16_t mid = static_cast<int16_t>((tb.left + tb.right) / 2);
      // Halving drops an odd pixel: a title 101 wide gives a region 100 wide.
      int16_t half = static_cast<int16_t>(w->titleWidth / 2);
      return rectIf(HasTitleBar(look) && look.kind != Kind::kFloat,
                    Rect{tb.top, static_cast<int16_t>(mid - half), tb.bottom,
                         static_cast<int16_t>(mid + half)});
    }
    case kWindowCloseBoxRgn: return rectIf(HasTitleBar(look) && w->goAwayFlag, CloseBox(look, c));
    case kWindowZoomBoxRgn: return rectIf(HasTitleBar(look) && look.zoom, ZoomBox(look, c));
    case kWindowGrowRgn: return rectIf(look.grow, GrowBox(c));
    default: return errWindowRegionCodeInvalid;
  }
}

}  // namespace

// Draws the grow box and the scroll bar lines in the window's own port.
void DrawGrowIconOf(WindowPeek w) {
  if (!w->visible) return;
  Look look = LookOfWindow(w);
  if (!look.grow) return;
  PortSwitch saver;
  SetPort(&w->port);
  // The pen belongs to the window's port, so the program's own settings are saved here and put
  // back at the end.
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  const Rect& r = w->port.portRect;
  Rect box{static_cast<int16_t>(r.bottom - 15), static_cast<int16_t>(r.right - 15), r.bottom,
           r.right};
  // The lines lie on the left and top edges of the scroll bars, which
  // stand 15 pixels in from the content's edges; the box is inside them.
  Line(static_cast<int16_t>(r.right - 15), r.top, static_cast<int16_t>(r.right - 15),
       static_cast<int16_t>(r.bottom - 1));
  Line(r.left, static_cast<int16_t>(r.bottom - 15), static_cast<int16_t>(r.right - 1),
       static_cast<int16_t>(r.bottom - 15));
  Rect inside{static_cast<int16_t>(box.top + 1), static_cast<int16_t>(box.left + 1), box.bottom,
              box.right};
  EraseRect(&inside);
  // An inactive window keeps the lines and an empty box. The larger square is erased before either
  // outline is drawn, so both show in full where they overlap.
  if (w->hilited) {
    Rect small{static_cast<int16_t>(box.top + 3), static_cast<int16_t>(box.left + 3),
               static_cast<int16_t>(box.top + 9), static_cast<int16_t>(box.left + 9)};
    Rect big{static_cast<int16_t>(box.top + 5), static_cast<int16_t>(box.left + 5),
             static_cast<int16_t>(box.top + 13), static_cast<int16_t>(box.left + 13)};
    EraseRect(&big);
    ::FrameRect(&big);
    ::FrameRect(&small);
  }
  SetPenState(&pen);
}

}  // namespace windows_internal

using namespace windows_internal;

intptr_t StandardWindowDefProc(int16_t varCode, WindowPtr window, int16_t message,
                               intptr_t param) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  if (!w || !w->windowDefProc) return 0;
  const auto* def = reinterpret_cast<const WindowDefinition*>(*w->windowDefProc);
  // The variation comes from the caller but the definition ID from the window, so a custom
  // definition can ask for another variation's look by passing a different varCode.
  Look look = LookOf(def->defID, varCode);
  Rect c = GlobalContentRect(w);
  switch (message) {
    case wDraw:
      if (!w->visible) return 0;
      // These parts only invert a box already on the screen; any other value draws the whole
      // frame.
      if (param == wInGoAway || param == wInZoomIn || param == wInZoomOut) {
        TogglePressed(look, c, param);
      } else if (HasTitleBar(look)) {
        DrawTitleBarFrame(w, look, c);
      } else {
        DrawBoxFrame(look, c);
      }
      return 0;
    case wHit: return Hit(w, look, UnpackHitPoint(param));
    case wCalcRgns:
      StructureRgn(look, c, w->strucRgn);
      RectRgn(w->contRgn, &c);
      return 0;
    case wGrow: {
      // param: the content rectangle the outline is drawn for (global).
      const Rect* r = reinterpret_cast<const Rect*>(param);
      if (!r) return 0;
      // The outline is built around the rectangle passed in, not the window's present content, so
      // a new size can be shown before the window changes.
      Rect f = FrameRect(look, *r);
      ::FrameRect(&f);
      if (HasTitleBar(look))
        Line(f.left, static_cast<int16_t>(r->top - 1), static_cast<int16_t>(f.right - 1),
             static_cast<int16_t>(r->top - 1));
      if (look.grow) {
        Line(static_cast<int16_t>(r->right - 15), r->top, static_cast<int16_t>(r->right - 15),
             static_cast<int16_t>(r->bottom - 1));
        Line(r->left, static_cast<int16_t>(r->bottom - 15), static_cast<int16_t>(r->right - 1),
             static_cast<int16_t>(r->bottom - 15));
      }
      return 0;
    }
    // This takes the look from the variation code stored in the window, not from varCode.
    case wDrawGIcon: DrawGrowIconOf(w); return 0;
    case kWindowMsgGetFeatures: {
      auto* out = reinterpret_cast<uint32_t*>(param);
      if (out) *out = Features(look);
      return 1;
    }
    case kWindowMsgGetRegion: return RegionOf(w, look, reinterpret_cast<GetWindowRegionRec*>(param));
    default: return 0;
  }
}
