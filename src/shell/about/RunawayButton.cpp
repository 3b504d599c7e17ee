// The muon-field question and its fleeing "No" button. The button's image
// moves on a port over the whole screen, so the dialog shows through
// around it; the button itself becomes an inert user item.
#include "shell/about/RunawayButton.h"

#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/port/ScreenPort.h"
#include "platform/windows/Window.h"
#include "shell/about/EasterEggs.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/drawing/SavedAreas.h"

namespace {

constexpr short kFleeDistance = 2;

// Other windows keep redrawing while the question is up; an update left
// pending would come back at every turn.
void UpdateOther(WindowPtr window) {
  PortSwitch port(window);
  BeginUpdate(window);
  WindowProcRec* rec = WindowProcs(window);
  if (rec && rec->UpdateProc)
    rec->UpdateProc(window);
  else if (IsDialogWindow(window))
    UpdateDialog(window, window->visRgn);
  EndUpdate(window);
}

// The button's rounded shape at `box`.
RgnHandle ShapeAt(const Rect& box) {
  RgnHandle rgn = NewRgn();
  if (!rgn) return nullptr;
  OpenRgn();
  FrameRoundRect(&box, 8, 8);
  CloseRgn(rgn);
  return rgn;
}

}  // namespace

void ShowMuonFieldQuestion() {
  const unsigned short flags = ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | RENAME_EXIT | RENAME_OK |
                               RENAME_CANCEL | RENAME_EXTRA | EXIT_DEFAULT | NULLIFY_CANCEL | USE_EVENT_PROC;
  MsgPrint("Button Error", 2,
           "The current muon field level is too strong.\rDelete all scripts on the current volume?{B00}", flags,
           nullptr, "Yes", "Yes", "Yes", "No", RunawayButton);
}

void RunawayButton(short* which) {
  if (which) *which = kMsgItemCancel;
  WindowPtr front = FrontWindow();
  DialogPtr dial = front ? GetDialogFromWindow(front) : nullptr;
  if (!dial) return;
  PortSwitch port(front);
  DrawDialog(dial);

  short type = 0;
  Handle item = nullptr;
  Rect local{};
  GetDialogItem(dial, kMsgItemOK, &type, &item, &local);
  Handle image = SaveWindowArea(&local);
  // Hidden without drawing: its image stays where it is until it first moves.
  if ((type & 0x7F) >= ctrlItem && (type & 0x7F) < statText && item)
    (**reinterpret_cast<ControlHandle>(item)).contrlVis = 0;
  SetDialogItem(dial, kMsgItemOK, userItem | itemDisable, nullptr, &local);
  Rect button = local;
  LocalToGlobal(reinterpret_cast<Point*>(&button.top));
  LocalToGlobal(reinterpret_cast<Point*>(&button.bottom));

  CGrafPort screen{};
  OpenScreenPort(&screen);
  Handle under = nullptr;  // what the moved button covers; null while it is still in place
  Point last{};
  GetMouse(&last);
  for (;;) {
    EventRecord event{};
    if (WaitNextEvent(everyEvent, &event, 1, nullptr)) {
      auto target = reinterpret_cast<WindowPtr>(event.message);
      if (event.what == updateEvt && target != front) {
        UpdateOther(target);
        continue;
      }
      SetPort(front);
      int16_t hit = 0;
      const bool answered = SuperKeyFilter(front, &event, &hit) && hit > 0;
      SetPort(&screen);
      if (answered) break;
    }
    Point now{};
    SetPort(&screen);  // the pointer in global coordinates
    GetMouse(&now);
    Rect near = button;
    InsetRect(&near, -kFleeDistance, -kFleeDistance);
    if (image && PtInRect(now, &near) && (now.h != last.h || now.v != last.v)) {
      Rect to = button;
      OffsetRect(&to, static_cast<short>(now.h - last.h), static_cast<short>(now.v - last.v));
      if (under) {
        RgnHandle shape = ShapeAt(button);
        RestoreWindowArea(&button, shape, under);
        if (shape) DisposeRgn(shape);
      } else {
        SetPort(front);
        RgnHandle shape = ShapeAt(local);
        if (shape) {
          EraseRgn(shape);
          DisposeRgn(shape);
        }
        SetPort(&screen);
      }
      under = SaveWindowArea(&to);
      RgnHandle shape = ShapeAt(to);
      RestoreWindowAreaDispose(&to, shape, image, 0);
      if (shape) DisposeRgn(shape);
      FlushScreenPort(&screen);
      button = to;
    }
    last = now;
  }
  if (under) {
    RgnHandle shape = ShapeAt(button);
    RestoreWindowArea(&button, shape, under);
    if (shape) DisposeRgn(shape);
    FlushScreenPort(&screen);
  }
  FreeWindowArea(image);
  CloseScreenPort(&screen);
  // Every answer is Cancel's, which does nothing here.
  if (which) *which = kMsgItemCancel;
}
