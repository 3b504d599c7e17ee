// Activate and update events, derived from the window list: the event
// service asks for them when it reads events. Deactivate and activate
// events come in the order the front window changed; an update event comes
// for the frontmost window whose update region is not empty, for as long as
// it stays so.
#include "platform/events/Events.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/windows/WindowState.h"

using namespace windows_internal;

namespace windows_internal {

// A window with a picture draws it instead of asking for an update.
static void DrawWindowPicture(WindowPeek w) {
  PortSwitch saver;
  auto window = reinterpret_cast<WindowPtr>(w);
  SetPort(window);
  BeginUpdate(window);
  Rect frame = w->port.portRect;
  DrawPicture(w->windowPic, &frame);
  EndUpdate(window);
}

static WindowPeek NextUpdate() {
  for (WindowPeek w = WM().list; w; w = w->nextWindow) {
    if (!w->visible || EmptyRgn(w->updateRgn)) continue;
    if (w->windowPic) {
      DrawWindowPicture(w);
      continue;
    }
    return w;
  }
  return nullptr;
}

Boolean PendingWindowEvent(EventKind what, EventRecord* event, Boolean remove) {
  WindowManagerState& wm = WM();
  if (!wm.inited || !event) return false;
  if (what == activateEvt) {
    if (wm.activates.empty()) return false;
    PendingActivate next = wm.activates.front();
    if (remove) wm.activates.pop_front();
    event->what = activateEvt;
    event->message = WindowEventMessage(reinterpret_cast<WindowPtr>(next.window));
    event->modifiers = static_cast<EventModifiers>(
        next.active ? (event->modifiers | activeFlag) : (event->modifiers & ~activeFlag));
    return true;
  }
  if (what == updateEvt) {
    WindowPeek w = NextUpdate();
    if (!w) return false;
    event->what = updateEvt;
    event->message = WindowEventMessage(reinterpret_cast<WindowPtr>(w));
    return true;
  }
  return false;
}

void HookWindowEvents() { SetPendingWindowEventProc(PendingWindowEvent); }

}  // namespace windows_internal

Boolean CheckUpdate(EventRecord* event) {
  if (!event) return false;
  if (PendingWindowEvent(activateEvt, event, true)) return true;
  return PendingWindowEvent(updateEvt, event, true);
}

uintptr_t WindowEventMessage(WindowPtr window) {
  WindowExtra* extra = ExtraOf(reinterpret_cast<WindowPeek>(window));
  return extra ? extra->eventRef : 0;
}

WindowPtr WindowFromEventMessage(uintptr_t message) {
  auto& refs = WM().byEventRef;
  auto it = refs.find(message);
  return it == refs.end() ? nullptr : reinterpret_cast<WindowPtr>(it->second);
}

WindowPtr GetEventWindow(const EventRecord* event) {
  if (!event || (event->what != updateEvt && event->what != activateEvt)) return nullptr;
  return WindowFromEventMessage(event->message);
}
