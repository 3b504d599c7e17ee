// The headless input driver: a schedule of input steps delivered as the
// clock reaches them.
#include "platform/events/InputDriver.h"

#include <algorithm>
#include <vector>

#include "platform/events/EventsDetail.h"
#include "platform/events/KeyLayout.h"
#include "platform/time/Clock.h"

namespace {

struct ModifierKey {
  EventModifiers bit;
  UInt8 keyCode;
};
constexpr ModifierKey kModifierKeys[] = {
    {cmdKey, kVKCommand}, {shiftKey, kVKShift},     {alphaLock, kVKCapsLock},
    {optionKey, kVKOption}, {controlKey, kVKControl},
};

UInt32 Resolve(UInt32 atTick) { return atTick == 0 ? TickCount() : atTick; }

}  // namespace

InputDriver::InputDriver() { AddEventSource(this); }

InputDriver::~InputDriver() {
  RemoveEventSource(this);
  std::lock_guard lock(mutex_);
  for (int code = 0; code < 128; ++code)
    if (held_[code] > 0) SetKeyState(static_cast<UInt8>(code), false);
  if (buttonDown_) SetButtonState(false);
}

void InputDriver::Schedule(Step step) {
  std::lock_guard lock(mutex_);
  auto at = std::upper_bound(steps_.begin(), steps_.end(), step.tick,
                             [](UInt32 tick, const Step& s) { return tick < s.tick; });
  steps_.insert(at, step);
}

void InputDriver::KeyDown(UInt8 keyCode, EventModifiers modifiers, UInt32 atTick) {
  Schedule({Resolve(atTick), Kind::kKeyDown, keyCode, modifiers, {}});
}

void InputDriver::KeyUp(UInt8 keyCode, UInt32 atTick) { Schedule({Resolve(atTick), Kind::kKeyUp, keyCode, 0, {}}); }

void InputDriver::PressKey(UInt8 keyCode, EventModifiers modifiers, UInt32 atTick, UInt32 holdTicks) {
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
  std::vector<Typed> keys;
  for (char c : text) {
    Typed t{};
    if (!USLayoutKeyForCharacter(static_cast<UInt8>(c), &t.code, &t.shift)) return false;
    keys.push_back(t);
  }
  UInt32 tick = Resolve(atTick);
  for (const Typed& t : keys) {
    PressKey(t.code, static_cast<EventModifiers>(modifiers | t.shift), tick, 0);
    tick += ticksApart;
  }
  return true;
}

void InputDriver::MouseDown(Point where, EventModifiers modifiers, UInt32 atTick) {
  Schedule({Resolve(atTick), Kind::kMouseDown, 0, modifiers, where});
}

void InputDriver::MouseUp(Point where, UInt32 atTick) { Schedule({Resolve(atTick), Kind::kMouseUp, 0, 0, where}); }

void InputDriver::MoveMouse(Point where, UInt32 atTick) { Schedule({Resolve(atTick), Kind::kMove, 0, 0, where}); }

void InputDriver::Click(Point where, EventModifiers modifiers, UInt32 atTick, UInt32 holdTicks) {
  UInt32 tick = Resolve(atTick);
  MouseDown(where, modifiers, tick);
  MouseUp(where, tick + holdTicks);
}

void InputDriver::HoldKey(UInt8 keyCode) {
  std::lock_guard lock(mutex_);
  Press(keyCode);
}

void InputDriver::ReleaseKey(UInt8 keyCode) {
  std::lock_guard lock(mutex_);
  Release(keyCode);
}

size_t InputDriver::Pending() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

std::optional<UInt32> InputDriver::NextDueTick() const {
  std::lock_guard lock(mutex_);
  if (steps_.empty()) return std::nullopt;
  return steps_.front().tick;
}

void InputDriver::Poll() {
  std::lock_guard lock(mutex_);
  UInt32 now = TickCount();
  while (!steps_.empty() && steps_.front().tick <= now) {
    const Step& step = steps_.front();
    bool posts = step.kind != Kind::kMove && !(step.kind == Kind::kKeyUp && !(GetEventMask() & keyUpMask));
    if (posts && EventQueueLength() >= kEventQueueCapacity) break;  // wait for room
    Step taken = step;
    steps_.pop_front();
    Deliver(taken);
  }
}

void InputDriver::Press(UInt8 keyCode) {
  if (keyCode >= 128) return;
  if (held_[keyCode]++ == 0) SetKeyState(keyCode, true);
}

void InputDriver::Release(UInt8 keyCode) {
  if (keyCode >= 128 || held_[keyCode] == 0) return;
  if (--held_[keyCode] == 0) SetKeyState(keyCode, false);
}

void InputDriver::PressModifiers(EventModifiers modifiers, EventModifiers* pressed) {
  for (const ModifierKey& m : kModifierKeys) {
    if (!(modifiers & m.bit)) continue;
    Press(m.keyCode);
    *pressed = static_cast<EventModifiers>(*pressed | m.bit);
  }
}

void InputDriver::ReleaseModifiers(EventModifiers pressed) {
  for (const ModifierKey& m : kModifierKeys)
    if (pressed & m.bit) Release(m.keyCode);
}

void InputDriver::Deliver(const Step& step) {
  EventRecord event;
  event.when = step.tick;
  switch (step.kind) {
    case Kind::kKeyDown: {
      if (step.keyCode >= 128) return;
      EventModifiers pressed = 0;
      PressModifiers(step.modifiers, &pressed);
      keyModifiers_[step.keyCode] = static_cast<EventModifiers>(keyModifiers_[step.keyCode] | pressed);
      Press(step.keyCode);
      event.what = keyDown;
      event.modifiers = CurrentEventModifiers();
      UInt8 ch = USLayoutCharacter(step.keyCode, event.modifiers);
      event.message = (UInt32{step.keyCode} << 8) | ch;
      break;
    }
    case Kind::kKeyUp: {
      if (step.keyCode >= 128) return;
      event.modifiers = CurrentEventModifiers();  // the modifiers are still down
      event.what = keyUp;
      event.message = (UInt32{step.keyCode} << 8) | USLayoutCharacter(step.keyCode, event.modifiers);
      Release(step.keyCode);
      ReleaseModifiers(keyModifiers_[step.keyCode]);
      keyModifiers_[step.keyCode] = 0;
      break;
    }
    case Kind::kMouseDown: {
      SetMouseLocation(step.where);
      PressModifiers(step.modifiers, &buttonModifiers_);
      SetButtonState(true);
      buttonDown_ = true;
      event.what = mouseDown;
      event.modifiers = CurrentEventModifiers();
      break;
    }
    case Kind::kMouseUp: {
      SetMouseLocation(step.where);
      SetButtonState(false);
      buttonDown_ = false;
      event.what = mouseUp;
      event.modifiers = CurrentEventModifiers();
      ReleaseModifiers(buttonModifiers_);
      buttonModifiers_ = 0;
      break;
    }
    case Kind::kMove:
      SetMouseLocation(step.where);
      return;
  }
  event.where = events_detail::MouseLocation();
  PostEventRecord(event);
}
