// The modal dialog loop inside the application's event loop.
#include "toolkit/dialogs/ModalLoop.h"

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/UpperHooks.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/port/Port.h"
#include "platform/time/Clock.h"
#include "toolkit/dialogs/KeyFilter.h"

// Runs the front dialog by calling the application's event loop one pass at a time until
// ZYMModalEndLoop is set. During a pass, events come back through ZYMModalFilter or ZYMModalEvent,
// which set that flag when an event ends the call; after a pass that ended nothing, the filter
// gets an idle event. Filter, hit and flag are globals, so a nested call saves the outer filter
// and puts it back.
ZYMModalFilterProcPtr ZYMModalFilterProc = nullptr;
int16_t ZYMModalHit = 0;
int16_t ZYMModalEndLoop = 0;

namespace {

// What a cancel through the loop must undo.
struct LoopState {
  WindowPtr window;
  ZYMModalFilterProcPtr previousFilter;
};

// No closed dialog's filter may run later, so the previous filter comes
// back on a cancel as on a normal end.
void CancelModalLoop(LogicalAddress info) {
  auto* state = static_cast<LoopState*>(info);
  DeregisterWindow(state->window);
  ZYMModalFilterProc = state->previousFilter;
}

// GetMouse answers in the current port's coordinates, while an event's `where` is global, hence
// the conversion.
EventRecord IdleEvent() {
  EventRecord e{};
  e.what = nullEvent;
  e.when = TickCount();
  GetMouse(&e.where);
  LocalToGlobal(&e.where);
  e.modifiers = GetCurrentKeyModifiers();
  return e;
}

}  // namespace

void ZYMModalDialog(ZYMModalFilterProcPtr filter, int16_t* itemHit) {
  PortSwitch port;
  DialogPtr dial = GetDialogFromWindow(FrontWindow());
  MENTOVA_ASSERT(dial != nullptr);
  if (!dial) {
    if (itemHit) *itemHit = 0;
    return;
  }
  WindowPtr window = GetDialogWindow(dial);
  LoopState state{window, ZYMModalFilterProc};
  ZYMModalFilterProc = filter;

  WindowProcRec rec{};
  rec.verify = kVerifyModalDialog;
  rec.autoEdit = 1;
  rec.hasLists = 1;
  rec.closeWithConfig = 0;
  rec.UpdateProc = ZYMModalUpdate;
  rec.EventProc = ZYMModalEvent;
  rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  RegisterWindow(window, &rec);

  ZYMModalEndLoop = 0;
  // The cancel procedure gets a pointer into this stack frame, so it must be popped before the
  // call returns.
  PushCancelProc(CancelModalLoop, &state);
  while (!ZYMModalEndLoop) {
    eventLoopHooks.MainEvent(1, 1);
    // A pass that ended the loop must skip the idle call, which would reset the hit just stored.
    if (ZYMModalEndLoop || !filter) continue;
    ZYMModalHit = 0;
    EventRecord idle = IdleEvent();
    if (filter(window, &idle, &ZYMModalHit)) ZYMModalEndLoop = 1;
  }
  PopCancelProc();
  DeregisterWindow(window);
  ZYMModalFilterProc = state.previousFilter;
  if (itemHit) *itemHit = ZYMModalHit;
}

int16_t ZYMModalFilter(WindowPtr front, EventRecord* event) {
  if (!ZYMModalFilterProc || !ZYMModalFilterProc(front, event, &ZYMModalHit)) return 0;
  ZYMModalEndLoop = 1;
  return 1;
}

void ZYMModalUpdate(WindowPtr window) {
  if (DialogPtr dial = GetDialogFromWindow(window)) UpdateDialog(dial, window->visRgn);
}

short ZYMModalEvent(WindowPtr window, EventRecord* event) {
  // An unclaimed event still ends the call, with the hit cleared so that no earlier item is
  // reported.
  if (!SuperKeyFilter(window, event, &ZYMModalHit)) ZYMModalHit = 0;
  ZYMModalEndLoop = 1;
  return 1;
}

void ModalLoop() { eventLoopHooks.MainEvent(1, -1); }
