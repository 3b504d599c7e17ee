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

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Delivers everything due by now.
  virtual void Poll() = 0;
  // The tick of the next input already scheduled, if any; a sleep of the
  // event loop stops there.
  virtual std::optional<UInt32> NextDueTick() const { return std::nullopt; }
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

// Input state, set by sources.
void SetKeyState(UInt8 keyCode, bool down);
void ClearKeyMap();
void SetButtonState(bool down);
void SetMouseLocation(Point where);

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
