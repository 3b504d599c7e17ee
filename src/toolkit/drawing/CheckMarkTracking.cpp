// Click tracking for self-drawn controls: the pixels under the feedback
// are kept in an off-screen world for the length of the click, so whatever
// was drawn there before comes back unchanged.
#include "toolkit/drawing/CheckMarkTracking.h"

#include "platform/events/Events.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "toolkit/dialogs/BoxTracking.h"

namespace {

constexpr int16_t kCheckMarkChar = 18;
constexpr RGBColor kMiddleGrey{0x8000, 0x8000, 0x8000};

struct Tracking {
  Rect draw;
  ControlFeedbackProc feedback;
  GrafPtr port;
  GWorldPtr saved;
};

void CopyRect(GrafPtr from, GrafPtr to, const Rect* r) {
  CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), r, r, srcCopy, nullptr);
}

// Switching off puts the saved pixels back instead of drawing an "off" look.
void Switch(const Rect*, intptr_t data, short on) {
  auto* t = reinterpret_cast<Tracking*>(data);
  if (on) {
    t->feedback(&t->draw, 1);
  } else if (t->saved) {
    CopyRect(t->saved, t->port, &t->draw);
  }
}

void CheckBoxFeedback(const Rect* draw, short) {
  RGBColor old;
  GetForeColor(&old);
  RGBForeColor(&kMiddleGrey);
  FrameRect(draw);
  RGBForeColor(&old);
}

void RadioFeedback(const Rect* draw, short) { FrameOval(draw); }

void CheckMarkFeedback(const Rect* draw, short) {
  Rect r = *draw;
  TextFace(bold);
  DrawCheckMark(&r, 1);
  TextFace(0);
}

}  // namespace

Boolean ManualControlTracking(Rect* srcBox, Rect* draw, ControlFeedbackProc feedback) {
  if (!srcBox) return false;
  Tracking t{};
  if (draw) {
    t.draw = *draw;
  } else {
    const short top = static_cast<short>((srcBox->top + srcBox->bottom) / 2 - 6);
    const short left = static_cast<short>(srcBox->left + 3);
    t.draw = Rect{top, left, static_cast<short>(top + 12), static_cast<short>(left + 12)};
  }
  InsetRect(&t.draw, 1, 1);
  t.feedback = feedback;
  GetPort(&t.port);
  // Without memory for the copy the feedback is still drawn; only the
  // restore is lost, and the caller redraws its control anyway.
  if (NewGWorld(&t.saved, 32, &t.draw, nullptr, nullptr, 0) == 0 && t.saved) CopyRect(t.port, t.saved, &t.draw);
  short inside = TrackActionBox(srcBox, Switch, reinterpret_cast<intptr_t>(&t));
  // A release already waiting ends the tracking before it looks at the
  // mouse, so where the mouse was let go decides as well.
  Point mouse;
  GetMouse(&mouse);
  if (!PtInRect(mouse, srcBox)) inside = 0;
  if (t.saved) {
    CopyRect(t.saved, t.port, &t.draw);
    DisposeGWorld(t.saved);
  }
  SetPort(t.port);
  return inside != 0;
}

Boolean ManualCheckBoxTracking(Rect* srcBox, Rect* draw) { return ManualControlTracking(srcBox, draw, CheckBoxFeedback); }
Boolean ManualRadioButtonTracking(Rect* srcBox, Rect* draw) { return ManualControlTracking(srcBox, draw, RadioFeedback); }
Boolean ManualCheckMarkTracking(Rect* srcBox, Rect* draw) { return ManualControlTracking(srcBox, draw, CheckMarkFeedback); }

void DrawCheckMark(Rect* box, short on) {
  if (!box) return;
  Rect inside = *box;
  InsetRect(&inside, 1, 1);
  EraseRect(&inside);
  if (!on) return;
  const short w = CharWidth(kCheckMarkChar);
  MoveTo(static_cast<short>((box->left + box->right - w) / 2), static_cast<short>((box->top + box->bottom + 8) / 2));
  DrawChar(kCheckMarkChar);
}

void DoX(Rect* box) {
  if (!box) return;
  MoveTo(box->left, box->top);
  LineTo(static_cast<short>(box->right - 1), static_cast<short>(box->bottom - 1));
  MoveTo(static_cast<short>(box->right - 1), box->top);
  LineTo(box->left, static_cast<short>(box->bottom - 1));
}

void DoDot(Rect* box) {
  if (!box) return;
  Rect r = *box;
  InsetRect(&r, 3, 3);
  PaintOval(&r);
}
