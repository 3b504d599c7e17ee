// The standard button definition (ID 0): push buttons with rounded
// corners, check boxes with a cross, radio buttons with a dot, titles in
// the system font, inverted while pressed and dimmed while inactive.
#include "platform/controls/Control.h"
#include "platform/controls/ControlInternal.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextDrawing.h"

using namespace controls_internal;

namespace {

constexpr int16_t kBoxSize = 12;
constexpr int16_t kTitleGap = 5;

int16_t Kind(int16_t varCode) { return static_cast<int16_t>(varCode & ~useWFont); }

int16_t CornerOval(const Rect& r) {
  int16_t h = static_cast<int16_t>(r.bottom - r.top);
  return h < 16 ? h : 16;
}

// The check box or radio circle, at the left, centred vertically.
Rect MarkBox(const Rect& r) {
  Rect box;
  box.left = static_cast<int16_t>(r.left + 2);
  box.top = static_cast<int16_t>(r.top + (r.bottom - r.top - kBoxSize) / 2);
  box.right = static_cast<int16_t>(box.left + kBoxSize);
  box.bottom = static_cast<int16_t>(box.top + kBoxSize);
  return box;
}

// The title's baseline for text centred vertically in r.
int16_t Baseline(const Rect& r) {
  FontInfo fi;
  GetFontInfo(&fi);
  return static_cast<int16_t>(r.top + (r.bottom - r.top - (fi.ascent + fi.descent)) / 2 + fi.ascent);
}

// Dims what was drawn in r: every other pixel back to the background.
void Dim(const Rect& r) {
  PenPat(&qd.gray);
  PenMode(patBic);
  PaintRect(&r);
  PenNormal();
}

void DrawPushButton(ControlHandle c) {
  const ControlRecord& rec = **c;
  Rect r = rec.contrlRect;
  int16_t oval = CornerOval(r);
  bool pressed = rec.contrlHilite == inButton;
  bool inactive = rec.contrlHilite == kControlInactive;
  EraseRoundRect(&r, oval, oval);
  FrameRoundRect(&r, oval, oval);
  UseTitleFont(c);
  Rect clip = r;
  InsetRect(&clip, 1, 1);
  int16_t width = StringWidth(rec.contrlTitle);
  MoveTo(static_cast<int16_t>(r.left + (r.right - r.left - width) / 2), Baseline(r));
  DrawString(rec.contrlTitle);
  if (inactive) Dim(clip);
  if (pressed) InvertRoundRect(&clip, oval, oval);
}

void DrawMarkedButton(ControlHandle c, bool radio) {
  const ControlRecord& rec = **c;
  Rect r = rec.contrlRect;
  bool pressed = rec.contrlHilite == inCheckBox;
  bool inactive = rec.contrlHilite == kControlInactive;
  EraseRect(&r);
  Rect box = MarkBox(r);
  if (radio) {
    FrameOval(&box);
    if (pressed) {
      Rect inner = box;
      InsetRect(&inner, 1, 1);
      FrameOval(&inner);
    }
    if (rec.contrlValue) {
      Rect dot = box;
      InsetRect(&dot, 3, 3);
      PaintOval(&dot);
    }
  } else {
    FrameRect(&box);
    if (pressed) {
      Rect inner = box;
      InsetRect(&inner, 1, 1);
      FrameRect(&inner);
    }
    if (rec.contrlValue == 1) {
      MoveTo(box.left, box.top);
      LineTo(static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom - 1));
      MoveTo(static_cast<int16_t>(box.right - 1), box.top);
      LineTo(box.left, static_cast<int16_t>(box.bottom - 1));
    } else if (rec.contrlValue > 1) {
      // Mixed: a dash across the box.
      int16_t mid = static_cast<int16_t>((box.top + box.bottom) / 2);
      MoveTo(static_cast<int16_t>(box.left + 3), mid);
      LineTo(static_cast<int16_t>(box.right - 4), mid);
    }
  }
  UseTitleFont(c);
  Rect titleArea = r;
  titleArea.left = static_cast<int16_t>(box.right + kTitleGap);
  ClipRect(&r);
  MoveTo(titleArea.left, Baseline(r));
  DrawString(rec.contrlTitle);
  Rect all = r;
  ClipRect(&all);
  if (inactive) Dim(r);
}

void ButtonRegion(ControlHandle c, int16_t varCode, RgnHandle rgn) {
  Rect r = (**c).contrlRect;
  if (Kind(varCode) == pushButProc) {
    int16_t oval = CornerOval(r);
    RoundRectRgn(rgn, &r, oval, oval);
  } else {
    RectRgn(rgn, &r);
  }
}

}  // namespace

int32_t StandardButtonDefProc(int16_t varCode, ControlHandle theControl, int16_t message,
                              intptr_t param) {
  switch (message) {
    case drawCntl: {
      if (!(**theControl).contrlVis) return 0;
      // Drawing may have been asked from outside a scope (a custom
      // definition falling back on this one); the caller's port is used.
      Rect r = (**theControl).contrlRect;
      RgnHandle saved = NewRgn();
      GetClip(saved);
      RgnHandle clip = NewRgn();
      RectRgn(clip, &r);
      SectRgn(clip, saved, clip);
      SetClip(clip);
      switch (Kind(varCode)) {
        case checkBoxProc: DrawMarkedButton(theControl, false); break;
        case radioButProc: DrawMarkedButton(theControl, true); break;
        default: DrawPushButton(theControl); break;
      }
      SetClip(saved);
      DisposeRgn(clip);
      DisposeRgn(saved);
      return 0;
    }
    case testCntl: {
      Point pt = UnpackPoint(param);
      Rect r = (**theControl).contrlRect;
      if (!PtInRect(pt, &r)) return 0;
      return Kind(varCode) == pushButProc ? inButton : inCheckBox;
    }
    case calcCRgns:
    case calcCntlRgn:
      ButtonRegion(theControl, varCode, reinterpret_cast<RgnHandle>(param));
      return 0;
    default:
      return 0;
  }
}
