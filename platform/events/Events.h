// The event service: event records, the event queue and the calls that
// read it (GetNextEvent, WaitNextEvent, EventAvail, FlushEvents and the OS
// forms), and the state of the keyboard and the mouse.
//
// Events come from event sources (EventSource.h): the back end with a
// display, the headless input driver of the tests. The window layer
// supplies activate and update events through a hook, as those are derived
// from the window list rather than queued.
#pragma once

#include "platform/base/Types.h"

using EventKind = UInt16;
using EventMask = UInt16;
using EventModifiers = UInt16;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23,
};

enum : EventMask {
  mDownMask = 1 << mouseDown,
  mUpMask = 1 << mouseUp,
  keyDownMask = 1 << keyDown,
  keyUpMask = 1 << keyUp,
  autoKeyMask = 1 << autoKey,
  updateMask = 1 << updateEvt,
  diskMask = 1 << diskEvt,
  activMask = 1 << activateEvt,
  highLevelEventMask = 0x0400,  // high-level events have a bit of their own
  osMask = 1 << osEvt,
  everyEvent = 0xFFFF,
};

// The message of a key event: the character in the low byte, the virtual
// key code in the next.
enum : UInt32 {
  charCodeMask = 0x000000FF,
  keyCodeMask = 0x0000FF00,
};

// Modifier bits of an event record. btnState is set while the mouse button
// is up, as on the original machine.
enum : EventModifiers {
  activeFlag = 0x0001,
  btnState = 0x0080,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// The message of an osEvt: the kind in the high byte.
enum : UInt32 {
  osEvtMessageMask = 0xFF000000,
  suspendResumeMessage = 0x01,
  mouseMovedMessage = 0xFA,
  resumeFlag = 1,
};

// PostEvent's answers: a kind that the system event mask keeps out; a
// high-level event while kHighLevelEventCapacity of them wait already.
enum : OSErr { evtNotEnb = 1, evtQueueFull = 2 };

struct EventRecord {
  EventKind what = nullEvent;
  // Pointer-sized: the update and activate events carry their window here.
  uintptr_t message = 0;
  UInt32 when = 0;  // ticks
  // The same moment on the microsecond counter: response times are taken
  // from it, as a tick is too coarse for them.
  UInt64 whenMicros = 0;
  Point where;      // global coordinates
  EventModifiers modifiers = 0;
};

// The event mask bit of one kind.
EventMask EventMaskOf(EventKind what);

// Posting. PostEvent fills in the time (ticks and microseconds), the mouse
// position and the modifiers now; PostEventRecord keeps the record's own. Both refuse kinds
// outside the system event mask with evtNotEnb. The queue holds
// kEventQueueCapacity of the user's events; posting one more drops the
// oldest of them, as the original machine did. High-level events (from
// other programs) are counted apart and never push the user's out: past
// kHighLevelEventCapacity waiting, posting one answers evtQueueFull.
constexpr int kEventQueueCapacity = 64;
constexpr int kHighLevelEventCapacity = 64;
OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
OSErr PostEventRecord(const EventRecord& event);
int EventQueueLength();
// How many more high-level events the queue takes now.
int HighLevelEventRoom();

// The kinds that may be posted; key-up events are left out unless a
// program asks for them, as on the original machine.
void SetEventMask(EventMask mask);
EventMask GetEventMask();

// Reading. Each answers true with the first event of the mask, or false
// with a null event. Activate events come first, then queued events in
// order, then update events.
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// Waits up to `sleep` ticks for an event when none is there. Under the
// virtual clock the wait moves the clock: to the next scheduled input of a
// source, or by the whole sleep when none comes. `mouseRgn` is a region
// handle the mouse-moved test will use; it is not looked at yet.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, void* mouseRgn);
// Looks without taking.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// Removes the queued events of `whichMask`, stopping before the first event
// of `stopMask`.
void FlushEvents(EventMask whichMask, EventMask stopMask);
// The queue alone: no activate or update events.
Boolean GetOSEvent(EventMask mask, EventRecord* theEvent);
Boolean OSEventAvail(EventMask mask, EventRecord* theEvent);

// Pending window events, supplied by the window layer: called with
// activateEvt before the queue is read and with updateEvt after it; fills
// `event` (what, message, modifiers) and answers true when one is pending,
// taking it only when `remove` is true.
using PendingWindowEventProc = Boolean (*)(EventKind what, EventRecord* event, Boolean remove);
void SetPendingWindowEventProc(PendingWindowEventProc proc);

// Keyboard and mouse state. The key map holds 128 bits by virtual key code:
// key code k is bit (k & 7), counted from the least significant bit, of
// byte (k >> 3) of the map taken as 16 bytes; word-wise AND, OR and compare
// work on it as on the original machine. It shows the keys physically
// down: a repeating key stays one press, and Caps Lock is down while it is
// locked. GetKeys delivers what the sources have first.
using KeyMap = UInt32[4];
void GetKeys(KeyMap theKeys);
Boolean IsKeyDownInMap(const KeyMap theKeys, UInt8 keyCode);
// What one reader that polls the key map has seen: each key's count of
// presses at its last look. Its first look only takes the counts.
struct KeyPressMarks {
  bool primed = false;
  UInt32 presses[128] = {};
};
// GetKeys for such a reader: a key pressed since its last look shows down
// in this look even when it was let go before it, so a tap shorter than
// the reader's polls still counts, once; `marks` then holds the counts.
void GetKeysSince(KeyMap theKeys, KeyPressMarks* marks);
// The microsecond (on the counter) of a key's last press, 0 before one.
UInt64 KeyPressMicros(UInt8 keyCode);
// The microsecond (on the counter) of a key's last press or release, as
// the sources last delivered it; 0 while it has not changed since the
// state was reset. It does not deliver, so read after GetKeys it belongs to
// the map GetKeys gave.
UInt64 KeyTransitionMicros(UInt8 keyCode);

// The modifier bits of the keys held now (no btnState).
EventModifiers GetCurrentKeyModifiers();

Boolean Button();
// Whether the button is down and no mouse-up is waiting in the queue.
// Under the virtual clock a call that finds the button down moves the clock
// to the next scheduled input first, so tracking loops see it come.
Boolean StillDown();
// The same, taking the waiting mouse-up when there is one.
Boolean WaitMouseUp();
// The mouse position in the current port's coordinates (global without a
// port).
void GetMouse(Point* mouseLoc);
// The microsecond of the button's last change and of the mouse's last
// move, as the sources last delivered them (0 before the first); like
// KeyTransitionMicros they do not deliver.
UInt64 ButtonChangeMicros();
UInt64 MouseMoveMicros();

// Caret blink period and double-click interval, in ticks.
UInt32 GetCaretTime();
UInt32 GetDblTime();

namespace events_test {
// Other intervals, as a user's settings would give; ResetEventState puts
// the defaults (32 and 30 ticks) back.
void SetCaretTime(UInt32 ticks);
void SetDblTime(UInt32 ticks);
}  // namespace events_test

// Clears the queue, the key map, the button, the mouse position and the
// window hook, and restores the system event mask; tests call it between
// cases.
void ResetEventState();
