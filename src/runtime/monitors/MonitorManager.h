// The event and variable monitor windows: modeless dialogs holding a text
// list of one column, refreshed by the trial loop in monitor mode. The
// event monitor shows the trial, its condition, the time since it began,
// its events and the queued actions; the variable monitor every run-time
// variable with its type and value.
//
// Files: MonitorManager.cpp (the messages, the windows' set-up and close,
// keeping them in front), EventMonitor.cpp, VarMonitor.cpp.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "platform/windows/Window.h"
#include "runtime/experiment/CompiledExperiment.h"

// Monitor messages.
enum : SInt16 {
  initMonitor = 0,
  resetMonitor = 1,
  updateMonitor = 2,
  closeMonitor = 3,
};

// Dialog templates of the two windows.
constexpr SInt16 kEventMonitorDialog = 1000;
constexpr SInt16 kVarMonitorDialog = 1010;
// Marks of a monitor's window record (`verify`, `data`).
constexpr short kMonitorVerify = 42;
constexpr intptr_t kMonitorMark = 79;

// The state names of `Qor_EventType.Status` 0 to 8.
extern const char* const EventStatusStrings[9];

extern DialogPtr event_monitor_dialog;
extern WindowPtr event_monitor_window;
extern ListHandle event_monitor_list;
extern SInt16 event_monitor_active;
extern DialogPtr var_monitor_dialog;
extern WindowPtr var_monitor_window;
extern ListHandle var_monitor_list;
extern SInt16 var_monitor_active;

// Sends `msg` to the event monitor, then to the variable monitor; `t` is
// the running trial or null.
void MonitorManager(TrialType* t, SInt16 msg);
void EventMonitorManager(TrialType* t, SInt16 msg);
void VarMonitorManager(TrialType* t, SInt16 msg);

// Open the window when it is not open; 1.
short init_event_monitor();
short init_var_monitor();
// The windows' close procedures; closing the event monitor closes the
// variable monitor too. Each close tells the run window. 1.
short close_event_monitor(WindowPtr w = nullptr);
short close_var_monitor(WindowPtr w = nullptr);
// The windows' update procedures: a refresh without a trial.
void update_event_monitor_proc(WindowPtr w);
void update_var_monitor_proc(WindowPtr w);

// With `flag` set the open monitors stay above the experiment window
// while trials run; otherwise they are ordinary windows again.
void KeepMonitorsInFront(SInt16 flag);
// Brings the monitor windows to the front in their order; the last one
// found, or null.
WindowPtr select_monitors();

// Shared by the monitors' files: opens a monitor's dialog with its record
// and list; redraws a list over its window's visible region.
namespace monitor_internal {
bool OpenMonitor(SInt16 templateID, void (*update)(WindowPtr), short (*close)(WindowPtr), DialogPtr* dialog,
                 WindowPtr* window, ListHandle* list);
void CloseMonitor(DialogPtr* dialog, WindowPtr* window, ListHandle* list);
void Redraw(WindowPtr window, ListHandle list);
// Sets row `row` (added when the list is shorter) to `text`.
void SetRow(ListHandle list, SInt16 row, const char* text);
SInt16 Rows(ListHandle list);
}  // namespace monitor_internal
