// The modal dialog loop: runs the front dialog one pass of the
// application's event loop at a time, so other windows keep updating and
// idling while the dialog waits. The event loop offers each event of a
// modal pass to the running loop's filter (ZYMModalFilter) first, and the
// dialog's window gets a window record of the loop's own for the time of
// the call, through which its updates and events come back here.
#pragma once

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// A filter sees (the dialog's window, the event, the hit to report); true
// ends the call, after storing the item it wants reported.
using ZYMModalFilterProcPtr = Boolean (*)(WindowPtr window, EventRecord* event, int16_t* itemHit);

// The class tag of the loop's window record.
constexpr short kVerifyModalDialog = 42;

// The filter of the innermost running loop; the item the running loop will
// report; nonzero ends the running loop after the current pass. Nested
// loops share the hit and the end flag.
extern ZYMModalFilterProcPtr ZYMModalFilterProc;
extern int16_t ZYMModalHit;
extern int16_t ZYMModalEndLoop;

// Runs the front dialog until a non-null event the filter claims, an event
// aimed at the dialog's window (the key filter's item, or 0), or an idle
// call the filter claims; stores the hit in *itemHit. Callers call again
// until the item that ends their dialog. The port current at the call is
// current again on return; the dialog stays open.
void ZYMModalDialog(ZYMModalFilterProcPtr filter, int16_t* itemHit);
// The event loop's offer of a non-null event of a modal pass, with the
// window that was in front when the pass began: 1 when the running loop's
// filter claimed it (the event is then finished), else 0.
int16_t ZYMModalFilter(WindowPtr front, EventRecord* event);
// The loop's update and event procedures for the dialog's window.
void ZYMModalUpdate(WindowPtr window);
short ZYMModalEvent(WindowPtr window, EventRecord* event);
// One modal pass for a dialog whose caller registered its own window
// record and keeps its own end flag: Command-keys reach the menu bar.
void ModalLoop();
