// Event sources: what feeds the event service. A back end registers one;
// the event calls ask every registered source to deliver what is due before
// they read the queue, and let them wait when WaitNextEvent sleeps.
//
// A source delivers through the calls below (post events, set the key map,
// the button and the mouse position), from the thread that reads events.
#pragma once

#include <optional>

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/time/Clock.h"

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Delivers everything due by now.
  virtual void Poll() = 0;
  // The tick of the next input already scheduled, if any (the tick it
  // falls in or, between ticks, the next one).
  virtual std::optional<UInt32> NextDueTick() const { return std::nullopt; }
  // The same in the clock's own units (clock_detail), so a sleep of the
  // event loop stops exactly there, also between ticks.
  virtual std::optional<UInt64> NextDueUnits() const {
    std::optional<UInt32> tick = NextDueTick();
    if (!tick) return std::nullopt;
    return UInt64{*tick} * clock_detail::kUnitsPerTick;
  }
  // Blocks for up to `micros` or until input arrives (real clock only). A
  // source that cannot wait answers false and the caller sleeps instead.
  virtual bool Wait(UInt64 micros) {
    (void)micros;
    return false;
  }
};

// Registration, newest last; a source is never owned here.
void AddEventSource(EventSource* source);
void RemoveEventSource(EventSource* source);

// Input state, set by sources. Each change keeps its time: the
// microsecond given, or now. Setting a state it already has keeps the old
// time, so a repeat or an unmoved mouse is no transition.
void SetKeyState(UInt8 keyCode, bool down);
void SetKeyState(UInt8 keyCode, bool down, UInt64 atMicros);
void ClearKeyMap();
void SetButtonState(bool down);
void SetButtonState(bool down, UInt64 atMicros);
void SetMouseLocation(Point where);
void SetMouseLocation(Point where, UInt64 atMicros);

// Posts an event that happened at `whenMicros` on the counter: `when` is
// that moment's tick, the mouse position and modifiers those now (set the
// state first). Refuses as PostEventRecord does.
OSErr PostEventAt(EventKind eventNum, UInt32 eventMsg, UInt64 whenMicros);

// The modifier bits of an event posted now: the keys held, btnState while
// the button is up.
EventModifiers CurrentEventModifiers();

// The key codes of the modifier keys. Back ends report the keys of both
// sides under these codes: the right-hand codes meant different keys on
// different keyboards of the original machine, and the run-time's key
// device reads them by its own table.
enum : UInt8 {
  kVKCommand = 55,
  kVKShift = 56,
  kVKCapsLock = 57,
  kVKOption = 58,
  kVKControl = 59,
};
