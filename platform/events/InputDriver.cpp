// The headless input driver: a schedule of input steps delivered as the
// clock reaches them, each stamped with its own time.
#include "platform/events/InputDriver.h"

#include <algorithm>
#include <vector>

#include "platform/events/EventsDetail.h"
#include "platform/events/KeyLayout.h"
#include "platform/time/Clock.h"

namespace {

// Input goes through a time-ordered list of steps. The scheduling calls turn their time into clock
// units and insert a step; Poll takes the due ones from the front and hands them to Deliver, which
// first changes the key map, button or mouse and then posts an event record built from that new
// state. HoldKey and ReleaseKey skip the list and change the key map at once. One mutex guards the
// list and the hold counts; the private helpers other than Schedule expect it to be held already,
// since it is not recursive.
struct ModifierKey {
  EventModifiers bit;
  UInt8 keyCode;
};
constexpr ModifierKey kModifierKeys[] = {
    {cmdKey, kVKCommand}, {shiftKey, kVKShift},     {alphaLock, kVKCapsLock},
    {optionKey, kVKOption}, {controlKey, kVKControl},
};

using clock_detail::kUnitsPerMicro;
using clock_detail::kUnitsPerTick;

// A tick of 0 is the current tick, so input given now and input given at
// the current tick keep the order they were given in.
UInt32 Resolve(UInt32 atTick) { return atTick == 0 ? TickCount() : atTick; }
// Widened to 64 bits before multiplying, so a late tick does not overflow 32 bits.
UInt64 TickUnits(UInt32 atTick) { return UInt64{Resolve(atTick)} * kUnitsPerTick; }
UInt64 MicroUnits(UInt64 atMicros) { return atMicros == 0 ? clock_detail::NowUnits() : atMicros * kUnitsPerMicro; }

}  // namespace

InputDriver::InputDriver() { AddEventSource(this); }

// Steps still scheduled are dropped without being delivered. Only the state is let go here: no
// key-up or mouse-up is posted. One SetKeyState per key is enough whatever its count, as the map
// has a single bit for it.
InputDriver::~InputDriver() {
  RemoveEventSource(this);
  std::lock_guard lock(mutex_);
  for (int code = 0; code < 128; ++code)
    if (held_[code] > 0) SetKeyState(static_cast<UInt8>(code), false);
  if (buttonDown_) SetButtonState(false);
}

void InputDriver::Schedule(Step step) {
  std::lock_guard lock(mutex_);
  // upper_bound finds the place after all steps of the same time. With steps at 100, 200, 200 and
  // 300, a new one at 200 goes in fourth place, just before 300. A press and release at the same
  // tick rely on this to come out in that order.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), step.units,
                             [](UInt64 units, const Step& s) { return units < s.units; });
  steps_.insert(at, step);
}

void InputDriver::KeyDown(UInt8 keyCode, EventModifiers modifiers, UInt32 atTick) {
  Schedule({TickUnits(atTick), Kind::kKeyDown, keyCode, modifiers, {}});
}

void InputDriver::KeyUp(UInt8 keyCode, UInt32 atTick) { Schedule({TickUnits(atTick), Kind::kKeyUp, keyCode, 0, {}}); }

void InputDriver::PressKey(UInt8 keyCode, EventModifiers modifiers, UInt32 atTick, UInt32 holdTicks) {
  // Resolved once, so the release counts from the same tick as the press. At tick 100 with a hold
  // of 5, an atTick of 0 gives a press at 100 and a release at 105; adding to the raw 0 would put
  // the release at tick 5.
  UInt32 tick = Resolve(atTick);
  KeyDown(keyCode, modifiers, tick);
  KeyUp(keyCode, tick + holdTicks);
}

bool InputDriver::TypeString(std::string_view text, EventModifiers modifiers, UInt32 atTick,
                             UInt32 ticksApart) {
  struct Typed {
    UInt8 code;
    UInt16 shift;
  };
  // All characters are looked up before any is scheduled, so one without a key leaves the schedule
  // untouched. An empty text schedules nothing and answers true.
  std::vector<Typed> keys;
  for (char c : text) {
    Typed t{};
    if (!USLayoutKeyForCharacter(static_cast<UInt8>(c), &t.code, &t.shift)) return false;
    keys.push_back(t);
  }
  UInt32 tick = Resolve(atTick);
  for (const Typed& t : keys) {
    // The shift state a character needs is joined to the caller's modifiers. With no hold, each
    // key is released at the tick it was pressed: three characters 2 ticks apart from tick 100
    // fall at 100, 102 and 104.
    PressKey(t.code, static_cast<EventModifiers>(modifiers | t.shift), tick, 0);
    tick += ticksApart;
  }
  return true;
}

void InputDriver::MouseDown(Point where, EventModifiers modifiers, UInt32 atTick) {
  Schedule({TickUnits(atTick), Kind::kMouseDown, 0, modifiers, where});
}

void InputDriver::MouseUp(Point where, UInt32 atTick) { Schedule({TickUnits(atTick), Kind::kMouseUp, 0, 0, where}); }

void InputDriver::MoveMouse(Point where, UInt32 atTick) { Schedule({TickUnits(atTick), Kind::kMove, 0, 0, where}); }

void InputDriver::Click(Point where, EventModifiers modifiers, UInt32 atTick, UInt32 holdTicks) {
  UInt32 tick = Resolve(atTick);
  MouseDown(where, modifiers, tick);
  MouseUp(where, tick + holdTicks);
}

void InputDriver::KeyDownAtMicros(UInt8 keyCode, UInt64 atMicros, EventModifiers modifiers) {
  Schedule({MicroUnits(atMicros), Kind::kKeyDown, keyCode, modifiers, {}});
}

void InputDriver::KeyUpAtMicros(UInt8 keyCode, UInt64 atMicros) {
  Schedule({MicroUnits(atMicros), Kind::kKeyUp, keyCode, 0, {}});
}

void InputDriver::MouseDownAtMicros(Point where, UInt64 atMicros, EventModifiers modifiers) {
  Schedule({MicroUnits(atMicros), Kind::kMouseDown, 0, modifiers, where});
}

void InputDriver::MouseUpAtMicros(Point where, UInt64 atMicros) {
  Schedule({MicroUnits(atMicros), Kind::kMouseUp, 0, 0, where});
}

void InputDriver::MoveMouseAtMicros(Point where, UInt64 atMicros) {
  Schedule({MicroUnits(atMicros), Kind::kMove, 0, 0, where});
}

// Adds one hold to the key's count, so it takes one ReleaseKey to undo. A scheduled release of the
// same key does not lift it while this hold remains.
void InputDriver::HoldKey(UInt8 keyCode) {
  std::lock_guard lock(mutex_);
  Press(keyCode, MicrosecondsNow());
}

void InputDriver::ReleaseKey(UInt8 keyCode) {
  std::lock_guard lock(mutex_);
  Release(keyCode, MicrosecondsNow());
}

size_t InputDriver::Pending() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

std::optional<UInt32> InputDriver::NextDueTick() const {
  std::optional<UInt64> units = NextDueUnits();
  if (!units) return std::nullopt;
  // Rounds up, so a waiter does not wake before the step is due: a step one unit past the start of
  // tick 10 answers 11, one exactly at its start answers 10.
  return static_cast<UInt32>((*units + kUnitsPerTick - 1) / kUnitsPerTick);
}

std::optional<UInt64> InputDriver::NextDueUnits() const {
  std::lock_guard lock(mutex_);
  if (steps_.empty()) return std::nullopt;
  return steps_.front().units;
}

void InputDriver::Poll() {
  std::lock_guard lock(mutex_);
  // Read once, so a running clock cannot keep extending the loop.
  UInt64 now = clock_detail::NowUnits();
  while (!steps_.empty() && steps_.front().units <= now) {
    const Step& step = steps_.front();
    // Moves post nothing, and key-ups outside the event mask are refused, so neither has to wait
    // for room in the queue.
    bool posts = step.kind != Kind::kMove && !(step.kind == Kind::kKeyUp && !(GetEventMask() & keyUpMask));
    // Waits for room among the user's events; high-level ones have their own.
    const int waiting = EventQueueLength() - (kHighLevelEventCapacity - HighLevelEventRoom());
    // Stops rather than skipping ahead, so later steps cannot overtake this one. With 70 events
    // queued and room for 58 more high-level ones, 6 of the 70 are high-level and 64 are the
    // user's, which is full.
    if (posts && waiting >= kEventQueueCapacity) break;
    // Copied because pop_front destroys the element that `step` refers to.
    Step taken = step;
    steps_.pop_front();
    Deliver(taken);
  }
}

void InputDriver::Press(UInt8 keyCode, UInt64 micros) {
  if (keyCode >= 128) return;
  // Only the first hold changes the key map; further ones just raise the count.
  if (held_[keyCode]++ == 0) SetKeyState(keyCode, true, micros);
}

void InputDriver::Release(UInt8 keyCode, UInt64 micros) {
  // A release without a hold is ignored, which keeps the count from going below zero.
  if (keyCode >= 128 || held_[keyCode] == 0) return;
  if (--held_[keyCode] == 0) SetKeyState(keyCode, false, micros);
}

void InputDriver::PressModifiers(EventModifiers modifiers, EventModifiers* pressed, UInt64 micros) {
  for (const ModifierKey& m : kModifierKeys) {
    if (!(modifiers & m.bit)) continue;
    Press(m.keyCode, micros);
    *pressed = static_cast<EventModifiers>(*pressed | m.bit);
  }
}

void InputDriver::ReleaseModifiers(EventModifiers pressed, UInt64 micros) {
  for (const ModifierKey& m : kModifierKeys)
    if (pressed & m.bit) Release(m.keyCode, micros);
}

void InputDriver::Deliver(const Step& step) {
  // Times come from the step and not from the clock, so a step delivered late still carries its
  // scheduled moment.
  const UInt64 micros = step.units / kUnitsPerMicro;
  EventRecord event;
  event.when = static_cast<UInt32>(step.units / kUnitsPerTick);
  event.whenMicros = micros;
  switch (step.kind) {
    case Kind::kKeyDown: {
      // Checked before the code is used as an index into keyModifiers_; the whole step is dropped,
      // its modifiers included.
      if (step.keyCode >= 128) return;
      EventModifiers pressed = 0;
      // Modifiers go down before the key, so the event and its character below already reflect
      // them.
      PressModifiers(step.modifiers, &pressed, micros);
      keyModifiers_[step.keyCode] = static_cast<EventModifiers>(keyModifiers_[step.keyCode] | pressed);
      if (step.keyCode == kVKCapsLock) {
        // A locking key: each press turns the lock over.
        capsLocked_ = !capsLocked_;
        if (capsLocked_) {
          Press(kVKCapsLock, micros);
        } else {
          Release(kVKCapsLock, micros);
        }
      } else {
        Press(step.keyCode, micros);
      }
      event.what = keyDown;
      // Read back from the shared state, so keys held by HoldKey count too.
      event.modifiers = CurrentEventModifiers();
      UInt8 ch = USLayoutCharacter(step.keyCode, event.modifiers);
      // Key code 36 (0x24) with character 13 gives the message 0x240D.
      event.message = (UInt32{step.keyCode} << 8) | ch;
      break;
    }
    case Kind::kKeyUp: {
      if (step.keyCode >= 128) return;
      event.modifiers = CurrentEventModifiers();  // the modifiers are still down
      event.what = keyUp;
      event.message = (UInt32{step.keyCode} << 8) | USLayoutCharacter(step.keyCode, event.modifiers);
      if (step.keyCode != kVKCapsLock) Release(step.keyCode, micros);  // the lock keeps it
      // Let go only after the record has taken its modifiers.
      ReleaseModifiers(keyModifiers_[step.keyCode], micros);
      keyModifiers_[step.keyCode] = 0;
      break;
    }
    case Kind::kMouseDown: {
      SetMouseLocation(step.where, micros);
      PressModifiers(step.modifiers, &buttonModifiers_, micros);
      // The button changes before the modifiers are read, so a mouse-down carries no btnState and,
      // in the case below, a mouse-up does.
      SetButtonState(true, micros);
      buttonDown_ = true;
      event.what = mouseDown;
      event.modifiers = CurrentEventModifiers();
      break;
    }
    case Kind::kMouseUp: {
      SetMouseLocation(step.where, micros);
      SetButtonState(false, micros);
      buttonDown_ = false;
      event.what = mouseUp;
      event.modifiers = CurrentEventModifiers();
      ReleaseModifiers(buttonModifiers_, micros);
      buttonModifiers_ = 0;
      break;
    }
    case Kind::kMove:
      SetMouseLocation(step.where, micros);
      return;
  }
  // For key events this is wherever the mouse was last put.
  event.where = events_detail::MouseLocation();
  // A kind outside the system event mask is refused here, after the state has already changed.
  PostEventRecord(event);
}
