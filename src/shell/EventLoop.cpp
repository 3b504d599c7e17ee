// The event loop pass, early form: dispatch through the window registry,
// and the modal pass that the modal dialog loop runs.
#include "shell/EventLoop.h"

#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/Port.h"
#include "platform/system/Beep.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/text/MentovaTextEdit.h"

namespace {

constexpr unsigned char kCharPeriod = '.';

short DispatchUpdate(WindowPtr window) {
  if (!window) return 0;
  WindowProcRec* rec = WindowProcs(window);
  GrafPtr save;
  PrepareWindA4(window, &save);
  BeginUpdate(window);
  if (rec && rec->UpdateProc)
    rec->UpdateProc(window);
  else if (IsDialogWindow(window))
    UpdateDialog(window, window->visRgn);
  EndUpdate(window);
  RestoreWindA4(save);
  return 0;
}

short DispatchActivate(WindowPtr window, EventRecord* event) {
  WindowProcRec* rec = WindowProcs(window);
  if (!rec) return 0;
  short answer = 0;
  GrafPtr save;
  PrepareWindA4(window, &save);
  if (rec->ActivateProc)
    rec->ActivateProc(window, (event->modifiers & activeFlag) ? 1 : 0);
  else if (rec->EventProc)
    answer = rec->EventProc(window, event);
  RestoreWindA4(save);
  return answer;
}

short CallEventProc(WindowPtr window, EventRecord* event) {
  WindowProcRec* rec = WindowProcs(window);
  if (!rec || !rec->EventProc) return 0;
  GrafPtr save;
  PrepareWindA4(window, &save);
  const short answer = rec->EventProc(window, event);
  RestoreWindA4(save);
  return answer;
}

short DispatchMouseDown(EventRecord* event) {
  WindowPtr window = nullptr;
  const int16_t part = FindWindow(event->where, &window);
  if (!window) return 0;
  switch (part) {
    case inDrag: {
      Rect limit = (**GetGrayRgn()).rgnBBox;
      DragWindow(window, event->where, &limit);
      return 0;
    }
    case inContent:
      if (window != FrontWindow()) {
        SelectWindow(window);
        return 0;
      }
      return CallEventProc(window, event);
    case inGoAway:
      if (TrackGoAway(window, event->where)) {
        WindowProcRec* rec = WindowProcs(window);
        if (rec && rec->CloseProc) {
          GrafPtr save;
          PrepareWindA4(window, &save);
          rec->CloseProc(window);
          RestoreWindA4(save);
        }
      }
      return 0;
    default:
      return 0;
  }
}

short DispatchKey(EventRecord* event) {
  WindowPtr front = FrontWindow();
  if (!front) return 0;
  WindowProcRec* rec = WindowProcs(front);
  if (!rec) return 0;
  const auto key = static_cast<short>(event->message & charCodeMask);
  if (event->modifiers & cmdKey) {
    if (rec->CommandHook) {
      GrafPtr save;
      PrepareWindA4(front, &save);
      const short answer = rec->CommandHook(key, front, 0, event);
      RestoreWindA4(save);
      if (answer) return answer;
    }
    // Command-period is the user's stop, which the window itself handles.
    if (key != kCharPeriod) return 0;
  }
  return CallEventProc(front, event);
}

// A modal pass keeps the user in the front window: a click elsewhere
// beeps, and another window is dragged only with Command held, which
// leaves it behind.
short ModalMouseDown(EventRecord* event) {
  WindowPtr window = nullptr;
  const int16_t part = FindWindow(event->where, &window);
  if (!window || window == FrontWindow()) return DispatchMouseDown(event);
  if (part == inDrag && (event->modifiers & cmdKey)) {
    Rect limit = (**GetGrayRgn()).rgnBBox;
    DragWindow(window, event->where, &limit);
    return 0;
  }
  SysBeep(1);
  return 0;
}

// In a modal pass Command-keys reach the menu bar only when the pass says
// so (`moveableModal` negative), after the front window's CommandHook;
// otherwise they are the front window's like any key.
short ModalKey(EventRecord* event, short moveableModal) {
  if (!(event->modifiers & cmdKey) || moveableModal > 0) return CallEventProc(FrontWindow(), event);
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  if (!rec || !rec->CommandHook) return 0;
  GrafPtr save;
  PrepareWindA4(front, &save);
  const short answer = rec->CommandHook(static_cast<short>(event->message & charCodeMask), front, 0, event);
  RestoreWindA4(save);
  // The menu bar's commands come with the shell's menus.
  return answer;
}

// The caret of the front window's text blinks.
void IdleFrontText() {
  WindowPtr front = FrontWindow();
  WindowProcRec* rec = front ? WindowProcs(front) : nullptr;
  if (!rec || !rec->text) return;
  GrafPtr save;
  PrepareWindA4(front, &save);
  MTEIdle(reinterpret_cast<MTEHandle>(rec->text));
  RestoreWindA4(save);
}

// Idle time for every visible registered window, front to back.
void GiveIdleTime() {
  WindowPtr next = nullptr;
  for (WindowPtr w = GetWindowList(); w; w = next) {
    // An idle procedure may close its own window.
    next = GetNextWindow(w);
    WindowProcRec* rec = WindowProcs(w);
    if (!rec || !rec->NeedTimeProc) continue;
    if (!IsWindowVisible(w) && !rec->needTimeIconified) continue;
    GrafPtr save;
    PrepareWindA4(w, &save);
    rec->NeedTimeProc(w);
    RestoreWindA4(save);
  }
}

}  // namespace

void PrepareWindA4(WindowPtr window, GrafPtr* save) {
  GetPort(save);
  if (window) SetPort(window);
}

void RestoreWindA4(GrafPtr save) {
  if (save) SetPort(save);
}

short MainEvent(short giveBackground, short moveableModal) {
  return RealMainEvent(giveBackground, moveableModal, 0);
}

short RealMainEvent(short giveBackground, short moveableModal, short) {
  // A pass from the main loop outside modal loops purges entry references
  // here once the script engine has them.
  WindowPtr front = FrontWindow();
  EventRecord event;
  const UInt32 sleep = moveableModal ? kModalSleep : giveBackground ? kBackgroundSleep : 0;
  WaitNextEvent(everyEvent, &event, sleep, nullptr);
  if (moveableModal) {
    // The running modal loop's filter sees every real event first.
    if (event.what != nullEvent && ZYMModalFilter(front, &event)) return 1;
    switch (event.what) {
      case mouseDown:
        return ModalMouseDown(&event);
      case keyDown:
      case autoKey:
        return ModalKey(&event, moveableModal);
      case nullEvent:
        IdleFrontText();
        break;
      default:
        break;
    }
  }
  switch (event.what) {
    case updateEvt:
      return DispatchUpdate(WindowFromEventMessage(event.message));
    case activateEvt: {
      WindowPtr window = WindowFromEventMessage(event.message);
      return window ? DispatchActivate(window, &event) : 0;
    }
    case mouseDown:
      return DispatchMouseDown(&event);
    case keyDown:
    case autoKey:
      return DispatchKey(&event);
    case nullEvent:
      if (giveBackground) GiveIdleTime();
      return 0;
    default:
      return 0;
  }
}
