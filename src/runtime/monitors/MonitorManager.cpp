// The monitors' messages and their windows (see the header).
#include "runtime/monitors/MonitorManager.h"

#include <cstring>

#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "runtime/ShellHooks.h"
#include "runtime/monitors/RunTimeWindows.h"

// Sets up, fills, redraws and closes the two monitor windows and manages their place in the window
// stack. OpenMonitor ties a dialog, a heap-allocated procedure record and a text list together,
// and CloseMonitor takes the three apart again. The file-level pointers hold each window's parts,
// and its active flag decides whether a close or a change of stacking applies to it. Refreshing
// code writes rows through SetRow and then shows them with Redraw.
const char* const EventStatusStrings[9] = {"ON DECK", "LOADED",  "ON QUEUE", "RUNNING", "SHOWING",
                                           "MASKED",  "CLEARED", "ABORTED",  "ENDED"};

DialogPtr event_monitor_dialog = nullptr;
WindowPtr event_monitor_window = nullptr;
ListHandle event_monitor_list = nullptr;
SInt16 event_monitor_active = 0;
DialogPtr var_monitor_dialog = nullptr;
WindowPtr var_monitor_window = nullptr;
ListHandle var_monitor_list = nullptr;
SInt16 var_monitor_active = 0;

namespace {

// Handles nothing: the monitors take no input.
short dummy_event_proc(WindowPtr, EventRecord*) { return 0; }

// Both marks must match, so another window that has a procedure record is not taken for a monitor.
bool IsMonitor(WindowPtr w) {
  WindowProcRec* rec = WindowProcs(w);
  return rec && rec->verify == kMonitorVerify && rec->data == kMonitorMark;
}
}  // namespace

namespace monitor_internal {

bool OpenMonitor(SInt16 templateID, void (*update)(WindowPtr), short (*close)(WindowPtr), DialogPtr* dialog,
                 WindowPtr* window, ListHandle* list) {
  auto* rec = static_cast<WindowProcRec*>(static_cast<void*>(NewPtrClear(sizeof(WindowProcRec))));
  if (!rec) return false;
  rec->verify = kMonitorVerify;
  rec->closeWithConfig = 1;
  rec->UpdateProc = update;
  rec->EventProc = dummy_event_proc;
  rec->CloseProc = close;
  rec->data = kMonitorMark;  // a mark, no pointer
  DialogPtr d = GetNewDialog(templateID, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (!d) {
    // No window refers to the record yet, so it is freed here, and the caller's three pointers
    // stay as they were.
    DisposePtr(reinterpret_cast<Ptr>(rec));
    return false;
  }
  WindowPtr w = GetDialogWindow(d);
  RegisterWindow(w, rec);
  SetWRefCon(w, reinterpret_cast<intptr_t>(rec));

  {
    // The text settings go to the current port, and LNew derives the cell height from that port's
    // font because the cell size passed is 0, so the font must be set before the list is made.
    PortSwitch port(w);
    int16_t monaco = 0;
    static const unsigned char kMonaco[] = "\x06Monaco";
    GetFNum(kMonaco, &monaco);
    TextFont(monaco);
    TextSize(9);
    TextMode(srcCopy);
    Rect view{};
    GetWindowPortBounds(w, &view);
    // The vertical scroll bar lies outside the list's view, so the view is narrowed to leave room
    // for it.
    view.right = static_cast<short>(view.right - 15);
    // One column and no rows; SetRow adds rows as they are needed.
    const ListBounds data{0, 0, 0, 1};
    *list = LNew(&view, &data, Point{0, 0}, 0, w, true, false, false, true);
  }

  ShowWindow(w);
  *dialog = d;
  *window = w;
  return true;
}

void CloseMonitor(DialogPtr* dialog, WindowPtr* window, ListHandle* list) {
  // The list goes first, while the window it draws in still exists.
  if (*list) LDispose(*list);
  *list = nullptr;
  // Fetched while the window is still registered, and freed only after nothing can look it up
  // through the registry.
  WindowProcRec* rec = WindowProcs(*window);
  DeregisterWindow(*window);
  RemoveRunTimeWindow(*window);
  if (rec) DisposePtr(reinterpret_cast<Ptr>(rec));
  DisposeDialog(*dialog);
  *dialog = nullptr;
  *window = nullptr;
}

void Redraw(WindowPtr window, ListHandle list) {
  if (!window || !list) return;
  RgnHandle visible = NewRgn();
  if (!visible) {
    SysBeep(1);  // the refresh goes on without its region
    return;
  }
  PortSwitch port(window);
  GetPortVisibleRegion(GetWindowPort(window), visible);
  LUpdate(visible, list);
  DisposeRgn(visible);
}

SInt16 Rows(ListHandle list) {
  ListBounds bounds{};
  GetListDataBounds(list, &bounds);
  // Rows count from 0 and the bottom bound is exclusive, so it equals the number of rows.
  return bounds.bottom;
}

void SetRow(ListHandle list, SInt16 row, const char* text) {
  // Adds just enough rows at the end: with 2 rows and `row` 4 it adds 3 at position 2, giving rows
  // 0 to 4.
  if (Rows(list) <= row) LAddRow(static_cast<int16_t>(row + 1 - Rows(list)), Rows(list), list);
  LSetCell(text, static_cast<int16_t>(std::strlen(text)), Cell{row, 0}, list);
}

}  // namespace monitor_internal

void MonitorManager(TrialType* t, SInt16 msg) {
  EventMonitorManager(t, msg);
  VarMonitorManager(t, msg);
}

short close_var_monitor(WindowPtr) {
  if (var_monitor_active) {
    monitor_internal::CloseMonitor(&var_monitor_dialog, &var_monitor_window, &var_monitor_list);
    // Clearing the flag makes a second close do nothing, so the shell hook runs once for each
    // window closed.
    var_monitor_active = 0;
    shellHooks.MonitorWasClosed();
  }
  return 1;
}

short close_event_monitor(WindowPtr) {
  if (event_monitor_active) {
    monitor_internal::CloseMonitor(&event_monitor_dialog, &event_monitor_window, &event_monitor_list);
    event_monitor_active = 0;
    shellHooks.MonitorWasClosed();
  }
  // Reached even when the event monitor was not open, so an open variable monitor is closed in
  // either case.
  return close_var_monitor();
}

void KeepMonitorsInFront(SInt16 flag) {
  for (WindowPtr w : {event_monitor_active ? event_monitor_window : nullptr,
                      var_monitor_active ? var_monitor_window : nullptr}) {
    if (!w) continue;
    if (flag) {
      AddRunTimeWindow(w);
    } else {
      RemoveRunTimeWindow(w);
    }
  }
}

WindowPtr select_monitors() {
  WindowPtr last = nullptr;
  for (WindowPtr w = FrontWindow(); w;) {
    // Read before the window moves, since its neighbour changes afterwards. With the stack X, A,
    // Y, B and monitors A and B, A is selected, then B goes behind A, giving A, B, X, Y and the
    // answer B.
    WindowPtr next = GetNextWindow(w);
    if (IsMonitor(w)) {
      if (!last) {
        SelectWindow(w);
      } else {
        SendBehind(w, last);
      }
      last = w;
    }
    w = next;
  }
  return last;
}
