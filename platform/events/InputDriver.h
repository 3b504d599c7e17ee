// The headless input driver: tests post key presses and releases (with
// modifiers held), typed strings, mouse presses, releases and moves at
// given ticks or microseconds, and hold keys down for the key map.
//
// Scheduled input is delivered when the clock (virtual or real) reaches its
// time: the key map, button and mouse change then, and the event is queued,
// all stamped with the scheduled time (input given at a tick happens at the
// start of that tick). A time of 0 means now. Modifiers given to a press
// stay held until the matching release. Caps Lock locks: a press of its key
// toggles the lock and the key stays down in the map while locked. Input
// waits while the event queue is full, so none is lost. The driver registers
// itself as an event source for its lifetime and releases everything it
// holds when it goes.
#pragma once

#include <deque>
#include <mutex>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"

class InputDriver : public EventSource {
 public:
  InputDriver();
  ~InputDriver() override;
  InputDriver(const InputDriver&) = delete;
  InputDriver& operator=(const InputDriver&) = delete;

  void KeyDown(UInt8 keyCode, EventModifiers modifiers = 0, UInt32 atTick = 0);
  void KeyUp(UInt8 keyCode, UInt32 atTick = 0);
  // A press and its release `holdTicks` later.
  void PressKey(UInt8 keyCode, EventModifiers modifiers = 0, UInt32 atTick = 0, UInt32 holdTicks = 0);
  // Types Mac Roman text on the US layout, one character every `ticksApart`
  // ticks, with `modifiers` added to each; false (and nothing scheduled)
  // when a character has no key.
  bool TypeString(std::string_view text, EventModifiers modifiers = 0, UInt32 atTick = 0,
                  UInt32 ticksApart = 0);

  void MouseDown(Point where, EventModifiers modifiers = 0, UInt32 atTick = 0);
  void MouseUp(Point where, UInt32 atTick = 0);
  void MoveMouse(Point where, UInt32 atTick = 0);
  void Click(Point where, EventModifiers modifiers = 0, UInt32 atTick = 0, UInt32 holdTicks = 0);

  // The same at a microsecond on the counter, for response times finer
  // than a tick.
  void KeyDownAtMicros(UInt8 keyCode, UInt64 atMicros, EventModifiers modifiers = 0);
  void KeyUpAtMicros(UInt8 keyCode, UInt64 atMicros);
  void MouseDownAtMicros(Point where, UInt64 atMicros, EventModifiers modifiers = 0);
  void MouseUpAtMicros(Point where, UInt64 atMicros);
  void MoveMouseAtMicros(Point where, UInt64 atMicros);

  // Holds keys down (or lets them go) at once, with no events.
  void HoldKey(UInt8 keyCode);
  void ReleaseKey(UInt8 keyCode);

  // Scheduled input not yet delivered.
  size_t Pending() const;

  void Poll() override;
  std::optional<UInt32> NextDueTick() const override;
  std::optional<UInt64> NextDueUnits() const override;

 private:
  enum class Kind { kKeyDown, kKeyUp, kMouseDown, kMouseUp, kMove };
  struct Step {
    UInt64 units;  // on the clock's own scale, exact for ticks and microseconds
    Kind kind;
    UInt8 keyCode;
    EventModifiers modifiers;
    Point where;
  };
  void Schedule(Step step);
  void Deliver(const Step& step);
  void Press(UInt8 keyCode, UInt64 micros);
  void Release(UInt8 keyCode, UInt64 micros);
  void PressModifiers(EventModifiers modifiers, EventModifiers* pressed, UInt64 micros);
  void ReleaseModifiers(EventModifiers pressed, UInt64 micros);

  mutable std::mutex mutex_;
  std::deque<Step> steps_;  // by time, in order of scheduling within a time
  int held_[128] = {};      // how many presses hold each key
  EventModifiers keyModifiers_[128] = {};  // modifiers pressed with each key
  EventModifiers buttonModifiers_ = 0;
  bool buttonDown_ = false;
  bool capsLocked_ = false;  // the lock holds the Caps Lock key once
};
