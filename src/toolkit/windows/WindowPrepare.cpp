// Port brackets around window procedures and front-window activation.
#include "toolkit/windows/WindowPrepare.h"

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/time/Clock.h"
#include "toolkit/windows/WindowHooks.h"

// Switches ports around calls into a window's procedures and passes activation on to the front
// window. PrepareWindA4 and RestoreWindA4 work as a pair through one PrepareStruct, and
// ActivateFrontWindow puts such a pair around the procedure it finds. The other functions deal
// with unloading code and freeing memory.
short activateFrontWindowHilite = 1;

void PrepareWindA4(WindowPtr wind, PrepareStruct* rec) {
  if (!rec) return;
  rec->saveA4 = 0;
  rec->port = nullptr;
  GrafPtr current = nullptr;
  GetPort(&current);
  // The port left null in `rec` tells RestoreWindA4 that there is nothing to switch back.
  if (!wind || current == wind) return;
  rec->port = current;
  SetPort(wind);
}

void RestoreWindA4(const PrepareStruct* rec) {
  if (rec && rec->port) SetPort(rec->port);
}

void ActivateFrontWindow(short active, short, short) {
  WindowPtr front = FrontWindow();
  if (!front) return;
  if (WindowProcRec* rec = WindowProcs(front)) {
    if (!active) WindowSetSegUnload(front);
    PrepareStruct prep;
    if (rec->ActivateProc) {
      PrepareWindA4(front, &prep);
      rec->ActivateProc(front, active);
      RestoreWindA4(&prep);
    } else if (rec->EventProc) {
      EventRecord e{};
      e.what = activateEvt;
      e.message = WindowEventMessage(front);
      e.when = TickCount();
      // The lowest modifier bit is the activate flag, so 1 reads as activation and 0 as
      // deactivation.
      e.modifiers = static_cast<EventModifiers>(active);
      PrepareWindA4(front, &prep);
      rec->EventProc(front, &e);
      RestoreWindA4(&prep);
    }
  }
  if (activateFrontWindowHilite) HiliteWindow(front, active != 0);
}

void WindowSetSegUnload(WindowPtr wind) {
  WindowProcRec* rec = WindowProcs(wind);
  // A nonzero `a4` or `noPurgeSeg` exempts the window.
  if (!rec || rec->a4 != 0 || rec->noPurgeSeg) return;
  if (rec->EventProc)
    SegmentToUnload(reinterpret_cast<LogicalAddress>(rec->EventProc));
  else if (rec->CloseProc)
    SegmentToUnload(reinterpret_cast<LogicalAddress>(rec->CloseProc));
}

void LoadExpUtilsSegment() {}

void CleanApplZone() {
  windowHooks.PurgeQORXs();
  PurgeSegments();
  PurgeMemory();
}
